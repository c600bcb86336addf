// The picture of the screen on view, for the canvas and the input file's `shot` events:
// the visible page through the palette at the mode's resolution, with the mouse pointer
// drawn over it while it is shown, as in the native program. A shot is handed to the page
// (Module.kestraShot) under its name: there is no folder to write PNG files into.
#include "graphics/Kit.h"
#include "graphics/Screen.h"
#include "host/HostState.h"

#include <emscripten.h>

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

EM_JS(void, HandShotToPage, (const char* name, const uint8_t* rgb, int width, int height), {
    if (Module.kestraShot)
        Module.kestraShot(UTF8ToString(name), HEAPU8.slice(rgb, rgb + width * height * 3), width,
                          height);
});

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

// The shot's name is the file name without its folder and ".png".
bool WriteScreenPng(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);
    std::vector<uint8_t> rgb;
    int width, height;
    ComposeScreen(&rgb, &width, &height);
    if (width <= 0 || height <= 0) return false;
    HandShotToPage(name.c_str(), rgb.data(), width, height);
    return true;
}
