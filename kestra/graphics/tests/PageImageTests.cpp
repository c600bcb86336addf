// Image blocks, pages, adapters, palettes and what the display backends read.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestPicture.h"
#include "graphics/Kit.h"
#include "graphics/Screen.h"

namespace {

// ---- Images -------------------------------------------------------------------------------

struct ImageMode {
    // Mode number as SetVideoMode takes it; it also ends the name of the generated test.
    int mode;
    int pixelsPerByte; // as the image byte width of the mode counts them
    int colours;
};

// A pattern that uses every colour of the mode and is not symmetric.
int PatternColour(int x, int y, int colours) {
    // At (0, 0) the result is 0 in every mode, so the block holds at least one colour-0 pixel for
    // the mirrored put to let through. With 2 colours the result is 0 only where x and y are both
    // even.
    return (x * 7 + y * 3 + x * y) % colours;
}

class ImageRoundTrip : public ::testing::TestWithParam<ImageMode> {};

TEST_P(ImageRoundTrip, GetPutAndMirroredPutWithTheModesByteWidth) {
    const ImageMode m = GetParam();
    SetVideoMode(int16_t(m.mode));
    // The width of 40 divides evenly by 8, 2 and 1 pixels a byte, giving 5, 20 or 40 bytes with no
    // remainder. Column 17 is not a multiple of 8, so in the one-bit modes the block starts inside
    // a byte.
    const int w = 40, h = 9, x1 = 17, y1 = 30; // block at columns x1.., rows y1 + 1 .. y1 + h
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            SetColor(int16_t(PatternColour(x, y, m.colours)));
            DrawPoint(int16_t(x1 + x), int16_t(y1 + 1 + y));
        }
    }
    const int16_t widthBytes = int16_t(w / m.pixelsPerByte);
    // The size is asked for in pixels, whereas the get and put calls take the width in image
    // bytes. The 64 extra bytes of 0xA5 behind that size show whether GetImage writes further than
    // ImageBufferSize promised.
    const int32_t size = ImageBufferSize(int16_t(w), int16_t(h));
    std::vector<uint8_t> buffer(size_t(size) + 64, 0xA5);
    MoveTo(int16_t(x1), int16_t(y1 + h)); // lower-left corner
    GetImage(buffer.data(), widthBytes, int16_t(h));
    for (size_t i = size_t(size); i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xA5) << "wrote past the size";

    // Put it elsewhere: the same pixels.
    const int x2 = 100, y2 = 120;
    // Images hang from their bottom row: with y2 = 120 and h = 9 the position is row 128, and the
    // block covers rows 120 to 128.
    MoveTo(int16_t(x2), int16_t(y2 + h - 1));
    PutImage(buffer.data(), widthBytes, int16_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(GetPixel(int16_t(x2 + x), int16_t(y2 + y)), PatternColour(x, y, m.colours))
                << "mode " << m.mode << " at " << x << "," << y;
        }
    }
    // The first column to the right (140) and the first row below (129) must still be blank, so
    // the put neither rounds its width up nor adds a row.
    EXPECT_EQ(GetPixel(int16_t(x2 + w), int16_t(y2)), 0);
    EXPECT_EQ(GetPixel(int16_t(x2), int16_t(y2 + h)), 0);

    // Mirrored over a filled background: colour 0 lets the background through.
    const int x3 = 200, y3 = 150, background = m.colours - 1;
    SetColor(int16_t(background));
    FillRect(int16_t(x3), int16_t(x3 + w - 1), int16_t(y3), int16_t(y3 + h - 1));
    MoveTo(int16_t(x3), int16_t(y3 + h - 1));
    PutImageMirrored(buffer.data(), widthBytes, int16_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Only columns are reversed: column 0 on the page comes from column 39 of the pattern,
            // while the rows keep their order.
            const int source = PatternColour(w - 1 - x, y, m.colours);
            ASSERT_EQ(GetPixel(int16_t(x3 + x), int16_t(y3 + y)), source ? source : background)
                << "mode " << m.mode << " mirrored at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ImageRoundTrip,
                         ::testing::Values(ImageMode{6, 8, 2}, ImageMode{11, 8, 2},
                                           ImageMode{13, 2, 16}, ImageMode{16, 2, 16},
                                           ImageMode{18, 2, 16}, ImageMode{19, 1, 256},
                                           ImageMode{25, 1, 256}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST(Images, BlocksOverTheEdgeReadZeroAndWriteNothingOutside) {
    SetVideoMode(19);
    SetColor(9);
    FillRect(0, 319, 0, 199);
    // Mode 19 stores one byte a pixel, top row first and without a header, so row r, column c of
    // this block is byte 10 * r + c. Page row 1 is the block's fourth row and starts at byte 30;
    // page column 320 is five bytes further on.
    std::vector<uint8_t> buffer(size_t(ImageBufferSize(10, 4)));
    MoveTo(315, 1); // rows -2 .. 1, columns 315 .. 324
    GetImage(buffer.data(), 10, 4);
    EXPECT_EQ(buffer[0], 0);  // above the page
    EXPECT_EQ(buffer[30], 9); // row 1, column 315
    EXPECT_EQ(buffer[35], 0); // column 320
    SetColor(0);
    ErasePage();
    MoveTo(315, 1);
    PutImage(buffer.data(), 10, 4);
    // Two visible rows of five visible columns make the 10 pixels. The other 30 of the block are
    // off the page, or were read as 0 by GetImage.
    EXPECT_EQ(CountPixels(9), 10); // rows 0 and 1 of columns 315 .. 319
    EXPECT_EQ(GetPixel(0, 2), 0);  // nothing wrapped into the next row
    EXPECT_EQ(ImageBufferSize(0, 5), 0);
    EXPECT_EQ(ImageBufferSize(-3, 5), 0);
}

// ---- Pages ----------------------------------------------------------------------------------

TEST(Pages, ActivePageTakesTheDrawingWhilePageZeroStaysOnView) {
    SetVideoMode(16); // two pages on an SVGA card
    // Only a change in the counter means something, not its value, so the test keeps the value
    // from before and compares.
    const uint32_t before = ScreenChangeCount();
    SetActivePage(1);
    EXPECT_EQ(GetActivePage(), 1);
    SetColor(4);
    FillRect(0, 9, 0, 9);
    EXPECT_EQ(GetPixel(5, 5), 4);
    // ScreenPixels is one byte a pixel, row after row, and shows page 0 even while GetPixel reads
    // the active page.
    EXPECT_EQ(ScreenPixels()[5 * 640 + 5], 0);
    EXPECT_EQ(ScreenChangeCount(), before); // nothing new on view
    CopyPage(1, 0);
    EXPECT_EQ(ScreenPixels()[5 * 640 + 5], 4);
    EXPECT_NE(ScreenChangeCount(), before);
    SetActivePage(0);
    EXPECT_EQ(GetPixel(5, 5), 4);
    // A mode set returns drawing to page 0.
    SetActivePage(1);
    SetVideoMode(16);
    EXPECT_EQ(GetActivePage(), 0);
}

TEST(Pages, CopyToAPageTheModeLacksDoesNothing) {
    SetVideoMode(19); // one page only
    SetColor(3);
    DrawPoint(1, 1);
    SetActivePage(1);
    EXPECT_EQ(GetActivePage(), 0);
    // Either end of a copy may be a page that does not exist. Had the missing source in the second
    // call been copied as blank, the point at (1, 1) would be lost.
    CopyPage(0, 1);
    CopyPage(1, 0);
    CopyPage(0, 62);
    EXPECT_EQ(GetPixel(1, 1), 3);
}

TEST(Pages, VirtualPagesHoldACopyOfTheScreen) {
    SetVideoMode(19);
    EXPECT_EQ(InitXms(), 0);
    EXPECT_EQ(InitEms(), 0);
    // The allocators share their results: 0 for success, -2 for a page number out of range (64 and
    // -1 here), -3 for a number already in use. Conventional, XMS and EMS pages draw on one set of
    // numbers, which is why 63 taken from XMS is refused to EMS.
    EXPECT_EQ(AllocPageConventional(64), -2);
    EXPECT_EQ(AllocPageXms(-1), -2);
    EXPECT_EQ(AllocPageConventional(0), -3); // page 0 is on the adapter
    ASSERT_EQ(AllocPageXms(63), 0);
    EXPECT_EQ(AllocPageEms(63), -3);
    SetColor(7);
    FillRect(10, 20, 10, 20);
    CopyPage(0, 63);
    ErasePage();
    EXPECT_EQ(GetPixel(15, 15), 0);
    CopyPage(63, 0);
    EXPECT_EQ(GetPixel(15, 15), 7);
    SetActivePage(63); // not a physical page: ignored
    EXPECT_EQ(GetActivePage(), 0);
    EXPECT_EQ(FreeVirtualPage(63), 0);
    EXPECT_EQ(FreeVirtualPage(63), 0); // nothing left to give back
    // The page is cleared first, so that if the freed page still held its copy, the 7 at (15, 15)
    // would come back.
    ErasePage();
    CopyPage(63, 0);
    EXPECT_EQ(GetPixel(15, 15), 0);
}

TEST(Pages, VirtualPageIsResizedWithTheMode) {
    SetVideoMode(13);
    // The page is allocated under a 320 x 200 mode and then used at 1024 x 768. The pixel checked,
    // (1023, 767), lies far outside the first size, so it survives the two copies only if the
    // storage grew with the mode.
    ASSERT_EQ(AllocPageConventional(40), 0);
    SetVideoMode(27);
    SetColor(200);
    FillRect(1000, 1023, 760, 767);
    CopyPage(0, 40);
    ErasePage();
    CopyPage(40, 0);
    EXPECT_EQ(GetPixel(1023, 767), 200);
    // Virtual pages outlast a mode set, so one left allocated would keep its number in use for
    // later tests.
    FreeVirtualPage(40);
}

TEST(Pages, ErasePageClearsOnlyTheActivePage) {
    SetVideoMode(14);
    SetColor(2);
    FillRect(0, 639, 0, 199);
    // Page 2 gets a copy of the filled page first, otherwise there would be nothing on it for
    // ErasePage to clear.
    CopyPage(0, 2);
    SetActivePage(2);
    ErasePage();
    EXPECT_EQ(GetPixel(3, 3), 0);
    SetActivePage(0);
    EXPECT_EQ(GetPixel(3, 3), 2);
}

// ---- Adapters ---------------------------------------------------------------------------------

TEST(Adapters, ModesAndPagesFollowTheEmulatedAdapter) {
    struct Case {
        const char* adapter;
        int mode, pages, expected;
    };
    // Several rows sit on either side of a limit: mode 20 on the VGA has four pages but not five,
    // mode 19 on the SVGA has one but not two. The last row also checks that adapter names are
    // accepted in capitals.
    const Case cases[] = {
        {"svga", 25, 0, 1},    {"svga", 18, 2, 1},    {"svga", 19, 2, 0},     {"svga", 19, 1, 1},
        {"svga", 16, 2, 1},    {"svga", 4, 2, 0},     {"svga", 8, 0, 1},      {"vga", 25, 0, 0},
        {"vga", 18, 2, 0},     {"vga", 18, 1, 1},     {"vga", 16, 2, 1},      {"vga", 20, 4, 1},
        {"vga", 20, 5, 0},     {"vga", 15, 0, 0},     {"vga", 8, 0, 0},       {"ega", 16, 2, 1},
        {"ega", 17, 0, 0},     {"ega", 13, 0, 1},     {"cga", 13, 0, 0},      {"cga", 6, 0, 1},
        {"cga", 3, 0, 1},      {"cga", 7, 0, 0},      {"hercules", 11, 2, 1}, {"hercules", 7, 0, 1},
        {"hercules", 6, 0, 0}, {"HERCULES", 3, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetEmulatedAdapter(c.adapter));
        EXPECT_EQ(TestVideoMode(int16_t(c.mode), int16_t(c.pages)), c.expected)
            << c.adapter << " mode " << c.mode << " pages " << c.pages;
    }
    ASSERT_TRUE(SetEmulatedAdapter("vga"));
    EXPECT_EQ(DetectSvga(1), 0);
    EXPECT_EQ(TestVideoMode(30, 0), 0);
    EXPECT_FALSE(SetEmulatedAdapter("mda"));
    // Still the VGA: no SVGA chipset, but mode 20 with its four pages.
    EXPECT_EQ(DetectSvga(1), 0);
    EXPECT_EQ(TestVideoMode(20, 4), 1);
    // The emulated adapter is global and stays set after the test. The tests below go through
    // modes up to 29, and the table shows the VGA refusing some of them, such as 8, 15 and 25.
    ASSERT_TRUE(SetEmulatedAdapter("svga"));
    EXPECT_GT(DetectSvga(1), 0);
}

// ---- Modes and state ----------------------------------------------------------------------------

TEST(Modes, ResolutionsOfEveryMode) {
    // Indexed by mode number, these are the highest coordinates, one less than the sizes: {319,
    // 199} is a 320 x 200 mode. Text modes count character cells, so 80 x 25 is {79, 24}.
    const int sizes[30][2] = {
        {39, 24},   {39, 24},   {79, 24},   {79, 24},    {319, 199}, {319, 199},
        {639, 199}, {79, 24},   {159, 199}, {319, 199},  {639, 199}, {719, 347},
        {319, 199}, {319, 199}, {639, 199}, {639, 349},  {639, 349}, {639, 479},
        {639, 479}, {319, 199}, {319, 199}, {319, 399},  {319, 239}, {319, 479},
        {639, 399}, {639, 479}, {799, 599}, {1023, 767}, {799, 599}, {1023, 767},
    };
    for (int m = 0; m < 30; ++m) {
        SetVideoMode(int16_t(m));
        EXPECT_EQ(GetVideoMode(), m);
        EXPECT_EQ(GetMaxX(), sizes[m][0]) << "mode " << m;
        EXPECT_EQ(GetMaxY(), sizes[m][1]) << "mode " << m;
    }
}

TEST(Modes, ModeSetResetsTheDrawingStateAndMinusOneKeepsTheScreen) {
    SetVideoMode(18);
    MoveTo(5, 6);
    SetColor(9);
    SetBoxBorder(4, 4);
    SetTextJustify(1, 1);
    FillRect(0, 3, 0, 3);
    SetVideoMode(-1);
    EXPECT_EQ(GetVideoMode(), 18);
    EXPECT_EQ(GetPixel(2, 2), 9); // the screen stays
    EXPECT_EQ(GetCursorX(), 0);
    EXPECT_EQ(GetCursorY(), 0);
    EXPECT_EQ(GetColor(), 0);
    // The reset left colour 0, in which an outline could not be seen, so a colour has to be chosen
    // again.
    SetColor(1);
    // The outline's left edge is column 10. With a border of 1, column 11 is already inside and
    // blank; the earlier border of 4 would have covered it.
    DrawBoxOutline(10, 20, 10, 20);
    EXPECT_EQ(GetPixel(11, 15), 0); // border back to 1 x 1
    SetVideoMode(18);
    EXPECT_EQ(GetPixel(2, 2), 0); // a real mode set clears the screen
    SetVideoMode(31);             // no such mode: nothing changes
    EXPECT_EQ(GetVideoMode(), 18);
}

// ---- Palettes and the screen on view -----------------------------------------------------------

std::vector<int> Shown(int colour) {
    // ScreenPalette fills 256 entries of red, green and blue, 768 bytes whatever the mode, so the
    // buffer must have the full size even when one colour is wanted.
    uint8_t rgb[768];
    ScreenPalette(rgb);
    return {rgb[3 * colour], rgb[3 * colour + 1], rgb[3 * colour + 2]};
}

TEST(Palette, EgaRegistersHoldEgaColourNumbers) {
    SetVideoMode(16);
    // An EGA colour number has six bits: 1, 2 and 4 add 170 to blue, green and red, and 8, 16 and
    // 32 add 85 to the same three. So 20 = 16 + 4 gives red 170 and green 85, 56 = 32 + 16 + 8
    // gives 85 in each, and 36 = 32 + 4 gives red 255.
    EXPECT_EQ(Shown(6), (std::vector<int>{170, 85, 0})); // 20: brown
    EXPECT_EQ(Shown(8), (std::vector<int>{85, 85, 85})); // 56
    EXPECT_EQ(Shown(15), (std::vector<int>{255, 255, 255}));
    const uint32_t before = ScreenChangeCount();
    SetPaletteRegister(1, 36); // red 2/3 + red 1/3
    EXPECT_EQ(Shown(1), (std::vector<int>{255, 0, 0}));
    EXPECT_NE(ScreenChangeCount(), before);
    const uint8_t regs[16] = {63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
    SetPaletteRegisters(regs);
    EXPECT_EQ(Shown(0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(Shown(15), (std::vector<int>{0, 0, 255})); // 9: blue 2/3 + 1/3
}

TEST(Palette, DacsOfTheVgaModes) {
    SetVideoMode(19);
    EXPECT_EQ(Shown(4), (std::vector<int>{170, 0, 0}));
    EXPECT_EQ(Shown(31), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(Shown(32), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Shown(40), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(Shown(44), (std::vector<int>{255, 255, 0}));
    EXPECT_EQ(Shown(248), (std::vector<int>{0, 0, 0}));
    // DAC levels run from 0 to 63 and are stretched to 0 to 255. Multiplying by four alone would
    // turn 63 into 252 and 32 into 128, not the 255 and 130 expected here.
    SetDacRgb(200, 63, 32, 1);
    EXPECT_EQ(Shown(200), (std::vector<int>{255, 130, 4}));
    uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    SetDacs(254, 2, rgb);
    uint8_t back[9] = {};
    // Reading starts one entry before those written, so bytes 0 to 2 belong to entry 253, byte 3
    // is the red of 254 and byte 8 the blue of 255.
    GetDacs(253, 3, back);
    EXPECT_EQ(back[3], 1);
    EXPECT_EQ(back[8], 6);
    // Out of range entries are left alone.
    SetDacs(255, 2, rgb);
    GetDacs(255, 1, back);
    EXPECT_EQ(back[0], 1);
    // In mode 18 colour n shows DAC n.
    SetVideoMode(18);
    EXPECT_EQ(Shown(14), (std::vector<int>{255, 255, 85}));
    SetDacRgb(3, 0, 63, 0);
    EXPECT_EQ(Shown(3), (std::vector<int>{0, 255, 0}));
}

TEST(Palette, TwoColourAndCgaModes) {
    SetVideoMode(6);
    EXPECT_EQ(Shown(0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Shown(1), (std::vector<int>{255, 255, 255}));
    SetVideoMode(4);
    EXPECT_EQ(Shown(0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Shown(3), (std::vector<int>{255, 255, 255}));
    // Register 0 takes a colour number here too: 1 is blue at 170, and the background changes
    // without a new mode set.
    SetPaletteRegister(0, 1); // the background
    EXPECT_EQ(Shown(0), (std::vector<int>{0, 0, 170}));
}

TEST(Screen, TextModeShowsTheCharacterScreen) {
    SetVideoMode(3);
    // The 80 x 25 cells are drawn 8 x 16 pixels each, which makes 640 x 400, while GetMaxX and
    // MoveTo keep counting in cells.
    EXPECT_EQ(ScreenWidth(), 640);
    EXPECT_EQ(ScreenHeight(), 400);
    EXPECT_EQ(GetMaxX(), 79);
    SetColor(14);
    MoveTo(2, 1);
    DrawText("\xDB"); // full block in cell (2, 1)
    const uint8_t* p = ScreenPixels();
    // Cell (2, 1) starts at pixel column 16, row 16. The first sample is five rows down and three
    // columns in, at (19, 21); the second is the same spot in the next cell, (27, 21), which must
    // stay blank.
    EXPECT_EQ(p[(16 + 5) * 640 + 16 + 3], 14);
    EXPECT_EQ(p[(16 + 5) * 640 + 24 + 3], 0);
    EXPECT_EQ(Shown(14), (std::vector<int>{255, 255, 85}));
    SetVideoMode(18);
    EXPECT_EQ(ScreenWidth(), 640);
    EXPECT_EQ(ScreenHeight(), 480);
}

} // namespace
