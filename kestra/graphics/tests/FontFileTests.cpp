// The fonts add-on with a small font of our own: placement, justification, the colour
// escape, skipped codes, and malformed files refused.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TestPicture.h"
#include "graphics/Kit.h"
#include "testing/temp_folder.h"

namespace {

struct Glyph {
    int width, height;
    std::vector<uint8_t> rows; // ceil(width / 8) bytes a row, top row first
};

// P x Q slot size, the glyphs by character (others: width 0, height 0).
std::vector<uint8_t> MakeFont(int p, int q, const std::map<int, Glyph>& glyphs) {
    const int slot = p * q;
    std::vector<uint8_t> file(2 + 96 * (slot + 2), 0);
    file[0] = uint8_t(p);
    file[1] = uint8_t(q);
    for (const auto& [c, g] : glyphs) {
        file[2 + c - 32] = uint8_t(g.width);
        file[2 + 96 + c - 32] = uint8_t(g.height);
        for (size_t i = 0; i < g.rows.size() && int(i) < slot; ++i)
            file[194 + (c - 32) * slot + i] = g.rows[i];
    }
    return file;
}

// A tiny font: "A" 5 x 6 with two blank rows at the bottom (descent 2); "g" a 4 x 6 block;
// "W" 9 x 5 (two bytes a row); "i" 5 x 3 block; "n" 3 wide with a fourth bit set.
std::vector<uint8_t> TinyFont() {
    return MakeFont(2, 5,
                    {
                        {'A', {5, 6, {0x70, 0x88, 0xF8, 0x88, 0x00, 0x00}}},
                        {'g', {4, 6, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}}},
                        {'W', {9, 5, {0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80}}},
                        {'i', {5, 3, {0xF8, 0xF8, 0xF8}}},
                        {'n', {3, 2, {0xF0, 0xF0}}},
                        {' ', {3, 0, {}}},
                        {127, {8, 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
                    });
}

// A folder of this test process's own: the test programs run side by side, and a font file
// rewritten by one while another reads it would make loads fail at random.
const std::string& FontFolder() {
    static const std::string folder = MakeTempFolder() + "/";
    return folder;
}

std::string WriteFont(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = FontFolder() + name;
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return path;
}

struct Box {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "x " << b.minX << ".." << b.maxX << " y " << b.minY << ".." << b.maxY;
}

Box Inked(int colour = -1) {
    Box b;
    for (int y = 0; y <= GetMaxY(); ++y) {
        for (int x = 0; x <= GetMaxX(); ++x) {
            const int c = GetPixel(int16_t(x), int16_t(y));
            if (c == 0 || (colour >= 0 && c != colour)) continue;
            b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
        }
    }
    return b;
}

class FontFile : public ::testing::Test {
  protected:
    void SetUp() override {
        SetVideoMode(19);
        SetColor(1);
        FreeFont(-1);
        slot = LoadFontFile(WriteFont("tiny.kfn", TinyFont()).c_str());
        ASSERT_GT(slot, 0);
    }
    void TearDown() override { FreeFont(-1); }
    int16_t slot = 0;
};

TEST_F(FontFile, BaselineIsTheLowestInkOfA) {
    MoveTo(10, 20);
    DrawFontText("A");
    EXPECT_EQ(Inked(), (Box{10, 14, 17, 20}));
    EXPECT_EQ(GetCursorX(), 15);
    EXPECT_EQ(GetCursorY(), 20);
    // A descender reaches the descent below the baseline.
    ErasePage();
    MoveTo(10, 20);
    DrawFontText("g");
    EXPECT_EQ(Inked(), (Box{10, 13, 17, 22}));
}

TEST_F(FontFile, HorizontalJustificationArithmetic) {
    // Total width 4 x 9 + 5 = 41: centred it starts 20 pixels left, right-justified 40.
    EXPECT_EQ(FontTextWidth("WWWWi"), 41);
    struct Case {
        int h, left;
    };
    for (const Case c : {Case{-1, 100}, Case{0, 80}, Case{1, 60}}) {
        ErasePage();
        SetFontJustify(int16_t(c.h), -1);
        MoveTo(100, 50);
        DrawFontText("WWWWi");
        EXPECT_EQ(Inked().minX, c.left) << "h " << c.h;
        EXPECT_EQ(Inked().maxX, c.left + 40) << "h " << c.h;
        EXPECT_EQ(GetCursorX(), c.left + 41) << "h " << c.h;
        EXPECT_EQ(GetCursorY(), 50);
    }
}

TEST_F(FontFile, VerticalJustificationArithmetic) {
    // Tallest glyph 6 rows, descent 2: the bottom row goes to y + 2, plus (v + 1) x 3 / 2.
    struct Case {
        int v, bottom;
    };
    for (const Case c : {Case{-1, 52}, Case{0, 53}, Case{1, 55}}) {
        ErasePage();
        SetFontJustify(-1, int16_t(c.v));
        MoveTo(100, 50);
        DrawFontText("gi");
        EXPECT_EQ(Inked().maxY, c.bottom) << "v " << c.v;
        EXPECT_EQ(GetCursorY(), 50);
    }
    // Top justification hangs the tallest glyph from the point.
    EXPECT_EQ(Inked().minY, 50);
}

TEST_F(FontFile, ColourEscapeAndSkippedCodes) {
    MoveTo(10, 20);
    DrawFontText("\x7f\x04i\x01\x80\xFFi\x7f");
    // Both glyphs in colour 4, side by side: codes outside 32-126 take no room, the escape
    // and its byte are not drawn, and a final 127 without its byte is ignored.
    EXPECT_EQ(Inked(4), (Box{10, 19, 20, 22}));
    EXPECT_EQ(Inked(), (Box{10, 19, 20, 22}));
    EXPECT_EQ(GetColor(), 4);
    EXPECT_EQ(GetCursorX(), 20);
    EXPECT_EQ(FontTextWidth("\x7f\x04i\x01\x80\xFFi\x7f"), 10);
    EXPECT_EQ(FontTextHeight("\x7f\x04i\x01"), 3);
    EXPECT_EQ(FontTextHeight("Agi"), 6);
}

TEST_F(FontFile, BitsPastTheWidthAreDrawnButDoNotAdvance) {
    MoveTo(0, 10);
    DrawFontText("nn");
    EXPECT_EQ(Inked(), (Box{0, 6, 11, 12}));
    EXPECT_EQ(GetCursorX(), 6);
}

TEST_F(FontFile, DrawingIsCutAtThePageEdges) {
    SetFontJustify(1, 1);
    MoveTo(2, 1);
    DrawFontText("WWWW");
    SetFontJustify(-1, -1);
    MoveTo(315, 199);
    DrawFontText("WWWW");
    EXPECT_EQ(Inked(), (Box{0, 319, 1, 199}));
    EXPECT_EQ(CountPixels(1, 0, 1, 3, 5), 15);
    EXPECT_EQ(CountPixels(1, 0, 190, 10, 10), 0); // nothing wrapped from the right edge
}

TEST_F(FontFile, SlotsFreeingAndTheCurrentFont) {
    EXPECT_EQ(slot, 1);
    const std::string path = FontFolder() + "tiny.kfn";
    // Names are DOS names: found without regard to case.
    std::string upper = path.substr(0, path.size() - 8) + "TINY.KFN";
    EXPECT_EQ(LoadFontFile(upper.c_str()), 2);
    for (int s = 3; s <= 32; ++s)
        ASSERT_EQ(LoadFontFile(path.c_str()), s);
    EXPECT_EQ(LoadFontFile(path.c_str()), 0); // all 32 in use
    FreeFont(7);
    EXPECT_EQ(LoadFontFile(path.c_str()), 7);
    FreeFont(7); // the current one: no font is current now
    MoveTo(10, 20);
    DrawFontText("A");
    EXPECT_EQ(CountPixels(1), 0);
    EXPECT_EQ(FontTextWidth("A"), 0);
    FreeFont(-1);
    EXPECT_EQ(LoadFontFile(path.c_str()), 1);
}

TEST(FontFileRefused, MalformedFilesAreNotLoaded) {
    FreeFont(-1);
    const std::vector<uint8_t> good = TinyFont();
    std::vector<uint8_t> shortFile(good.begin(), good.end() - 1);
    std::vector<uint8_t> tooSmall = good;
    tooSmall[2 + 96 + 'g' - 32] = 11; // 11 rows of one byte > slot of 10
    // 27 x 26 = 702-byte slots: 96 x 704 is over 65535, even with all the bytes present.
    std::vector<uint8_t> oversize(2 + 96 * (702 + 2), 0);
    oversize[0] = 27;
    oversize[1] = 26;
    const struct {
        const char* name;
        const std::vector<uint8_t>* bytes;
    } cases[] = {{"empty.kfn", nullptr},
                 {"short.kfn", &shortFile},
                 {"small.kfn", &tooSmall},
                 {"huge.kfn", &oversize}};
    for (const auto& c : cases) {
        const std::string path = WriteFont(c.name, c.bytes ? *c.bytes : std::vector<uint8_t>{});
        EXPECT_EQ(LoadFontFile(path.c_str()), 0) << c.name;
    }
    EXPECT_EQ(LoadFontFile((FontFolder() + "missing.kfn").c_str()), 0);
    EXPECT_EQ(LoadFontFile(nullptr), 0);
    // The largest slot that fits: 26 x 26, and longer files are fine.
    std::vector<uint8_t> largest(2 + 96 * (676 + 2) + 100, 0);
    largest[0] = largest[1] = 26;
    EXPECT_EQ(LoadFontFile(WriteFont("largest.kfn", largest).c_str()), 1);
    FreeFont(-1);
}

} // namespace
