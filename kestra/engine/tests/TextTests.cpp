// Text lines and blocks in the ROM font, pictures and video modes.
#include "testing/case_name.h"
#include "testing/headless_kestra.h"

namespace {

constexpr Rgb Black{0, 0, 0};

class TextTest : public HeadlessTest {
  protected:
    Shot Shoot(const std::string& script, const std::string& options = "") {
        Write("SCREEN", script);
        RunResult r = Kestra("SCREEN", "shot s\nkey z\n", options);
        EXPECT_EQ(r.status, 0) << r.err;
        return LoadShot("s");
    }
    static int LitIn(const Shot& s, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; y++)
            n += s.LitInRow(y, x1, x2);
        return n;
    }
};

TEST_F(TextTest, LinesAreCentredOrLeftAligned) {
    // "ti": centred on (100, 50); "tl": left edge at x 300.
    Shot s = Shoot(Script({"ti100 50 DEFAULT", "HHHH", "tl300 50 DEFAULT", "HHHH"}));
    ASSERT_TRUE(s.Loaded());
    EXPECT_GT(LitIn(s, 84, 40, 99, 60), 0);
    EXPECT_GT(LitIn(s, 100, 40, 115, 60), 0);
    EXPECT_EQ(LitIn(s, 0, 0, 82, 349), 0);
    EXPECT_EQ(LitIn(s, 280, 40, 299, 60), 0);
    EXPECT_GT(LitIn(s, 300, 40, 331, 60), 0);
    EXPECT_EQ(LitIn(s, 0, 0, 639, 38), 0); // vertically centred on y 50
}

TEST_F(TextTest, FontThatCannotBeLoadedFallsBackToTheRomFont) {
    Shot rom = Shoot(Script({"ti100 50 DEFAULT", "Hello"}));
    Write("BROKEN.KFN", "\x02\x02 too short");
    Shot missing = Shoot(Script({"ti100 50 NOFONT", "Hello"}));
    Shot broken = Shoot(Script({"ti100 50 BROKEN", "Hello"}));
    ASSERT_TRUE(rom.Loaded() && missing.Loaded() && broken.Loaded());
    EXPECT_GT(LitIn(rom, 0, 0, 639, 349), 0);
    EXPECT_EQ(rom.rgb, missing.rgb);
    EXPECT_EQ(rom.rgb, broken.rgb);
}

TEST_F(TextTest, BlockEndsAtTildeOrTakesTheRestOfTheFile) {
    // Mode 16: ROM lines are 15 pixels apart, the block's top at y 20.
    Shot s = Shoot(Script({"te10 20 DEFAULT", "HH", "HH", "~", "P5 5"}));
    ASSERT_TRUE(s.Loaded());
    EXPECT_GT(LitIn(s, 10, 20, 26, 34), 0);
    EXPECT_GT(LitIn(s, 10, 35, 26, 49), 0);
    EXPECT_EQ(LitIn(s, 10, 50, 60, 80), 0); // "~" is not drawn
    EXPECT_NE(s.At(5, 5), Black);           // and the line after it runs

    s = Shoot(Script({"te10 20 DEFAULT", "HH", "P5 5"}));
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.At(5, 5), Black); // drawn as text of the block instead
    EXPECT_GT(LitIn(s, 10, 35, 40, 49), 0);
}

TEST_F(TextTest, OtherSubLettersAndAMissingLiveTextFileDrawNothing) {
    Shot s = Shoot(
        Script({"tx100 50 DEFAULT", "HHHH", "tv10 10 200 100 DEFAULT", "3 NOTES.TXT", "P5 5"}));
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(LitIn(s, 0, 0, 639, 349), 1); // only the point: "HHHH" was a comment line
}

// A 16-colour PCX picture of 8 x 2 pixels, all colour 15, with the EGA palette.
std::string WhitePcx() {
    std::string h(128, '\0');
    h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 1; // PCX, version 5, RLE, 1 bit per plane
    h[8] = 7, h[10] = 1;                     // xmax 7, ymax 1
    const uint8_t ega[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int i = 0; i < 16; i++)
        for (int c = 0; c < 3; c++)
            h[16 + 3 * i + c] = char(ega[i][c]);
    h[65] = 4, h[66] = 2, h[68] = 1; // 4 planes, 2 bytes a line, colour palette
    // Each line of each plane: 0xFF, then a padding byte 0, both written as runs of one.
    std::string fixed;
    for (int i = 0; i < 8; i++)
        fixed += std::string("\xC1\xFF\xC1\x00", 4);
    return h + fixed;
}

