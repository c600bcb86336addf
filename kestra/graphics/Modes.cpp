// Video modes, the emulated adapter and the drawing state that a mode change resets.
#include "dos/dos_name.h"
#include "graphics/Kit.h"
#include "graphics/KitState.h"
#include "graphics/Screen.h"

namespace {

// Resolution, colours, image byte width, adapter memory per page and page limit of every
// mode. Pages are counted in the memory layout of the original adapters: planar modes take
// all four planes, the CGA-compatible modes and mode 19 address a single page.
const ModeInfo Modes[ModeCount] = {
    {40, 25, 0xFF, 1, true, 2048, 8},       // 0
    {40, 25, 0xFF, 1, true, 2048, 8},       // 1
    {80, 25, 0xFF, 1, true, 4096, 8},       // 2
    {80, 25, 0xFF, 1, true, 4096, 8},       // 3
    {320, 200, 0x03, 4, false, 16384, 1},   // 4
    {320, 200, 0x03, 4, false, 16384, 1},   // 5
    {640, 200, 0x01, 8, false, 16384, 1},   // 6
    {80, 25, 0xFF, 1, true, 4096, 8},       // 7
    {160, 200, 0x0F, 1, false, 16384, 1},   // 8
    {320, 200, 0x0F, 2, false, 32768, 1},   // 9
    {640, 200, 0x03, 1, false, 32768, 1},   // 10
    {720, 348, 0x01, 8, false, 32768, 2},   // 11
    {320, 200, 0x03, 4, false, 16384, 2},   // 12
    {320, 200, 0x0F, 2, false, 32768, 8},   // 13
    {640, 200, 0x0F, 2, false, 65536, 8},   // 14
    {640, 350, 0x01, 2, false, 112000, 8},  // 15
    {640, 350, 0x0F, 2, false, 112000, 8},  // 16
    {640, 480, 0x01, 2, false, 153600, 8},  // 17
    {640, 480, 0x0F, 2, false, 153600, 8},  // 18
    {320, 200, 0xFF, 1, false, 65536, 1},   // 19
    {320, 200, 0xFF, 1, false, 65536, 4},   // 20
    {320, 400, 0xFF, 1, false, 128000, 8},  // 21
    {320, 240, 0xFF, 1, false, 76800, 8},   // 22
    {320, 480, 0xFF, 1, false, 153600, 8},  // 23
    {640, 400, 0xFF, 1, false, 256000, 8},  // 24
    {640, 480, 0xFF, 1, false, 307200, 8},  // 25
    {800, 600, 0xFF, 1, false, 480000, 8},  // 26
    {1024, 768, 0xFF, 1, false, 786432, 8}, // 27
    {800, 600, 0x0F, 2, false, 240000, 8},  // 28
    {1024, 768, 0x0F, 2, false, 393216, 8}, // 29
};

// The values index AdapterNames, because SetEmulatedAdapter casts the position of the matching
// name straight to Adapter. A new adapter needs its entry at the same place in both lists and a
// higher loop bound there.
enum Adapter { Svga, Vga, Ega, Cga, Hercules };
const char* const AdapterNames[] = {"svga", "vga", "ega", "cga", "hercules"};
Adapter CurrentAdapter = Svga;

// Only PhysicalPagesOf uses this, dividing it by a mode's pageBytes: 64 KB on Hercules gives mode
// 11 two pages of 32768 bytes.
int32_t AdapterMemory() {
    switch (CurrentAdapter) {
    case Svga: return 1024 * 1024;
    case Vga:
    case Ega: return 256 * 1024;
    case Cga: return 16 * 1024;
    case Hercules: return 64 * 1024;
    }
    return 0;
}

// Chipset code DetectSvga reports on the SVGA adapter.
constexpr int16_t SvgaChipset = 1;

// The mode must be a valid index into Modes. Heights of 200 and 240 give 8, 348 and 350 give 14,
// 400 and more give 16.
int16_t DefaultTextHeight(int mode) {
    const int h = Modes[mode].height;
    if (Modes[mode].text || h < 340) return 8;
    return h < 400 ? 14 : 16;
}

} // namespace

// ---- State ---------------------------------------------------------------------------
int16_t KitMode = -1;
int KitWidth = 0, KitHeight = 0;
uint8_t KitColourMask = 0xFF;
int16_t KitColour = 0;
int16_t KitX = 0, KitY = 0;
int16_t KitActivePage = 0;
// Both point into the buffers of the active page, which Pages.cpp owns. A mode change releases or
// refills those buffers, so the pointers hold only until then and SetActivePage must set them
// again. KitChars is null in graphics modes.
uint8_t* KitPixels = nullptr;
uint8_t* KitChars = nullptr;
int16_t BoxRows = 1, BoxColumns = 1;
int16_t TextJustifyH = -1, TextJustifyV = -1;
int16_t RomTextHeight = 8;
// The bounds are inclusive, so a maximum of -1 is an empty area until SetVideoMode opens it to the
// full screen.
int ClipMinX = 0, ClipMaxX = -1, ClipMinY = 0, ClipMaxY = -1;
uint32_t ScreenChanges = 1;
uint64_t KitSteps = 0;

