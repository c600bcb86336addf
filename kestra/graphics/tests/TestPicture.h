// Reading the active page back for the kit's tests.
#pragma once

#include <string>
#include <vector>

#include "graphics/Kit.h"

// The w x h block at (x, y), one text per row: '#' for a pixel that is not 0.
inline std::vector<std::string> Picture(int x, int y, int w, int h) {
    std::vector<std::string> rows;
    for (int r = 0; r < h; ++r) {
        std::string row;
        for (int c = 0; c < w; ++c)
            row += GetPixel(int16_t(x + c), int16_t(y + r)) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Pixels of the colour in a block (the whole page by default).
inline int CountPixels(int colour, int x = 0, int y = 0, int w = -1, int h = -1) {
    if (w < 0) w = GetMaxX() + 1;
    if (h < 0) h = GetMaxY() + 1;
    int n = 0;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c)
            n += GetPixel(int16_t(x + c), int16_t(y + r)) == colour;
    }
    return n;
}
