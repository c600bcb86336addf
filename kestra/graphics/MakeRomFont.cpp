// Build-time generator of the ROM character set: reads the 8-, 14- and 16-row VGA console
// fonts (PSF version 1 with a Unicode table, gzip-compressed), picks the glyph of every
// code page 437 character through its Unicode code point and writes the three tables as
// C++ source. A glyph missing from one font is scaled from another of the three; one
// missing from all of them is drawn as a box.
//
// Usage: MakeRomFont OUT.cpp FONT8.psf.gz FONT14.psf.gz FONT16.psf.gz
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Unicode code points of code page 437 as the PC's ROM shows them (control codes as
// their pictures). Code 0 is blank.
const uint16_t Cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Second choices for characters whose usual code point a font may file elsewhere.
uint16_t Alternative(uint16_t u) {
    switch (u) {
    case 0x00DF: return 0x03B2; // sharp s / beta
    case 0x00B5: return 0x03BC; // micro / mu
    case 0x03B5: return 0x2208; // epsilon / element of
    case 0x03C6: return 0x03D5; // phi
    case 0x2219: return 0x00B7; // bullet operator / middle dot
    case 0x00A0: return 0x0020; // no-break space / space
    case 0x03A9: return 0x2126; // omega / ohm
    default: return 0;
    }
}

struct Font {
    int height = 0;
    std::vector<uint8_t> glyphs;       // height bytes per glyph
    std::map<uint16_t, int> byUnicode; // code point to glyph index
};

bool ReadGzip(const char* path, std::vector<uint8_t>& out) {
    gzFile f = gzopen(path, "rb");
    if (!f) return false;
    uint8_t buffer[4096];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    gzclose(f);
    return n == 0;
}

// PSF version 1: magic 0x36 0x04, mode (bit 0: 512 glyphs, bit 1: Unicode table), height;
// then the glyphs; then per glyph a list of 16-bit code points ended by 0xFFFF (0xFFFE
// starts sequences, which are skipped).
bool LoadPsf(const char* path, Font& font) {
    std::vector<uint8_t> data;
    if (!ReadGzip(path, data) || data.size() < 4 || data[0] != 0x36 || data[1] != 0x04)
        return false;
    const int count = (data[2] & 1) ? 512 : 256;
    font.height = data[3];
    const size_t glyphEnd = 4 + size_t(count) * font.height;
    if (font.height == 0 || data.size() < glyphEnd || !(data[2] & 2)) return false;
    font.glyphs.assign(data.begin() + 4, data.begin() + glyphEnd);
    size_t p = glyphEnd;
    for (int g = 0; g < count && p + 1 < data.size(); ++g) {
        bool inSequence = false;
        while (p + 1 < data.size()) {
            const uint16_t u = uint16_t(data[p] | data[p + 1] << 8);
            p += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE)
                inSequence = true;
            else if (!inSequence)
                font.byUnicode.emplace(u, g);
        }
    }
    return true;
}

const uint8_t* Lookup(const Font& font, uint16_t u) {
    auto it = font.byUnicode.find(u);
    if (it == font.byUnicode.end() && Alternative(u)) it = font.byUnicode.find(Alternative(u));
    return it == font.byUnicode.end() ? nullptr : &font.glyphs[size_t(it->second) * font.height];
}

// Nearest-row scaling of a glyph of another height.
void Scale(const uint8_t* from, int fromHeight, uint8_t* to, int toHeight) {
    for (int r = 0; r < toHeight; ++r)
        to[r] = from[r * fromHeight / toHeight];
}

// The filled pointers right and left (code page 437 16 and 17), which the console fonts
// lack: a triangle over the middle rows of the cell.
void Pointer(uint8_t* to, int height, bool right) {
    for (int r = 0; r < height; ++r)
        to[r] = 0;
    const int half = height >= 14 ? 5 : 3, mid = height / 2 - (height >= 14 ? 1 : 0);
    for (int i = -half; i <= half; ++i) {
        const int bits = 1 + (half - (i < 0 ? -i : i)) * 7 / half; // columns on this row
        const uint8_t row = uint8_t(0xFF00 >> bits);
        to[mid + i] = right ? row : uint8_t(row >> (8 - bits));
    }
}

void Box(uint8_t* to, int height) {
    for (int r = 0; r < height; ++r)
        to[r] = 0;
    for (int r = 1; r < height - 1; ++r)
        to[r] = 0x42;
    to[1] = to[height - 2] = 0x7E;
}

void WriteTable(FILE* out, const char* name, const std::vector<Font>& fonts, int which) {
    const Font& font = fonts[which];
    const int h = font.height;
    fprintf(out, "const uint8_t %s[256][%d] = {\n", name, h);
    std::vector<uint8_t> glyph(h);
    for (int c = 0; c < 256; ++c) {
        const uint8_t* g = c == 0 ? nullptr : Lookup(font, Cp437[c]);
        if (g) {
            glyph.assign(g, g + h);
        } else if (c == 0 || Cp437[c] == 0x0020) {
            glyph.assign(h, 0);
        } else if (Cp437[c] == 0x25BA || Cp437[c] == 0x25C4) {
            Pointer(glyph.data(), h, Cp437[c] == 0x25BA);
        } else {
            // From the font nearest in height, scaled.
            std::vector<const Font*> others;
            for (const Font& other : fonts)
                others.push_back(&other);
            std::stable_sort(others.begin(), others.end(), [h](const Font* a, const Font* b) {
                return std::abs(a->height - h) < std::abs(b->height - h);
            });
            bool found = false;
            for (const Font* otherFont : others) {
                const Font& other = *otherFont;
                const uint8_t* o = Lookup(other, Cp437[c]);
                if (o) {
                    Scale(o, other.height, glyph.data(), h);
                    found = true;
                    break;
                }
            }
            if (!found) Box(glyph.data(), h);
        }
        fprintf(out, "    {");
        for (int r = 0; r < h; ++r)
            fprintf(out, "%s0x%02X", r ? "," : "", glyph[r]);
        fprintf(out, "}, // %d\n", c);
    }
    fprintf(out, "};\n\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: MakeRomFont OUT.cpp FONT8 FONT14 FONT16\n");
        return 2;
    }
    std::vector<Font> fonts(3);
    const int heights[3] = {8, 14, 16};
    for (int i = 0; i < 3; ++i) {
        if (!LoadPsf(argv[2 + i], fonts[i]) || fonts[i].height != heights[i]) {
            fprintf(stderr, "MakeRomFont: %s is not a %d-row PSF font with a Unicode table\n",
                    argv[2 + i], heights[i]);
            return 1;
        }
    }
    const std::string tmp = std::string(argv[1]) + ".tmp";
    FILE* out = fopen(tmp.c_str(), "w");
    if (!out) return 1;
    fprintf(out, "// Generated at build time from the VGA console fonts; do not edit.\n");
    fprintf(out, "#include \"graphics/RomFont.h\"\n\n");
    WriteTable(out, "RomFont8", fonts, 0);
    WriteTable(out, "RomFont14", fonts, 1);
    WriteTable(out, "RomFont16", fonts, 2);
    if (fclose(out) != 0 || rename(tmp.c_str(), argv[1]) != 0) return 1;
    return 0;
}
