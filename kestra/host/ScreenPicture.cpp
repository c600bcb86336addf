// The screen on view as the user sees it, in every build: the visible page through the
// palette at the mode's resolution, with the mouse pointer drawn over it while the pointer
// is shown. The window and the canvas show it; shots are made of it.
#include "graphics/Kit.h"
#include "graphics/Screen.h"
#include "host/HostState.h"

namespace {

// The mouse driver's arrow in graphics modes: B black, W white, '.' the picture.
constexpr const char* Arrow[16] = {
    "BB..........", "BWB.........", "BWWB........", "BWWWB.......", "BWWWWB......", "BWWWWWB.....",
    "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..", "BWWWWWWWWWB.", "BWWWWWWWWWWB", "BWWWWWWWBBB.",
    "BWWWWWWWB...", "BWWBBWWWB...", "BWB..BWWB...", "BB....BWB...",
};

void DrawPointer(std::vector<uint8_t>* rgb, int width, int height) {
    int x, y;
    if (!MouseCursorAt(&x, &y)) return;
    int columns = GetMaxX() + 1, rows = GetMaxY() + 1;
    int cellW = columns > 0 ? width / columns : 1, cellH = rows > 0 ? height / rows : 1;
    if (cellW > 1 || cellH > 1) {
        // Text modes: the pointer is the character cell shown in inverted colours.
        for (int py = y * cellH; py < (y + 1) * cellH && py < height; ++py)
            for (int px = x * cellW; px < (x + 1) * cellW && px < width; ++px)
                for (int c = 0; c < 3; ++c)
                    (*rgb)[(py * width + px) * 3 + c] ^= 0xFF;
        return;
    }
    for (int row = 0; row < 16 && y + row < height; ++row)
        for (int col = 0; col < 12 && x + col < width; ++col) {
            char shape = Arrow[row][col];
            if (shape == '.') continue;
            uint8_t value = shape == 'W' ? 0xFF : 0x00;
            uint8_t* p = &(*rgb)[((y + row) * width + x + col) * 3];
            p[0] = p[1] = p[2] = value;
        }
}

} // namespace

void ComposeScreen(std::vector<uint8_t>* rgb, int* width, int* height) {
    *width = ScreenWidth();
    *height = ScreenHeight();
    rgb->assign(static_cast<size_t>(*width) * *height * 3, 0);
    if (*width <= 0 || *height <= 0) return;
    uint8_t palette[768];
    ScreenPalette(palette);
    const uint8_t* pixels = ScreenPixels();
    for (size_t i = 0, n = static_cast<size_t>(*width) * *height; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            (*rgb)[i * 3 + c] = palette[pixels[i] * 3 + c];
    DrawPointer(rgb, *width, *height);
}
