// Drawing, effect and block commands, each a small screen script shot headless in mode 16
// (640 x 350, white on black unless a case says otherwise).
#include "testing/case_name.h"
#include "testing/headless_kestra.h"

#include <functional>

namespace {

// A script and the check of the picture it leaves. The check gets a shot that is already known to
// be loaded.
struct DrawCase {
    const char* name;
    std::string script;
    std::function<void(const Shot&)> check;
};

constexpr Rgb Black{0, 0, 0};

class DrawingTest : public HeadlessTest {
  protected:
    // Runs the script as the file SCREEN and takes the shot when the screen waits for input; the z
    // then ends that wait. A bad exit status is reported here, but the shot is returned all the
    // same.
    Shot Draw(const std::string& script) {
        Write("SCREEN", script);
        RunResult r = Kestra("SCREEN", "shot s\nkey z\n");
        EXPECT_EQ(r.status, 0) << r.err;
        return LoadShot("s");
    }
};

// A reference pixel of a colour drawn at the bottom right, to compare palette colours.
#define REF(colour) "O" #colour, "P639 349"

// Each case is independent, as every script starts in a new program run. Where the exact colour
// matters, REF draws a pixel of that colour at (639, 349) as the last step and the check compares
// with it, so no palette values need to be written down here.
const DrawCase Cases[] = {
    {"thick horizontal line is five lines at y 48 to 52", Script({"T4", "L10 50 200 50"}),
     [](const Shot& s) {
         // Width 4 puts 4 / 2 = 2 lines on either side of y = 50, which makes five with the middle
         // one.
         EXPECT_EQ(s.LitInColumn(100, 40, 60), 5);
         EXPECT_NE(s.At(100, 48), Black);
         EXPECT_NE(s.At(100, 52), Black);
     }},
    {"steep thick line is widened sideways", Script({"T3", "L100 10 110 200"}),
     [](const Shot& s) { EXPECT_EQ(s.LitInRow(105, 90, 120), 3); }},
    {"45 degree thick line is widened vertically", Script({"T3", "L100 100 150 150"}),
     [](const Shot& s) {
         // At the end point (150, 150) the pixels above and below are lit and the one to the right
         // is not. Widening sideways would have lit (151, 150).
         EXPECT_NE(s.At(150, 151), Black);
         EXPECT_NE(s.At(150, 149), Black);
         EXPECT_EQ(s.At(151, 150), Black);
     }},
    {"dashed line follows its pattern high bit first", Script({"d10 60 41 60 $F0F0"}),
     [](const Shot& s) {
         // $F0F0 is 1111000011110000 in binary, so x 10 to 13 are lit and 14 to 17 dark. The 32
         // pixels hold the pattern twice, with 8 lit each time.
         EXPECT_EQ(s.LitInRow(60, 10, 41), 16);
         EXPECT_NE(s.At(10, 60), Black);
         EXPECT_EQ(s.At(14, 60), Black);
     }},
    {"arc from 350 to 10 degrees runs through 0", Script({"B100 100 50 50 350 10"}),
     [](const Shot& s) {
         // 0 degrees is to the right of the centre at (150, 100). The left and top points must
         // stay dark, which tells the short way through 0 from the long way round.
         EXPECT_NE(s.At(150, 100), Black);
         EXPECT_EQ(s.At(50, 100), Black);
         EXPECT_EQ(s.At(100, 49), Black);
     }},
    {"arc from 0 to 90 ends at 88 degrees", Script({"B100 100 50 50 0 90"}),
     [](const Shot& s) {
         // At 88 degrees x is 100 + 50 * cos 88 = 101.7, drawn at 102. The ends of this case and
         // the next fit steps of 4 degrees: 88 is the last one not beyond 90, and 92 is met
         // exactly.
         EXPECT_NE(s.At(102, 49), Black);
         EXPECT_EQ(s.At(100, 49), Black);
     }},
    {"arc from 0 to 92 ends at 92 degrees", Script({"B100 100 50 50 0 92"}),
     [](const Shot& s) {
         EXPECT_NE(s.At(100, 49), Black);
         EXPECT_NE(s.At(98, 49), Black);
     }},
    {"thick circle grows outward", Script({"T3", "C100 100 20"}),
     [](const Shot& s) {
         // Width 3 gives the radii 20, 21 and 22, so nothing is drawn inside the given radius.
         EXPECT_EQ(s.At(119, 100), Black);
         EXPECT_NE(s.At(120, 100), Black);
         EXPECT_NE(s.At(122, 100), Black);
         EXPECT_EQ(s.At(123, 100), Black);
     }},
    {"line width 0 draws no circle", Script({"T0", "C100 100 20"}),
     [](const Shot& s) { EXPECT_EQ(s.LitInRow(100, 0, 639), 0); }},
    {"box outline takes the line width, RF fills", Script({"T2", "R 10 10 50 50", "RF60 10 80 20"}),
     [](const Shot& s) {
         // The box widens inward: its left edge at x = 10 takes columns 10 and 11, and 12 is
         // already inside.
         EXPECT_NE(s.At(11, 30), Black);
         EXPECT_EQ(s.At(12, 30), Black);
         EXPECT_NE(s.At(70, 15), Black);
     }},
    {"flood fill inside an outline", Script({"R 10 10 50 50", "O4", "F30 30", REF(4)}),
     [](const Shot& s) {
         // The fill must reach the colour of the reference pixel inside the white outline and must
         // not leak out to (60, 60).
         EXPECT_EQ(s.At(30, 30), s.At(639, 349));
         EXPECT_EQ(s.At(60, 60), Black);
     }},
    {"ellipse with thickness", Script({"T2", "E200 100 40 20"}),
     [](const Shot& s) {
         // As with the circle, the thickness goes outward: 200 + 40 = 240 is the first column and
         // 241 the second.
         EXPECT_NE(s.At(240, 100), Black);
         EXPECT_NE(s.At(241, 100), Black);
         EXPECT_EQ(s.At(242, 100), Black);
     }},
    {"n sets a palette register in mode 16", Script({"n1 63", "O1", "P5 5", "O15", "P6 5"}),
     [](const Shot& s) { EXPECT_EQ(s.At(5, 5), s.At(6, 5)); }},
    {"Z restores the palette of the mode set-up",
     Script({"n1 63", "Z", "O1", "P5 5", "O15", "P6 5"}),
     [](const Shot& s) {
         // After "n1 63" alone colour 1 looks the same as colour 15, so a difference here shows
         // that Z has undone it.
         EXPECT_NE(s.At(5, 5), s.At(6, 5));
         EXPECT_NE(s.At(5, 5), Black);
     }},
    {"colours in a two-colour mode: below 8 is 0, else 15",
     Script({"m6", "O3", "P5 5", "O9", "P6 5"}),
     [](const Shot& s) {
         // The height of 200 proves that m6 took effect. Colour 3 is then drawn as 0 and colour 9
         // as 15.
         EXPECT_EQ(s.height, 200);
         EXPECT_EQ(s.At(5, 5), Black);
         EXPECT_NE(s.At(6, 5), Black);
     }},
    {"x draws on page 1, out of view", Script({"x", "P5 5"}),
     [](const Shot& s) { EXPECT_EQ(s.At(5, 5), Black); }},
    {"x twice is back on page 0", Script({"x", "x", "P5 5"}),
     [](const Shot& s) { EXPECT_NE(s.At(5, 5), Black); }},
    {"we grows to the whole area", Script({"we0 0 0 100 20"}),
     [](const Shot& s) {
         // Both corners belong to the area, so (100, 20) is lit while the next column and the next
         // row stay dark.
         EXPECT_NE(s.At(0, 0), Black);
         EXPECT_NE(s.At(100, 20), Black);
         EXPECT_EQ(s.At(101, 10), Black);
         EXPECT_EQ(s.At(50, 21), Black);
     }},
    {"ww fills the screen left to right", Script({"ww0"}),
     [](const Shot& s) { EXPECT_EQ(s.LitInRow(349, 0, 639), 640); }},
    {"wc and wo meet in the middle", Script({"O2", "wc0", REF(2)}),
     [](const Shot& s) {
         // The outer edge and the centre are both tested, so a gap left where the strips meet
         // would show.
         EXPECT_EQ(s.At(320, 100), s.At(639, 349));
         EXPECT_EQ(s.At(0, 0), s.At(639, 349));
     }},
    {"ws fills the screen top to bottom", Script({"ws0"}),
     [](const Shot& s) { EXPECT_EQ(s.LitInColumn(300, 0, 349), 350); }},
    {"W does nothing in mode 16", Script({"P5 5", "W10"}),
     [](const Shot& s) { EXPECT_NE(s.At(5, 5), Black); }},
    {"W in mode 18 ends with an erased screen and the palette back",
     Script({"m18", "P5 5", "W0", "P7 5"}),
     [](const Shot& s) {
         // The pixel drawn before W must be gone. The one drawn after it can be seen only if the
         // palette is back from the fade.
         EXPECT_EQ(s.height, 480);
         EXPECT_EQ(s.At(5, 5), Black);
         EXPECT_NE(s.At(7, 5), Black);
     }},
    {"KC copies a block to its destination's lower-left corner",
     Script({"RF20 20 40 40", "KC20 20 40 40 100 140"}),
     [](const Shot& s) {
         // The block is 21 pixels each way. With its lower-left corner at (100, 140) it covers x
         // 100 to 120 and y 120 to 140, so row 141 stays dark.
         EXPECT_NE(s.At(30, 30), Black);
         EXPECT_NE(s.At(110, 130), Black);
         EXPECT_NE(s.At(100, 121), Black);
         EXPECT_EQ(s.At(110, 141), Black);
     }},
    {"KV paints the old place in the colour at (x1 + 1, y1 + 1)",
     Script({"RF20 20 40 40", "O2", "P21 21", "KV20 20 40 40 100 140", REF(2)}),
     [](const Shot& s) {
         // "P21 21" gives (x1 + 1, y1 + 1) colour 2, so the whole old place must turn to 2. (110,
         // 130) is the copy of (30, 30) and must still be white.
         EXPECT_EQ(s.At(30, 30), s.At(639, 349));
         EXPECT_EQ(s.At(40, 40), s.At(639, 349));
         EXPECT_NE(s.At(110, 130), Black);
         EXPECT_NE(s.At(110, 130), s.At(639, 349));
     }},
    {"KF mirrors a block in place", Script({"RF20 21 29 40", "KF20 20 40 40"}),
     [](const Shot& s) {
         // The lit columns 20 to 29 are mirrored within 20 to 40: x becomes 60 - x, which gives 31
         // to 40.
         EXPECT_EQ(s.At(22, 30), Black);
         EXPECT_NE(s.At(37, 30), Black);
     }},
    {"KA without path lines leaves the first place in its background colour",
     Script({"O4", "RF10 10 60 60", "O15", "RF22 22 40 40", "KA20 20 40 40 0", "", "P0 0", REF(4)}),
     [](const Shot& s) {
         // (30, 30) was inside the white box and must now have the colour 4 that surrounds it.
         EXPECT_EQ(s.At(30, 30), s.At(639, 349));
         EXPECT_NE(s.At(0, 0), Black); // the line after the empty one runs
     }},
    {"KA moves the sprite along its path",
     Script({"O4", "RF10 10 60 60", "RF90 90 140 140", "O15", "RF22 22 40 40", "KA20 20 40 40 0",
             "60 60", "100 100", "", REF(4)}),
     [](const Shot& s) {
         // The first place is filled with its background. With its upper-left corner at (100, 100)
         // the sprite ends on the second coloured box and shows white at (110, 110). At the step
         // before, it covered 60 to 80, which includes (75, 75).
         EXPECT_EQ(s.At(30, 30), s.At(639, 349));
         EXPECT_NE(s.At(110, 110), Black);
         EXPECT_NE(s.At(110, 110), s.At(639, 349));
         EXPECT_EQ(s.At(75, 75), Black); // the middle step's place got its background back
     }},
    {"KZ stretches a block", Script({"RF10 10 20 20", "KZ10 10 20 20 100 100 140 140"}),
     [](const Shot& s) {
         // The 10 pixel span becomes one of 40, and the far corner (140, 140) still belongs to the
         // result.
         EXPECT_NE(s.At(120, 120), Black);
         EXPECT_NE(s.At(140, 140), Black);
         EXPECT_EQ(s.At(141, 141), Black);
     }},
    {"KZ with a span beyond the grid or a destination span of 0 does nothing",
     Script({"RF10 10 20 20", "KZ10 10 300 20 100 100 140 140", "KZ10 10 20 20 200 100 200 140",
             "KZ10 10 20 20 300 100 340 100"}),
     [](const Shot& s) {
         // The first KZ has a source span of 290, the second a destination width of 0 and the
         // third a destination height of 0. Row 120 crosses the first two destinations and row 100
         // the third; both start at x = 90 to leave out the source block.
         EXPECT_EQ(s.LitInRow(120, 90, 639), 0);
         EXPECT_EQ(s.LitInRow(100, 90, 639), 0);
     }},
};

class DrawingCommand : public DrawingTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(DrawingCommand, DrawsItsPixels) {
    Shot shot = Draw(GetParam().script);
    // Pixels outside a shot read as a colour that is not Black, so without this stop some checks
    // could pass on a missing picture.
    ASSERT_TRUE(shot.Loaded());
    GetParam().check(shot);
}

INSTANTIATE_TEST_SUITE_P(Commands, DrawingCommand, testing::ValuesIn(Cases), NameOfCase());

// Fades, wipes and the sprite path are paced by their waits alone, on the virtual clock:
// two tones around the command show how long it took.
struct EffectCase {
    // The lines under test and the milliseconds they should wait in total. The first tone's own
    // length is not counted in waited.
    const char* name;
    std::vector<const char*> lines;
    long waited;
};

class Effect : public DrawingTest, public testing::WithParamInterface<EffectCase> {};

TEST_P(Effect, IsTimedByItsWaits) {
    // Each tone command is followed by an empty line. The tones of 100 and 200 are the marks that
    // Between looks for in the sound log.
    std::string script = Script({"S100 1", ""});
    for (const char* line : GetParam().lines)
        script += std::string(line) + "\r\n";
    script += Script({"S200 1", ""});
    Write("SCREEN", script);
    RunResult r = Kestra("SCREEN", "key z\n");
    // The 1 is the length of the first tone, which passes before the command under test starts.
    EXPECT_EQ(Between(r.soundLog, 100, 200), 1 + GetParam().waited) << r.soundLog;
}

// Waits are the number of steps times the given delay: 640 / 4 = 160 strips for ww, half as many
// for the pairs of wc and wo, 350 rows for ws. For we, 1 + 2 + 3 + 4 = 10 is half the height of
// 20, so four steps are enough. KA waits 7 at each of its two places, 14 in all.
INSTANTIATE_TEST_SUITE_P(
    Waits, Effect,
    testing::Values(EffectCase{"no fade in mode 16", {"m16", "W10"}, 0},
                    EffectCase{"fade in 64 steps in mode 18", {"m18", "W10"}, 64 * 10},
                    EffectCase{"fade in 64 steps in mode 19", {"m19", "W10"}, 64 * 10},
                    EffectCase{"ww in 640 / 4 strips", {"ww1"}, 160},
                    EffectCase{"wc in pairs of strips up to the centre", {"wc1"}, 80},
                    EffectCase{"wo in pairs of strips from the centre", {"wo1"}, 80},
                    EffectCase{"ws one row at a time", {"ws1"}, 350},
                    EffectCase{"we in steps of 1 2 3 and 4", {"we1 0 0 100 20"}, 4},
                    EffectCase{"KA along its path", {"KA0 0 10 10 7", "5 5", "9 9", ""}, 14}),
    NameOfCase());

} // namespace
