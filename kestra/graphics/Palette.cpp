// Palette registers and DACs, with the defaults a mode set leaves, and the colours the
// screen shows for each colour number.
#include <cstring>

#include "graphics/Kit.h"
#include "graphics/KitState.h"
#include "graphics/Screen.h"

namespace {

// What an entry means depends on the mode: ScreenPalette reads it as a CGA colour number, as a
// 6-bit EGA colour, or as the number of a DAC in the 16-colour VGA modes. The other kinds of mode
// don't consult it.
constinit uint8_t PaletteRegs[16] = {};
// Entry n is the red, green, blue triple at 3 * n. Components stay within 0-63, as the setters
// mask them.
constinit uint8_t Dacs[768] = {};

// The 16 colours of the CGA and the text modes, 6-bit components.
constexpr uint8_t CgaColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// Bits 0-2 add 42 to blue, green and red, bits 3-5 add 21. Entry 6 is 20 (4 + 16): red 42, green
// 21, which gives the brown of CgaColours[6].
constexpr uint8_t EgaDefaults[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

enum Kind {
    TextColours,
    TwoColours,
    CgaRegisters,
    HerculesGreys,
    EgaRegisters,
    VgaRegisters,
    Dac256
};

Kind KindOf(int mode) {
    switch (mode) {
    case 6:
    case 11:
    case 15:
    case 17: return TwoColours;
    case 4:
    case 5:
    case 8:
    case 9:
    case 10: return CgaRegisters;
    case 12: return HerculesGreys;
    case 13:
    case 14:
    case 16: return EgaRegisters;
    case 18:
    case 28:
    case 29: return VgaRegisters;
    // Every mode below 19 not named above counts as text, negative numbers included.
    default: return mode >= 19 ? Dac256 : TextColours;
    }
}

// The VGA's power-on DACs: the 16 colours, a grey ramp, then nine blocks of 24 hues
// (three intensities at three saturations each), then black.
void DefaultDacs(uint8_t* dac) {
    std::memset(dac, 0, 768);
    for (int i = 0; i < 16; ++i)
        std::memcpy(dac + 3 * i, CgaColours[i], 3);
    static const uint8_t Greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        dac[3 * (16 + i)] = dac[3 * (16 + i) + 1] = dac[3 * (16 + i) + 2] = Greys[i];
    static const uint8_t Steps[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    // Each block writes 5 + 4 * 4 + 3 = 24 entries, so nine blocks fill 32-247 and 248-255 keep
    // the zeros of the memset.
    int n = 32;
    for (const auto& s : Steps) {
        // Around the colour circle: blue, magenta, red, yellow, green, cyan, back to blue.
        // One component rises or falls through the steps while the others stay put.
        uint8_t rgb[3] = {s[0], s[0], s[4]};
        const int moves[6][2] = {{0, +1}, {2, -1}, {1, +1}, {0, -1}, {2, +1}, {1, -1}};
        for (int m = 0; m < 6; ++m) {
            const int component = moves[m][0], dir = moves[m][1];
            // The first move includes its starting colour, hence 5. The last stops a step early,
            // since a fourth would repeat the block's first colour: green in the first block falls
            // 47, 31, 16 and not to 0.
            const int count = m == 0 ? 5 : (m == 5 ? 3 : 4);
            for (int k = 0; k < count; ++k) {
                if (m == 0)
                    rgb[0] = s[k];
                else
                    rgb[component] = dir > 0 ? s[k + 1] : s[3 - k];
                std::memcpy(dac + 3 * n++, rgb, 3);
            }
        }
    }
}

// Widens 6 bits to 8 by repeating the top two bits at the bottom, so that full intensity stays
// full: 63 gives 252 + 3 = 255, and 42 gives 168 + 2 = 170.
void Put6(uint8_t* out, const uint8_t* rgb6) {
    for (int i = 0; i < 3; ++i)
        out[i] = uint8_t((rgb6[i] & 63) << 2 | (rgb6[i] & 63) >> 4);
}

void PutEga(uint8_t* out, int e) {
    const uint8_t rgb[3] = {uint8_t((e & 4 ? 42 : 0) + (e & 32 ? 21 : 0)),
                            uint8_t((e & 2 ? 42 : 0) + (e & 16 ? 21 : 0)),
                            uint8_t((e & 1 ? 42 : 0) + (e & 8 ? 21 : 0))};
    Put6(out, rgb);
}

} // namespace

// Works from KitMode, so the mode must be set first. Unlike the setters it does not count a screen
// change.
void ResetPalette() {
    DefaultDacs(Dacs);
    switch (KindOf(KitMode)) {
    case EgaRegisters: std::memcpy(PaletteRegs, EgaDefaults, 16); break;
    case CgaRegisters:
        for (int i = 0; i < 16; ++i)
            PaletteRegs[i] = uint8_t(i);
        if (KitMode == 4 || KitMode == 10) { // palette 1: cyan, magenta, white
            PaletteRegs[1] = 11, PaletteRegs[2] = 13, PaletteRegs[3] = 15;
        } else if (KitMode == 5) { // cyan, red, white
            PaletteRegs[1] = 11, PaletteRegs[2] = 12, PaletteRegs[3] = 15;
        }
        break;
    // In the 16-colour VGA modes this points register i at DAC i, and DACs 0-15 have just received
    // the standard colours.
    default:
        for (int i = 0; i < 16; ++i)
            PaletteRegs[i] = uint8_t(i);
    }
}

void SetPaletteRegister(int16_t n, int16_t value) {
    if (n < 0 || n > 15) return;
    // Higher bits are dropped, so 64 becomes 0 and -1 becomes 63.
    PaletteRegs[n] = uint8_t(value & 63);
    ++ScreenChanges;
}

void SetPaletteRegisters(const uint8_t values[16]) {
    for (int i = 0; i < 16; ++i)
        PaletteRegs[i] = values[i] & 63;
    ++ScreenChanges;
}

void SetDacRgb(int16_t n, int16_t r, int16_t g, int16_t b) {
    if (n < 0 || n > 255) return;
    Dacs[3 * n] = uint8_t(r & 63);
    Dacs[3 * n + 1] = uint8_t(g & 63);
    Dacs[3 * n + 2] = uint8_t(b & 63);
    ++ScreenChanges;
}

// Entries outside 0-255 are skipped but keep their place in the buffer: first 254 with count 4
// fills bytes 0-5 and leaves 6-11 as they were.
void GetDacs(int16_t first, int16_t count, uint8_t* rgb) {
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        if (n >= 0 && n < 256) std::memcpy(rgb + 3 * i, Dacs + 3 * n, 3);
    }
}

void SetDacs(int16_t first, int16_t count, const uint8_t* rgb) {
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        if (n < 0 || n > 255) continue;
        for (int c = 0; c < 3; ++c)
            Dacs[3 * n + c] = rgb[3 * i + c] & 63;
    }
    // Counted once for the whole block, even when no entry was in range.
    ++ScreenChanges;
}

