#include <gtest/gtest.h>

#include <functional>

#include "HeadlessCase.h"
#include "graphics/Kit.h"
#include "testing/temp_folder.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/Video.h"

namespace {

// A .KFN font: glyph slots of 2 x 16 bytes. "A" is a 5 x 5 block over three blank rows
// (descent 3), "g" a 5 x 8 block, "W" 41 pixels wide, "Y" 10 and "y" 12 rows high, the
// blank 3 pixels wide, every other character a 4 x 4 block.
std::string TestFont() {
    const int p = 2, q = 16, s = p * q;
    std::string font(2 + 96 * (s + 2), '\0');
    font[0] = static_cast<char>(p);
    font[1] = static_cast<char>(q);
    auto glyph = [&](int c, int width, int height, auto rowBits) {
        font[2 + (c - 32)] = static_cast<char>(width);
        font[98 + (c - 32)] = static_cast<char>(height);
        const int bytesPerRow = (width + 7) / 8;
        for (int row = 0; row < height; row++) {
            for (int x = 0; x < width; x++) {
                if (!rowBits(row, x)) continue;
                font[194 + (c - 32) * s + row * bytesPerRow + x / 8] |=
                    static_cast<char>(0x80 >> (x % 8));
            }
        }
    };
    auto ink = [](int, int) { return true; };
    for (int c = 33; c < 127; c++)
        glyph(c, 4, 4, ink);
    glyph(' ', 3, 1, [](int, int) { return false; });
    glyph('A', 5, 8, [](int row, int) { return row < 5; });
    glyph('g', 5, 8, ink);
    glyph('W', 41, 2, [](int row, int x) { return row == 1 || x == 0; });
    glyph('Y', 5, 10, ink);
    glyph('y', 5, 12, ink);
    return font;
}

const std::vector<std::string> NoMouse = {"--no-mouse"};

void Blank() {
    SetColor(0);
    FillRect(0, GetMaxX(), 0, GetMaxY());
    SetColor(15);
}

// Inked columns and rows (colour other than 0) of a rectangle.
struct Extent {
    int left = 9999, right = -1, top = 9999, bottom = -1;
};
Extent InkIn(int x0, int y0, int x1, int y1) {
    Extent e;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            if (GetPixel(x, y) == 0) continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
        }
    }
    return e;
}

// A case in a folder of its own that holds TEST.KFN, in mode 16 on a blank screen.
void RunWithTestFont(const std::function<void()>& body) {
    RunHeadless(NoMouse, "", [&body] {
        TempFolder folder;
        folder.Enter();
        WriteFile("TEST.KFN", TestFont());
        StartInMode(16);
        Blank();
        body();
    });
}

TEST(Fonts, RomTextExpandsTabsToFiveBlanks) {
    RunHeadless(NoMouse, "", [] {
        StartInMode(16);
        SetJustify(-1, 1);
        const std::pair<const char*, const char*> cases[] = {{"a\tb", "a     b"},
                                                             {"\t\tx\t", "          x     "}};
        for (const auto& [tabbed, spaced] : cases) {
            Blank();
            MoveTo(10, 10);
            DrawTextInFont(tabbed, "DEFAULT");
            const auto withTabs = Snapshot();
            Blank();
            MoveTo(10, 10);
            DrawText(spaced);
            EXPECT_EQ(Snapshot(), withTabs) << spaced;
        }
        EXPECT_EQ(FontName, "DEFAULT");
        EXPECT_EQ(TextWidthInFont("a     b", false), 56);
    });
}

TEST(Fonts, BaselineDescentAndCentring) {
    RunWithTestFont([] {
        SetJustify(-1, -1);
        MoveTo(100, 100);
        DrawTextInFont("Ag", "TEST");
        EXPECT_EQ(FontName, "TEST");
        EXPECT_TRUE(FontReady);
        const Extent a = InkIn(90, 80, 104, 120);
        EXPECT_EQ(a.left, 100);
        EXPECT_EQ(a.bottom, 100); // the lowest ink of A lies on y
        EXPECT_EQ(a.top, 96);
        const Extent g = InkIn(105, 80, 120, 120);
        EXPECT_EQ(g.left, 105);
        EXPECT_EQ(g.bottom, 103); // the descender reaches three rows lower
        EXPECT_EQ(GetCursorX(), 110);
        EXPECT_EQ(GetCursorY(), 100);

        // Total width 41, centred: starts 20 pixels left of x.
        Blank();
        SetJustify(0, -1);
        MoveTo(200, 200);
        DrawTextInFont("W", "TEST");
        const Extent w = InkIn(150, 180, 250, 220);
        EXPECT_EQ(w.left, 180);
        EXPECT_EQ(w.right, 220);
        EXPECT_EQ(TextWidthInFont("W", false), 41);
    });
}

