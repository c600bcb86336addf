// What the display backends read: page 0 as colour numbers, drawn from its character
// cells in the text modes.
#include <vector>

#include "graphics/Kit.h"
#include "graphics/KitState.h"
#include "graphics/RomFont.h"
#include "graphics/Screen.h"

namespace {

constexpr int CellWidth = 8, CellHeight = 16;

std::vector<uint8_t> TextScreen;
uint32_t TextScreenDrawnAt = 0;

// Each cell in its attribute's colours: foreground in the low four bits, background in
// the next three (the blink bit is not shown).
void DrawTextScreen(const PageBuffer& page) {
    const int w = KitWidth * CellWidth;
    TextScreen.assign(size_t(w) * KitHeight * CellHeight, 0);
    for (int row = 0; row < KitHeight; ++row) {
        for (int col = 0; col < KitWidth; ++col) {
            const size_t cell = size_t(row) * KitWidth + col;
            const uint8_t attr = page.pixels[cell];
            const uint8_t* glyph = RomFont16[page.chars[cell]];
            const uint8_t fg = attr & 15, bg = (attr >> 4) & 7;
            for (int r = 0; r < CellHeight; ++r) {
                uint8_t* out = &TextScreen[size_t(row * CellHeight + r) * w + col * CellWidth];
                for (int b = 0; b < CellWidth; ++b)
                    out[b] = (glyph[r] & (0x80 >> b)) ? fg : bg;
            }
        }
    }
}

} // namespace

int ScreenWidth() {
    return IsTextMode(KitMode) ? KitWidth * CellWidth : KitWidth;
}
int ScreenHeight() {
    return IsTextMode(KitMode) ? KitHeight * CellHeight : KitHeight;
}

const uint8_t* ScreenPixels() {
    PageBuffer* page = FindPage(0);
    if (!page) return nullptr;
    if (!IsTextMode(KitMode)) return page->pixels.data();
    if (TextScreen.empty() || TextScreenDrawnAt != ScreenChanges) {
        DrawTextScreen(*page);
        TextScreenDrawnAt = ScreenChanges;
    }
    return TextScreen.data();
}

uint32_t ScreenChangeCount() {
    return ScreenChanges;
}
