// ROM-font text: the character set compiled in, cell widths, heights and justification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPicture.h"
#include "graphics/Kit.h"
#include "graphics/RomFont.h"

namespace {

// Bounding box of the pixels that are not 0 on the page.
struct Box {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool operator==(const Box&) const = default;
};

Box Inked() {
    Box b;
    for (int y = 0; y <= GetMaxY(); ++y) {
        for (int x = 0; x <= GetMaxX(); ++x) {
            if (!GetPixel(int16_t(x), int16_t(y))) continue;
            b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
        }
    }
    return b;
}

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "x " << b.minX << ".." << b.maxX << " y " << b.minY << ".." << b.maxY;
}

TEST(RomFont, CharacterSetFollowsCodePage437InEveryHeight) {
    auto rows = [](const uint8_t* g, int h) { return std::vector<uint8_t>(g, g + h); };
    const std::vector<std::pair<const uint8_t*, int>> fonts = {
        {RomFont8[0], 8}, {RomFont14[0], 14}, {RomFont16[0], 16}};
    for (auto [base, h] : fonts) {
        auto glyph = [&](int c) { return rows(base + c * h, h); };
        EXPECT_EQ(glyph(0), std::vector<uint8_t>(h, 0)) << h;
        EXPECT_EQ(glyph(' '), std::vector<uint8_t>(h, 0)) << h;
        EXPECT_EQ(glyph(0xDB), std::vector<uint8_t>(h, 0xFF)) << h; // full block
        EXPECT_NE(glyph('A'), glyph(' ')) << h;
        EXPECT_NE(glyph(0x82), glyph('e')) << h; // e acute is its own glyph
        EXPECT_NE(glyph(0x82), glyph(' ')) << h;
        // The horizontal line of the box-drawing set has one full row.
        int full = 0;
        for (uint8_t r : glyph(0xC4))
            full += r == 0xFF;
        EXPECT_GE(full, 1) << h;
        // The control codes show their pictures (the smiling face).
        EXPECT_NE(glyph(1), glyph(' ')) << h;
    }
}

class RomText : public ::testing::Test {
  protected:
    void SetUp() override {
        SetVideoMode(19);
        SetColor(5);
        SetTextJustify(-1, 1); // from the top-left corner
        SetGraphicsTextHeight(14);
    }
};

TEST_F(RomText, EightPixelsACharacterDrawnInTheColour) {
    MoveTo(10, 20);
    DrawText("\xDB\xDB\xDB");
    EXPECT_EQ(Inked(), (Box{10, 33, 20, 33}));
    EXPECT_EQ(CountPixels(5), 24 * 14);
    EXPECT_EQ(GetCursorX(), 10); // the position stays
    // Only set bits are drawn: the background shows between the strokes.
    ErasePage();
    SetColor(2);
    FillRect(0, 50, 0, 50);
    SetColor(5);
    MoveTo(0, 0);
    DrawText("I");
    EXPECT_GT(CountPixels(2, 0, 0, 8, 14), 0);
    EXPECT_GT(CountPixels(5, 0, 0, 8, 14), 0);
}

TEST_F(RomText, EachCharacterAtItsCell) {
    MoveTo(0, 0);
    DrawText("AB");
    const auto ab = Picture(0, 0, 16, 14);
    ErasePage();
    MoveTo(8, 0);
    DrawText("B");
    for (size_t r = 0; r < ab.size(); ++r)
        EXPECT_EQ(Picture(8, 0, 8, 14)[r], ab[r].substr(8)) << r;
}

TEST_F(RomText, JustificationPlacesTheTextAroundThePoint) {
    struct Case {
        int h, v;
        Box box; // of two full blocks (16 x 14) at (100, 50)
    };
    const Case cases[] = {
        {-1, 1, {100, 115, 50, 63}}, {-1, -1, {100, 115, 37, 50}}, {1, 1, {85, 100, 50, 63}},
        {0, 0, {93, 108, 44, 57}},   {1, -1, {85, 100, 37, 50}},   {0, 1, {93, 108, 50, 63}},
    };
    for (const Case& c : cases) {
        ErasePage();
        SetTextJustify(int16_t(c.h), int16_t(c.v));
        MoveTo(100, 50);
        DrawText("\xDB\xDB");
        EXPECT_EQ(Inked(), c.box) << "justify " << c.h << "," << c.v;
    }
}

TEST_F(RomText, HeightsEightFourteenSixteen) {
    for (int h : {8, 14, 16}) {
        ErasePage();
        SetGraphicsTextHeight(int16_t(h));
        MoveTo(0, 0);
        DrawText("\xDB");
        EXPECT_EQ(Inked(), (Box{0, 7, 0, h - 1}));
    }
    SetGraphicsTextHeight(12); // not a ROM height: the last one stays
    ErasePage();
    MoveTo(0, 0);
    DrawText("\xDB");
    EXPECT_EQ(Inked(), (Box{0, 7, 0, 15}));
}

TEST_F(RomText, NinePixelsACharacterInModeElevenWithLineCharactersJoined) {
    SetVideoMode(11);
    SetColor(1);
    SetTextJustify(-1, 1);
    SetGraphicsTextHeight(14);
    MoveTo(0, 0);
    DrawText("AB");
    const auto ab = Picture(9, 0, 9, 14);
    ErasePage();
    MoveTo(9, 0);
    DrawText("B");
    EXPECT_EQ(Picture(9, 0, 9, 14), ab);
    // The line-drawing characters 0xC0-0xDF run on through the ninth column.
    ErasePage();
    MoveTo(0, 0);
    DrawText("\xC4\xC4\xDB");
    EXPECT_EQ(CountPixels(1, 0, 0, 18, 14), 18);
    EXPECT_EQ(CountPixels(1, 18, 0, 9, 14), 9 * 14);
}

TEST_F(RomText, TextOverTheEdgesIsCut) {
    MoveTo(-4, -3);
    DrawText("\xDB");
    MoveTo(316, 195);
    DrawText("\xDB");
    EXPECT_EQ(CountPixels(5, 0, 0, 4, 11), 44);
    EXPECT_EQ(CountPixels(5, 316, 195, 4, 5), 20);
    EXPECT_EQ(CountPixels(5), 64);
}

} // namespace
