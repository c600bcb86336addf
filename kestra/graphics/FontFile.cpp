// The fonts add-on: bitmap fonts from .KFN files in 32 slots, one of them current.
//
// File layout: P, Q (the slot size S = P x Q), 96 widths and 96 heights of the glyphs of
// characters 32-127, then 96 slots of S bytes. A glyph is `height` rows of ceil(width / 8)
// bytes, top row first, bit 7 the leftmost pixel. Every size is checked against what was
// read before it is used.
#include <cstdio>
#include <new>
#include <vector>

#include "dos/dos_file.h"
#include "graphics/Kit.h"
#include "graphics/KitState.h"

namespace {

constexpr int SlotCount = 32;
constexpr int GlyphCount = 96; // characters 32 to 127
constexpr int ColourEscape = 127;
constexpr long MaxFontBytes = 65535;

struct LoadedFont {
    bool used = false;
    int slotSize = 0;
    int descent = 0;           // blank rows at the bottom of "A"
    std::vector<uint8_t> data; // widths, heights, then the glyph slots
    int Width(int c) const { return data[c - 32]; }
    int Height(int c) const { return data[GlyphCount + c - 32]; }
    const uint8_t* Glyph(int c) const {
        return data.data() + 2 * GlyphCount + size_t(c - 32) * slotSize;
    }
};

LoadedFont Fonts[SlotCount + 1] = {}; // slots 1-32; 0 unused
constinit int CurrentFont = 0;
constinit int16_t FontJustifyH = -1, FontJustifyV = -1;

int BytesPerRow(int width) {
    return (width + 7) / 8;
}

// The descent: all-blank rows at the bottom of the glyph of "A" (0 when it is all blank).
int DescentOf(const LoadedFont& font) {
    const int bpr = BytesPerRow(font.Width('A'));
    const int h = font.Height('A');
    const uint8_t* g = font.Glyph('A');
    for (int blank = 0; blank < h; ++blank) {
        const uint8_t* row = g + size_t(h - 1 - blank) * bpr;
        for (int b = 0; b < bpr; ++b) {
            if (row[b]) return blank;
        }
    }
    return 0;
}

// Reads and checks the font file; false when it cannot be opened, is short, or a glyph
// of the characters that are drawn does not fit its slot.
bool ReadFont(const char* name, LoadedFont& font) {
    // Only a regular file: a folder, a FIFO or a device cannot be opened.
    const int f = name ? dos_open_read(name) : -1;
    if (f < 0) return false;
    bool ok = false;
    uint8_t header[2];
    if (dos_read(f, header, 2) == 2) {
        const long slot = long(header[0]) * header[1];
        const long bytes = GlyphCount * (slot + 2);
        if (bytes <= MaxFontBytes) {
            try {
                font.data.assign(size_t(bytes), 0);
                font.slotSize = int(slot);
                ok = dos_read(f, font.data.data(), uint32_t(bytes)) == int32_t(bytes);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
    }
    dos_close(f);
    for (int c = 32; ok && c < ColourEscape; ++c) {
        if (BytesPerRow(font.Width(c)) * font.Height(c) > font.slotSize) ok = false;
    }
    if (!ok) {
        font.data = {};
        return false;
    }
    font.descent = DescentOf(font);
    return true;
}

bool IsGlyph(uint8_t c) {
    return c >= 32 && c < ColourEscape;
}

// Sum of the widths and the largest height of the glyphs of the text, with the colour
// escape (127 and the byte after it) and the codes outside 32-126 taking no room.
void Measure(const LoadedFont& font, std::string_view text, int& width, int& height) {
    width = height = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c == ColourEscape) {
            ++i;
        } else if (IsGlyph(c)) {
            width += font.Width(c);
            if (font.Height(c) > height) height = font.Height(c);
        }
    }
}

// The glyph with its bottom row on y; set bits in the current colour.
void DrawGlyph(const LoadedFont& font, int c, int x, int y) {
    const int bpr = BytesPerRow(font.Width(c));
    const int h = font.Height(c);
    const uint8_t* g = font.Glyph(c);
    const uint8_t value = DrawValue();
    for (int r = 0; r < h; ++r) {
        const int py = y - (h - 1) + r;
        if (py < 0 || py >= KitHeight) continue;
        for (int b = 0; b < bpr * 8; ++b) {
            if (g[r * bpr + b / 8] & (0x80 >> (b % 8))) PlotClipped(x + b, py, value);
        }
    }
}

const LoadedFont* Current() {
    return CurrentFont > 0 && Fonts[CurrentFont].used ? &Fonts[CurrentFont] : nullptr;
}

} // namespace

void ResetFontJustify() {
    FontJustifyH = FontJustifyV = -1;
}

int16_t LoadFontFile(const char* name) {
    int slot = 1;
    while (slot <= SlotCount && Fonts[slot].used)
        ++slot;
    if (slot > SlotCount) return 0;
    LoadedFont& font = Fonts[slot];
    if (!ReadFont(name, font)) return 0;
    font.used = true;
    CurrentFont = slot;
    return int16_t(slot);
}

void FreeFont(int16_t slot) {
    for (int s = 1; s <= SlotCount; ++s) {
        if (slot != -1 && slot != s) continue;
        Fonts[s].used = false;
        Fonts[s].data = {};
        if (CurrentFont == s) CurrentFont = 0;
    }
}

void SetFontJustify(int16_t h, int16_t v) {
    FontJustifyH = h < 0 ? -1 : (h > 0 ? 1 : 0);
    FontJustifyV = v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int16_t FontTextWidth(std::string_view text) {
    const LoadedFont* font = Current();
    if (!font) return 0;
    int w, h;
    Measure(*font, text, w, h);
    return int16_t(w);
}

int16_t FontTextHeight(std::string_view text) {
    const LoadedFont* font = Current();
    if (!font) return 0;
    int w, h;
    Measure(*font, text, w, h);
    return int16_t(h);
}

// The baseline (the lowest ink of "A") on the position, or the text centred or right
// of it, top or centre on it; the position ends after the text on the starting y.
void DrawFontText(std::string_view text) {
    const LoadedFont* font = Current();
    if (!font || text.empty()) return;
    int total, tallest;
    Measure(*font, text, total, tallest);
    int x = KitX;
    const int y = KitY;
    int baseline = y + font->descent;
    if (FontJustifyH >= 0) x -= ((FontJustifyH + 1) * (total - 1)) / 2;
    if (FontJustifyV >= 0) baseline += ((FontJustifyV + 1) * (tallest - font->descent - 1)) / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c == ColourEscape) {
            if (i + 1 < text.size()) SetColor(uint8_t(text[i + 1]));
            ++i;
        } else if (IsGlyph(c)) {
            DrawGlyph(*font, c, x, baseline);
            x += font->Width(c);
        }
    }
    MoveTo(int16_t(x), int16_t(y));
    NoteDrawn();
}
