// The kit's inner state, shared by its source files: the mode table, the pages and the
// drawing state. Nothing outside kestra/graphics includes this.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct ModeInfo {
    int16_t width, height; // pixels; character cells in the text modes
    uint8_t colourMask;    // the bits of a colour number the mode keeps
    uint8_t pixelsPerByte; // of the image byte width
    bool text;
    int32_t pageBytes; // adapter memory one page takes
    uint8_t maxPages;  // physical pages the mode can address at most
};

constexpr int ModeCount = 30;
const ModeInfo& ModeInfoOf(int mode);
bool IsTextMode(int mode);

// Modes that the emulated adapter has, and its physical pages in a mode (0: no mode).
bool AdapterHasMode(int mode);
int PhysicalPagesOf(int mode);

// A page: colour numbers row by row; in the text modes the attribute bytes, with the
// characters beside them.
struct PageBuffer {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> chars;
};

// ---- Drawing state (reset by SetVideoMode) -----------------------------------------
extern int16_t KitMode;
extern int KitWidth, KitHeight; // of the mode, in pixels or cells
extern uint8_t KitColourMask;
extern int16_t KitColour;  // as set; drawn masked
extern int16_t KitX, KitY; // the graphics position
extern int16_t KitActivePage;
extern uint8_t* KitPixels; // the active page's pixels
extern uint8_t* KitChars;  // its characters in the text modes, else null
extern int16_t BoxRows, BoxColumns;
extern int16_t TextJustifyH, TextJustifyV;
extern int16_t RomTextHeight;
extern int ClipMinX, ClipMaxX, ClipMinY, ClipMaxY;

inline uint8_t DrawValue() {
    return uint8_t(KitColour) & KitColourMask;
}
inline bool OnPage(int x, int y) {
    return unsigned(x) < unsigned(KitWidth) && unsigned(y) < unsigned(KitHeight);
}
// The drawing work done: one for every point traced (on the page or not) and every pixel
// filled, read by KitWork.
extern uint64_t KitSteps;
inline void PlotClipped(int x, int y, uint8_t value) {
    ++KitSteps;
    if (OnPage(x, y)) KitPixels[size_t(y) * KitWidth + x] = value;
}

// Pages: the one with a number (physical first, then an allocated virtual page), sized
// for the mode, or null.
PageBuffer* FindPage(int page);
void ResetPagesForMode(); // after a mode change: page 0 cleared, the others dropped
void ClearPage(PageBuffer& page);

// Palette defaults of the mode in force.
void ResetPalette();
// Fonts add-on justification, reset with the mode.
void ResetFontJustify();

// The change counter of the screen on view.
extern uint32_t ScreenChanges;
inline void NoteDrawn() {
    if (KitActivePage == 0) ++ScreenChanges;
}

// Span fill within the page, x0 <= x1 already cut to the page.
inline void FillSpan(int y, int x0, int x1, uint8_t value) {
    KitSteps += uint64_t(x1 - x0 + 1);
    std::memset(KitPixels + size_t(y) * KitWidth + x0, value, size_t(x1 - x0 + 1));
}
// Filled rectangle cut at the given bounds (inclusive), corners in any order.
void FillRectWithin(int x0, int x1, int y0, int y1, int minX, int maxX, int minY, int maxY);
