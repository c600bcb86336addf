// make_kfn: PSF 1, PSF 2 (plain and gzip'd, with a Unicode table) and BDF fonts made here
// become .KFN files that kestra's font loader reads back with the same glyphs; broken
// fonts are refused with a message and leave no file behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/Kit.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace {

// A font of w x h cells where every character has a glyph of its own: the bit of column
// x in row y is set when (c * 7 + x * 3 + y * 5) % 4 == 0, with a full frame around "A"'s
// top rows so that blank rows stay under it (the descent).
bool Ink(int c, int x, int y, int w, int h) {
    if (c == 'A') return y < h - 3 && (x == 0 || x == w - 1 || y == 0);
    return (c * 7 + x * 3 + y * 5) % 4 == 0;
}

std::vector<uint8_t> GlyphRows(int c, int w, int h) {
    const int bytes = (w + 7) / 8;
    std::vector<uint8_t> rows(size_t(bytes) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Ink(c, x, y, w, h)) rows[size_t(y) * bytes + x / 8] |= uint8_t(0x80 >> x % 8);
    return rows;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        out.push_back(uint8_t(v >> 8 * k));
}

std::vector<uint8_t> Psf1(int h) {
    std::vector<uint8_t> f = {0x36, 0x04, 0x00, uint8_t(h)};
    for (int g = 0; g < 256; ++g) {
        const auto rows = GlyphRows(g, 8, h);
        f.insert(f.end(), rows.begin(), rows.end());
    }
    return f;
}

// 128 glyphs stored in reverse order, found through the Unicode table: glyph g stands for
// character 127 - g (one glyph also for a two-character sequence, which must not count).
std::vector<uint8_t> Psf2(int w, int h) {
    const int bytes = (w + 7) / 8 * h;
    std::vector<uint8_t> f = {0x72, 0xb5, 0x4a, 0x86};
    Put32(f, 0), Put32(f, 32), Put32(f, 1), Put32(f, 128), Put32(f, uint32_t(bytes));
    Put32(f, uint32_t(h)), Put32(f, uint32_t(w));
    for (int g = 0; g < 128; ++g) {
        const auto rows = GlyphRows(127 - g, w, h);
        f.insert(f.end(), rows.begin(), rows.end());
    }
    for (int g = 0; g < 128; ++g) {
        if (127 - g == 'B') {
            f.push_back(0xFE), f.push_back('Q'), f.push_back('Q'); // a sequence only
        } else if (127 - g == 'Q') {
            f.push_back(0xC3), f.push_back(0xA9), f.push_back('Q'); // U+00E9, then Q
        } else {
            f.push_back(uint8_t(127 - g));
        }
        f.push_back(0xFF);
    }
    return f;
}

// A BDF whose glyphs have boxes smaller than the cell and offsets: each glyph's box is the
// cell less its first column and top row, so its pixels land one column right and one row
// down in the cell.
std::string Bdf(int w, int ascent, int descent) {
    const int h = ascent + descent;
    std::ostringstream s;
    s << "STARTFONT 2.1\nFONT -test-\nSIZE 16 75 75\nFONTBOUNDINGBOX " << w << ' ' << h << " 0 "
      << -descent << "\nSTARTPROPERTIES 2\nFONT_ASCENT " << ascent << "\nFONT_DESCENT " << descent
      << "\nENDPROPERTIES\nCHARS 95\n";
    for (int c = 32; c < 127; ++c) {
        s << "STARTCHAR c" << c << "\nENCODING " << c << "\nSWIDTH 500 0\nDWIDTH " << w
          << " 0\nBBX " << w - 1 << ' ' << h - 1 << " 1 " << -descent << "\nBITMAP\n";
        for (int y = 1; y < h; ++y) {
            unsigned bits = 0;
            for (int x = 1; x < w; ++x)
                if (Ink(c, x, y, w, h)) bits |= 1u << (15 - (x - 1));
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", bits);
            s << hex << '\n';
        }
        s << "ENDCHAR\n";
    }
    s << "ENDFONT\n";
    return s.str();
}