// Gives 8-bit components. Colour numbers the mode's kind does not fill stay black.
void ScreenPalette(uint8_t rgb[768]) {
    std::memset(rgb, 0, 768);
    switch (KindOf(KitMode)) {
    case TextColours:
        for (int i = 0; i < 16; ++i)
            Put6(rgb + 3 * i, CgaColours[i]);
        break;
    case TwoColours:
        // Colour 1 (a two-colour mode keeps one bit of 15) is white.
        std::memset(rgb + 3, 255, 3);
        break;
    case CgaRegisters:
        // A register can hold up to 63, and the mask keeps the lookup inside the 16 colours.
        for (int i = 0; i < 16; ++i)
            Put6(rgb + 3 * i, CgaColours[PaletteRegs[i] & 15]);
        break;
    case HerculesGreys:
        for (int i = 0; i < 4; ++i)
            std::memset(rgb + 3 * i, 85 * i, 3);
        break;
    case EgaRegisters:
        for (int i = 0; i < 16; ++i)
            PutEga(rgb + 3 * i, PaletteRegs[i]);
        break;
    case VgaRegisters:
        // Registers reach only DACs 0-63, so changing a higher DAC does not alter these modes.
        for (int i = 0; i < 16; ++i)
            Put6(rgb + 3 * i, Dacs + 3 * PaletteRegs[i]);
        break;
    case Dac256:
        for (int i = 0; i < 256; ++i)
            Put6(rgb + 3 * i, Dacs + 3 * i);
        break;
    }
}