uint64_t KitWork() {
    return KitSteps;
}

// Out-of-range numbers, including the initial KitMode of -1, read as mode 3, so callers always get
// a valid entry.
const ModeInfo& ModeInfoOf(int mode) {
    return Modes[mode >= 0 && mode < ModeCount ? mode : 3];
}
bool IsTextMode(int mode) {
    return ModeInfoOf(mode).text;
}

bool AdapterHasMode(int mode) {
    if (mode < 0 || mode >= ModeCount) return false;
    switch (CurrentAdapter) {
    case Svga: return true;
    case Vga: return mode <= 6 || mode == 13 || mode == 14 || (mode >= 16 && mode <= 23);
    case Ega: return mode <= 6 || mode == 13 || mode == 14 || mode == 16;
    case Cga: return mode <= 6;
    case Hercules: return mode == 7 || mode == 11 || mode == 12;
    }
    return false;
}

// Whole pages that fit in the adapter's memory, held between 1 and the mode's limit. Mode 16 takes
// 112000 bytes a page: 262144 bytes on EGA hold 2, while 1048576 on SVGA would hold 9 and are cut
// to 8. Unknown modes have 0 pages.
int PhysicalPagesOf(int mode) {
    if (mode < 0 || mode >= ModeCount) return 0;
    int32_t memory = AdapterMemory();
    // Without this cap mode 21 would get 8 pages on the SVGA adapter instead of 262144 / 128000 =
    // 2.
    if (mode >= 20 && mode <= 23 && memory > 256 * 1024) memory = 256 * 1024; // unchained VGA
    const ModeInfo& m = Modes[mode];
    const int32_t fit = memory / m.pageBytes;
    // A mode set on an adapter that lacks it still gets its page 0.
    return fit < 1 ? 1 : (fit > m.maxPages ? m.maxPages : int(fit));
}

// A null or unknown name leaves the adapter as it was. The page count of the mode in force is not
// recomputed here; that waits for the next SetVideoMode with a mode number.
bool SetEmulatedAdapter(const char* name) {
    for (int i = 0; i < 5; ++i) {
        if (name && dos_name_compare(name, AdapterNames[i]) == 0) {
            CurrentAdapter = Adapter(i);
            return true;
        }
    }
    return false;
}

// ---- Modes ---------------------------------------------------------------------------
void SetVideoMode(int16_t mode) {
    if (mode >= ModeCount || mode < -1) return;
    // Mode -1 keeps the current mode, its pages and palette, and resets only the drawing state
    // below; if no mode was ever set it selects mode 3.
    if (mode >= 0 || KitMode < 0) {
        KitMode = mode >= 0 ? mode : 3;
        const ModeInfo& m = Modes[KitMode];
        KitWidth = m.width;
        KitHeight = m.height;
        KitColourMask = m.colourMask;
        // Mode, width and height must be set before this call, since the page count and page size
        // are worked out from them.
        ResetPagesForMode();
        ResetPalette();
        RomTextHeight = DefaultTextHeight(KitMode);
    }
    // Has to follow the page reset, which may have moved page 0's memory, so that KitPixels and
    // KitChars point at the current buffers.
    SetActivePage(0);
    KitX = KitY = 0;
    KitColour = 0;
    TextJustifyH = TextJustifyV = -1;
    ResetFontJustify();
    BoxRows = BoxColumns = 1;
    ClipMinX = ClipMinY = 0;
    ClipMaxX = KitWidth - 1;
    ClipMaxY = KitHeight - 1;
    ++ScreenChanges;
}

// The kit starts in the text mode the PC boots in. Pages and palette tables are
// constant-initialised, so this runs safely during static initialisation.
namespace {
[[maybe_unused]] const bool StartedInTextMode = (SetVideoMode(3), true);
} // namespace

int16_t GetVideoMode() {
    return KitMode;
}

// Page counts below 1 are taken as 1. On EGA, mode 16 passes with 2 pages and fails with 3.
int16_t TestVideoMode(int16_t mode, int16_t pages) {
    if (!AdapterHasMode(mode)) return 0;
    return PhysicalPagesOf(mode) >= (pages < 1 ? 1 : pages) ? 1 : 0;
}

int16_t DetectSvga(int16_t) {
    return CurrentAdapter == Svga ? SvgaChipset : 0;
}

// In text modes this counts columns, so mode 3 gives 79.
int16_t GetMaxX() {
    return int16_t(KitWidth - 1);
}

int16_t GetMaxY() {
    return int16_t(KitHeight - 1);
}

// Other heights are ignored. The choice lasts until a mode is set by number, which restores that
// mode's default.
void SetGraphicsTextHeight(int16_t height) {
    if (height == 8 || height == 14 || height == 16) RomTextHeight = height;
}

// ---- Colour and position -------------------------------------------------------------
void SetColor(int16_t colour) {
    KitColour = colour;
}
int16_t GetColor() {
    return KitColour;
}
void MoveTo(int16_t x, int16_t y) {
    KitX = x;
    KitY = y;
}
int16_t GetCursorX() {
    return KitX;
}
int16_t GetCursorY() {
    return KitY;
}