class MakeKfn : public ::testing::Test {
  protected:
    void SetUp() override {
        SetVideoMode(19);
        SetColor(15);
    }
    void TearDown() override { FreeFont(-1); }
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteFile(folder.Path(name), bytes);
        return folder.Path(name);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string WriteGzip(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder.Path(name);
        gzFile f = gzopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        gzwrite(f, bytes.data(), unsigned(bytes.size()));
        gzclose(f);
        return path;
    }
    // Runs make_kfn with the arguments; the exit status, its messages in `messages`.
    int Run(const std::vector<std::string>& args, std::string* messages = nullptr) {
        std::vector<std::string> argv = {MAKE_KFN_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        const ChildResult r = RunChild(argv);
        if (messages) *messages = r.err;
        return r.status;
    }
    // Every character 32-126 drawn alone, top-justified at (10, 10), must show exactly the
    // glyph of the source font, `scale` times enlarged, and advance by its width.
    void ExpectGlyphs(const std::string& kfn, int w, int h, int scale = 1) {
        FreeFont(-1);
        ASSERT_GT(LoadFontFile(kfn.c_str()), 0) << kfn;
        SetFontJustify(-1, 1);
        SetColor(15);
        for (int c = 32; c < 127; ++c) {
            ErasePage();
            MoveTo(10, 10);
            const char text[] = {char(c), 0};
            DrawFontText(text);
            ASSERT_EQ(GetCursorX(), 10 + w * scale) << "character " << c;
            for (int y = -2; y < h * scale + 2; ++y)
                for (int x = -2; x < w * scale + 2; ++x) {
                    const bool inside = x >= 0 && y >= 0 && x < w * scale && y < h * scale;
                    const bool want = inside && Ink(c, x / scale, y / scale, w, h);
                    ASSERT_EQ(GetPixel(int16_t(10 + x), int16_t(10 + y)) != 0, want)
                        << "character " << c << " at " << x << ", " << y;
                }
        }
    }
    TempFolder folder;
    const std::string dir = folder.Path();
};

TEST_F(MakeKfn, Psf1WithoutTable) {
    const std::string in = Write("font.psf", Psf1(14));
    ASSERT_EQ(Run({in, dir + "/ONE.KFN"}), 0);
    ExpectGlyphs(dir + "/ONE.KFN", 8, 14);
}

TEST_F(MakeKfn, GzippedPsf2FindsCharactersThroughItsUnicodeTable) {
    // 12 pixels wide: two bytes a row.
    const std::string in = WriteGzip("font.psfu.gz", Psf2(12, 20));
    std::string messages;
    ASSERT_EQ(Run({in, dir + "/two.kfn"}, &messages), 0);
    // "B" only appears in a sequence: it is reported and left blank.
    EXPECT_NE(messages.find("left blank: B"), std::string::npos) << messages;
    FreeFont(-1);
    ASSERT_GT(LoadFontFile((dir + "/two.kfn").c_str()), 0);
    SetFontJustify(-1, 1);
    MoveTo(10, 10);
    DrawFontText("B");
    EXPECT_EQ(GetCursorX(), 22);
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            inked += GetPixel(int16_t(x), int16_t(y)) != 0;
    EXPECT_EQ(inked, 0);
}

TEST_F(MakeKfn, Psf2GlyphsAndScale) {
    const std::string in = Write("font.psfu", Psf2(12, 20));
    ASSERT_EQ(Run({in, dir + "/two.kfn"}), 0);
    ASSERT_EQ(Run({"--scale", "2", in, dir + "/big.kfn"}), 0);
    // Characters from the whole table ("B" is blank, see above), plain and doubled.
    for (const std::string& kfn : {dir + "/two.kfn", dir + "/big.kfn"}) {
        const int scale = kfn.ends_with("big.kfn") ? 2 : 1;
        FreeFont(-1);
        ASSERT_GT(LoadFontFile(kfn.c_str()), 0);
        SetFontJustify(-1, 1);
        for (const int c : {'A', 'Q', 'g', '~', ' '}) {
            ErasePage();
            MoveTo(10, 10);
            const char text[] = {char(c), 0};
            DrawFontText(text);
            EXPECT_EQ(GetCursorX(), 10 + 12 * scale);
            for (int y = 0; y < 20 * scale; ++y)
                for (int x = 0; x < 12 * scale; ++x)
                    ASSERT_EQ(GetPixel(int16_t(10 + x), int16_t(10 + y)) != 0,
                              Ink(c, x / scale, y / scale, 12, 20))
                        << kfn << " character " << c << " at " << x << ", " << y;
        }
    }
}

TEST_F(MakeKfn, BdfGlyphsLandInTheirCell) {
    const std::string in = Write("font.bdf", Bdf(10, 13, 3));
    ASSERT_EQ(Run({in, dir + "/bdf.kfn"}), 0);
    // The source leaves column 0 and row 0 outside every glyph's box.
    FreeFont(-1);
    ASSERT_GT(LoadFontFile((dir + "/bdf.kfn").c_str()), 0);
    SetFontJustify(-1, 1);
    for (int c = 33; c < 127; ++c) {
        ErasePage();
        MoveTo(10, 10);
        const char text[] = {char(c), 0};
        DrawFontText(text);
        ASSERT_EQ(GetCursorX(), 20);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(GetPixel(int16_t(10 + x), int16_t(10 + y)) != 0,
                          x > 0 && y > 0 && Ink(c, x, y, 10, 16))
                    << "character " << c << " at " << x << ", " << y;
    }
}

TEST_F(MakeKfn, BaselineOfTheMadeFontIsUnderA) {
    // "A" leaves its three bottom rows blank: bottom-justified text puts its lowest ink
    // on the given y.
    const std::string in = Write("font.psf", Psf1(16));
    ASSERT_EQ(Run({in, dir + "/f.kfn"}), 0);
    ASSERT_GT(LoadFontFile((dir + "/f.kfn").c_str()), 0);
    SetFontJustify(-1, -1);
    MoveTo(20, 100);
    DrawFontText("A");
    int lowest = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 60; ++x)
            if (GetPixel(int16_t(x), int16_t(y))) lowest = y;
    EXPECT_EQ(lowest, 100);
}