TEST(Fonts, ColourEscapeAndCharactersAbove127) {
    RunWithTestFont([] {
        SetJustify(-1, -1);
        MoveTo(100, 100);
        DrawTextInFont("\x7f\x04"
                       "A",
                       "TEST");
        EXPECT_EQ(GetPixel(100, 100), 4);
        EXPECT_EQ(GetCursorX(), 105); // neither escape byte took room
        EXPECT_EQ(TextWidthInFont("\x7f\x04"
                                  "A",
                                  false),
                  5);
        // Above 127: skipped in a font, no room taken.
        Blank();
        SetColor(15);
        MoveTo(100, 100);
        DrawTextInFont("A\xC8"
                       "A",
                       "TEST");
        EXPECT_EQ(GetCursorX(), 110);
        EXPECT_EQ(InkIn(100, 90, 120, 110).right, 109);
        // A text that ends in the escape: the 127 is ignored.
        MoveTo(100, 150);
        DrawTextInFont("A\x7f", "TEST");
        EXPECT_EQ(GetCursorX(), 105);
        // In the ROM font the character is drawn from the ROM set.
        Blank();
        SetJustify(-1, 1);
        MoveTo(100, 100);
        DrawTextInFont("A\xC8", "DEFAULT");
        EXPECT_GE(InkIn(108, 100, 115, 114).right, 108);
    });
}

TEST(Fonts, NamesAreFileNamesExceptDefault) {
    RunHeadless(NoMouse, "", [] {
        TempFolder folder;
        folder.Enter();
        StartInMode(16);
        // No file: the ROM font, and FontName says so.
        DrawTextInFont("A", "default");
        EXPECT_EQ(FontName, "DEFAULT");
        EXPECT_EQ(TextWidthInFont("A", false), 8);
        // A lower-case "default" is a file name; DOS names find DEFAULT.KFN.
        WriteFile("DEFAULT.KFN", TestFont());
        DrawTextInFont("A", "default");
        EXPECT_EQ(FontName, "default");
        EXPECT_EQ(TextWidthInFont("A", false), 5);
        // Upper-case DEFAULT is the ROM font even with the file there.
        DrawTextInFont("A", "DEFAULT");
        EXPECT_EQ(FontName, "DEFAULT");
        EXPECT_EQ(TextWidthInFont("A", false), 8);
        // Names longer than 8 characters are loaded by their whole name.
        WriteFile("longfontname.kfn", TestFont());
        DrawTextInFont("A", "LONGFONTNAME");
        EXPECT_EQ(FontName, "LONGFONT");
        EXPECT_EQ(TextWidthInFont("A", false), 5);
    });
}

TEST(Fonts, AFailedFontFallsBackAndIsTriedAgain) {
    RunHeadless(NoMouse, "", [] {
        TempFolder folder;
        folder.Enter();
        StartInMode(16);
        SetJustify(-1, 1);
        WriteFile("BROKEN.KFN", TestFont().substr(0, 500)); // too short
        for (const char* name : {"LATER", "BROKEN"}) {
            Blank();
            MoveTo(10, 10);
            DrawTextInFont("A", name);
            EXPECT_EQ(FontName, "DEFAULT") << name;
            EXPECT_GE(InkIn(10, 10, 17, 24).right, 10) << name; // drawn in the ROM font
        }
        WriteFile("LATER.KFN", TestFont());
        DrawTextInFont("A", "LATER");
        EXPECT_EQ(FontName, "LATER");
        EXPECT_TRUE(FontReady);
        FreeFonts();
        EXPECT_FALSE(FontReady);
        DrawTextInFont("A", "LATER"); // loaded again
        EXPECT_TRUE(FontReady);
        EXPECT_EQ(TextWidthInFont("A", false), 5);
    });
}

TEST(Fonts, Mode11RomTextStandsEightPixelsApart) {
    RunHeadless({"--no-mouse", "--adapter", "hercules"}, "", [] {
        InitUserInterface();
        ASSERT_TRUE(SetupVideoMode(11));
        SetJustify(0, 1);
        Blank();
        MoveTo(320, 100);
        DrawText("H");
        const Extent one = InkIn(300, 100, 340, 115);
        ASSERT_GE(one.right, one.left);
        Blank();
        MoveTo(360, 100);
        DrawTextInFont("HHHHHHHHHH", "DEFAULT"); // centred: starts 40 pixels left
        const Extent ten = InkIn(250, 100, 470, 115);
        EXPECT_EQ(ten.left, one.left);
        EXPECT_EQ(ten.right, one.right + 9 * 8);
        EXPECT_EQ(TextWidthInFont("HHHHHHHHHH", false), 90);
        EXPECT_EQ(TextWidthInFont("HHHHHHHHHH", true), 80);
        // Left-justified text is not shifted.
        SetJustify(-1, 1);
        Blank();
        MoveTo(100, 100);
        DrawTextInFont("HH", "DEFAULT");
        const Extent two = InkIn(90, 100, 130, 115);
        Blank();
        MoveTo(108, 100);
        DrawText("H");
        EXPECT_EQ(two.right, InkIn(90, 100, 130, 115).right);
    });
}

TEST(Fonts, LineHeightOfTheFont) {
    RunWithTestFont([] {
        FontName = "DEFAULT";
        UpdateFontLineHeight();
        EXPECT_EQ(FontLineHeight, 15);
        DrawTextInFont(" ", "TEST");
        UpdateFontLineHeight();
        EXPECT_EQ(FontLineHeight, 12);
        EXPECT_EQ(TextWidthInFont("Ag y", true), 18);
    });
}

} // namespace
