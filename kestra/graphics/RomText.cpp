// Text in the ROM character set: 8 pixels a character (9 in the Hercules mode 11, where
// the line-drawing characters 0xC0-0xDF repeat their last column into the ninth), in the
// height chosen by SetGraphicsTextHeight. Only the set bits are drawn. In the text modes
// the characters go into the character cells with the current colour as foreground.
#include "graphics/Kit.h"
#include "graphics/KitState.h"
#include "graphics/RomFont.h"

namespace {

// Offset of the first pixel for a justification: -1 starts at the point, 1 ends on it,
// 0 centres on it.
int Lead(int justify, int size) {
    return ((justify + 1) * (size - 1)) / 2;
}

void DrawCells(std::string_view text) {
    const int left = KitX - Lead(TextJustifyH, int(text.size()));
    const int y = KitY;
    if (y < 0 || y >= KitHeight || !KitChars) return;
    for (size_t i = 0; i < text.size(); ++i) {
        const int x = left + int(i);
        if (x < 0 || x >= KitWidth) continue;
        const size_t cell = size_t(y) * KitWidth + x;
        KitChars[cell] = uint8_t(text[i]);
        KitPixels[cell] = uint8_t((KitPixels[cell] & 0xF0) | (KitColour & 0x0F));
    }
}

} // namespace

void SetTextJustify(int16_t h, int16_t v) {
    TextJustifyH = h < 0 ? -1 : (h > 0 ? 1 : 0);
    TextJustifyV = v < 0 ? -1 : (v > 0 ? 1 : 0);
}

void DrawText(std::string_view text) {
    if (text.empty()) return;
    if (IsTextMode(KitMode)) {
        DrawCells(text);
        NoteDrawn();
        return;
    }
    const int cell = KitMode == 11 ? 9 : 8;
    const int height = RomTextHeight;
    const int left = KitX - Lead(TextJustifyH, cell * int(text.size()));
    // Vertically 1 hangs the text from the point, -1 stands it on the point.
    const int top = KitY - Lead(-TextJustifyV, height);
    const uint8_t value = DrawValue();
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = uint8_t(text[i]);
        const uint8_t* glyph = RomGlyph(c, height);
        const int x0 = left + cell * int(i);
        if (x0 + cell <= 0 || x0 >= KitWidth) continue;
        const bool ninth = cell == 9 && c >= 0xC0 && c <= 0xDF;
        for (int r = 0; r < height; ++r) {
            const int y = top + r;
            if (y < 0 || y >= KitHeight) continue;
            const uint8_t bits = glyph[r];
            for (int b = 0; b < 8; ++b) {
                if (bits & (0x80 >> b)) PlotClipped(x0 + b, y, value);
            }
            if (ninth && (bits & 1)) PlotClipped(x0 + 8, y, value);
        }
    }
    NoteDrawn();
}