struct BadFont {
    const char* name;
    std::string bytes;
    const char* message;
};

class MakeKfnRefuses : public MakeKfn, public ::testing::WithParamInterface<BadFont> {};

TEST_P(MakeKfnRefuses, WithAMessageAndNoFile) {
    const std::string in = Write("bad", GetParam().bytes);
    std::string messages;
    EXPECT_EQ(Run({in, dir + "/out.kfn"}, &messages), 1);
    EXPECT_NE(messages.find(GetParam().message), std::string::npos) << messages;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.kfn"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.kfn.part"));
}

std::string Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return std::string(bytes.begin(), bytes.end());
}

std::string Psf2Header(uint32_t count, uint32_t bytes, uint32_t h, uint32_t w) {
    std::vector<uint8_t> f = {0x72, 0xb5, 0x4a, 0x86};
    Put32(f, 0), Put32(f, 32), Put32(f, 0), Put32(f, count), Put32(f, bytes), Put32(f, h);
    Put32(f, w);
    f.resize(f.size() + 16384);
    return std::string(f.begin(), f.end());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeKfnRefuses,
    ::testing::Values(
        BadFont{"NotAFont", "hello, world", "not a PSF 1, PSF 2 or BDF font"},
        BadFont{"Psf1CutShort", Cut(Psf1(16), 3000), "too few for its 256 glyphs"},
        BadFont{"Psf2CutShort", Cut(Psf2(8, 16), 1000), "too few for its 128 glyphs"},
        BadFont{"Psf2TableCutShort", Cut(Psf2(8, 16), 32 + 128 * 16 + 10), "Unicode table"},
        BadFont{"Psf2HugeCount", Psf2Header(0xFFFFFFFF, 0xFFFFFFFF, 16, 8), "too few"},
        BadFont{"Psf2TooFewBytesAGlyph", Psf2Header(1, 8, 16, 8), "cannot hold 16 rows"},
        BadFont{"Psf2TooWide", Psf2Header(1, 65536, 16, 400), "cannot go into a .KFN"},
        BadFont{"GlyphsTooLarge", Psf2Header(1, 32 * 250, 250, 250), "too large"},
        BadFont{"BdfRowTooShort",
                "STARTFONT 2.1\nFONTBOUNDINGBOX 16 8 0 0\nSTARTCHAR a\nENCODING 65\n"
                "BBX 16 2 0 0\nBITMAP\nFF\nFFFF\nENDCHAR\n",
                "line 7: a BITMAP row is shorter"},
        BadFont{"BdfNotHex",
                "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 0\nSTARTCHAR a\nENCODING 65\n"
                "BBX 8 1 0 0\nBITMAP\nZZ\nENDCHAR\n",
                "not hex"},
        BadFont{"BdfEndsInsideAChar",
                "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 0\nSTARTCHAR a\nENCODING 65\n",
                "ends inside a character"},
        BadFont{"BdfWithoutBox", "STARTFONT 2.1\nENDFONT\n", "no FONTBOUNDINGBOX"},
        BadFont{"BdfHugeBox",
                "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 0\nSTARTCHAR a\nENCODING 65\n"
                "BBX 99999999 1 0 0\nBITMAP\nFF\nENDCHAR\n",
                "BBX needs"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakeKfn, UsageAndMissingInput) {
    std::string messages;
    EXPECT_EQ(Run({}, &messages), 2);
    EXPECT_NE(messages.find("Usage: make_kfn"), std::string::npos);
    EXPECT_EQ(Run({"--scale", "9", "a", "b"}, &messages), 2);
    EXPECT_NE(messages.find("--scale takes a number from 1 to 8"), std::string::npos);
    EXPECT_EQ(Run({dir + "/none.psf", dir + "/x.kfn"}, &messages), 1);
    EXPECT_NE(messages.find("none.psf: cannot open it"), std::string::npos) << messages;
}

} // namespace
