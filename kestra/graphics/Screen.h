// What the display backends (the SDL window, the headless run with its PNG shots) read of
// the kit's state: the page on view as colour numbers, the palette those numbers show
// through, and a change counter so that a backend presents only when something changed.
// The kit itself never talks to a display; these functions only read its state.
#pragma once

#include <cstdint>

// ---- Emulated adapter ----------------------------------------------------------------
// "svga" (the default), "vga", "ega", "cga" or "hercules", compared without regard to
// case. It decides which modes exist, how many physical pages each has and what
// DetectSvga finds. False (and no change) for any other name. Call it before the first
// mode change.
bool SetEmulatedAdapter(const char* name);

// ---- The screen on view ----------------------------------------------------------------
// Size in pixels of the picture on view. Graphics modes give the mode's resolution; the
// text modes are drawn as their character screen in the 8 x 16 ROM font (80 x 25 cells:
// 640 x 400, 40 x 25 cells: 320 x 400).
int ScreenWidth();
int ScreenHeight();

// The visible page (page 0) as ScreenWidth() x ScreenHeight() colour numbers, row by
// row, top row first, no padding. Valid until the next kit call.
const uint8_t* ScreenPixels();

// The colours the screen shows for colour numbers 0-255, 8-bit red, green, blue each
// (768 bytes). Follows the mode: EGA palette registers through the 64 EGA colours, VGA
// 16-colour modes through their DACs, the 256 DACs, black and white for two-colour modes,
// the CGA palette, the 16 text colours.
void ScreenPalette(uint8_t rgb[768]);

// Grows whenever the page on view, the palette or the mode changes: a backend that saw
// the same number last time has nothing new to present.
uint32_t ScreenChangeCount();

// The mouse pointer is kept by the host (it draws its own pointer over these pixels).
