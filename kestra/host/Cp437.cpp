// Unicode to code page 437 for the keyboard: printable ASCII as is, the upper half through
// the PC's table, plus the few look-alike characters users type for the Greek letters.
#include "host/Cp437.h"

namespace {

// Unicode of the code page 437 bytes 0x80-0xFF.
constexpr uint16_t UpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Characters that are not in the table but that the PC showed with one of its glyphs.
struct Alias {
    uint16_t unicode;
    uint8_t byte;
};
constexpr Alias Aliases[] = {
    {0x03B2, 0xE1}, // Greek beta drawn as sharp s
    {0x03BC, 0xE6}, // Greek mu
    {0x2126, 0xEA}, // ohm sign
    {0x2208, 0xEE}, // element of
    {0x03D5, 0xED}, // phi symbol
    {0x2205, 0xED}, // empty set
    {0x2302, 0x7F}, // house
};

} // namespace

int UnicodeToCp437(uint32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
    for (int i = 0; i < 128; ++i)
        if (UpperHalf[i] == cp) return 0x80 + i;
    for (const Alias& a : Aliases)
        if (a.unicode == cp) return a.byte;
    return -1;
}

int DecodeUtf8(std::string_view text, uint32_t* cp, bool* raw) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    *raw = false;
    uint8_t b = byte(0);
    int length = b < 0x80             ? 1
                 : (b & 0xE0) == 0xC0 ? 2
                 : (b & 0xF0) == 0xE0 ? 3
                 : (b & 0xF8) == 0xF0 ? 4
                                      : 0;
    uint32_t value = length == 1   ? b
                     : length == 2 ? (b & 0x1F)
                     : length == 3 ? (b & 0x0F)
                                   : (b & 0x07);
    bool valid = length > 0 && static_cast<size_t>(length) <= text.size();
    for (int i = 1; valid && i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) valid = false;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    constexpr uint32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid &&
        (value < Smallest[length] || (value >= 0xD800 && value < 0xE000) || value > 0x10FFFF))
        valid = false;
    if (!valid) {
        *cp = b;
        *raw = true;
        return 1;
    }
    *cp = value;
    return length;
}