struct PictureLineCase {
    const char* name;
    const char* line;
    int x, y; // upper-left corner, or -1 when nothing is shown
};

class PictureLine : public TextTest, public testing::WithParamInterface<PictureLineCase> {};

TEST_P(PictureLine, ShowsThePictureAtItsPlace) {
    const PictureLineCase& c = GetParam();
    Write("PIC.PCX", WhitePcx());
    Shot s = Shoot(Script({c.line}));
    ASSERT_TRUE(s.Loaded());
    if (c.x < 0) {
        EXPECT_EQ(LitIn(s, 0, 0, 639, 349), 0);
        return;
    }
    EXPECT_NE(s.At(c.x, c.y), Black);
    EXPECT_NE(s.At(c.x + 7, c.y + 1), Black);
    EXPECT_EQ(LitIn(s, 0, 0, 639, 349), 16);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PictureLine,
    testing::Values(PictureLineCase{"at a position", "HYPIC.PCX 100 50", 100, 50},
                    PictureLineCase{"the name is upper-cased and the palette kept",
                                    "HypIC.PCX 100 50", 100, 50},
                    PictureLineCase{"at the top left", "H PIC.PCX", 0, 0},
                    PictureLineCase{"an unknown sub-letter shows nothing", "HZPIC.PCX", -1, -1},
                    PictureLineCase{"a missing picture shows nothing", "HYMISSING.PCX", -1, -1}),
    NameOfCase());

// A picture as a screen: shown at (0, 0), the numbers after its name ignored.
TEST_F(TextTest, PictureAsAScreenIsShownAtTheTopLeft) {
    Write("PIC.PCX", WhitePcx());
    RunResult r = Kestra("'PIC.PCX 10 20'", "shot s\nkey z\n");
    EXPECT_EQ(r.status, 0);
    Shot s = LoadShot("s");
    ASSERT_TRUE(s.Loaded());
    EXPECT_NE(s.At(0, 0), Black);
    EXPECT_EQ(s.At(10, 20), Black);
}

struct ModeLineCase {
    const char* name;
    const char* line;
    const char* adapter;
    int width, height;
};

class VideoModeLine : public TextTest, public testing::WithParamInterface<ModeLineCase> {};

TEST_P(VideoModeLine, SetsTheModeTheAdapterAllows) {
    const ModeLineCase& c = GetParam();
    Shot s = Shoot(Script({c.line, "P5 5"}), std::string("--adapter ") + c.adapter);
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_NE(s.At(5, 5), Black);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, VideoModeLine,
    testing::Values(ModeLineCase{"video code 6 is mode 18", "mo  6", "svga", 640, 480},
                    ModeLineCase{"m19", "m19", "svga", 320, 200},
                    ModeLineCase{"m18 on EGA is replaced by 16", "m18", "ega", 640, 350},
                    ModeLineCase{"m25 on VGA is refused and the mode stays", "m25", "vga", 640,
                                 350}),
    NameOfCase());

struct NoticeCase {
    const char* name;
    long waited;
};

class TranslationNotice : public TextTest, public testing::WithParamInterface<NoticeCase> {};

TEST_P(TranslationNotice, StaysTwoSeconds) {
    Write("SCREEN", Script({"S100 1", "", GetParam().name, "S200 1", ""}));
    RunResult r = Kestra("SCREEN", "key z\n", "--adapter ega");
    EXPECT_EQ(Between(r.soundLog, 100, 200), 1 + GetParam().waited) << r.soundLog;
}

INSTANTIATE_TEST_SUITE_P(Lines, TranslationNotice,
                         testing::Values(NoticeCase{"m18", 2000}, NoticeCase{"m16", 0}),
                         NameOfCase());

} // namespace
