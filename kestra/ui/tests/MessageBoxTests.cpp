/*
 * Drives the notice, confirm and input boxes and the status line on a headless screen and checks
 * geometry, key handling and the pixels left behind. Lines are queued in shared globals first;
 * opening a box measures them, saves the area beneath and draws, and closing puts the area back
 * and empties the queue, so the lines must be added again before the next box. Answers come back
 * through globals such as LastKey, ArgText, SelectPressed and CancelPressed. The bodies run in a
 * forked child, so a global changed in one does not reach the next. Keys and clicks are scripted
 * up front and consumed in order.
 */
#include <gtest/gtest.h>

#include "HeadlessCase.h"
#include "graphics/Kit.h"
#include "testing/case_name.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/Video.h"

namespace {

const std::vector<std::string> NoMouse = {"--no-mouse"};

// One screen set-up for the parameterised suites: the adapter goes to the host's --adapter option,
// and colours tells PaintPattern how many colours the mode has.
struct ModeCase {
    const char* name;
    const char* adapter;
    int16_t mode;
    int colours;
};

// The empty middle line still takes up a row because a filled one follows it. Call this before
// each box, since closing the previous one emptied the queue.
void ThreeLines() {
    ClearMessageLines();
    AddMessageLine("First line of the box");
    AddMessageLine("");
    AddMessageLine("Third");
}

class EveryDialogue : public testing::TestWithParam<ModeCase> {};

TEST_P(EveryDialogue, LeavesTheScreenAsItFoundIt) {
    const ModeCase m = GetParam();
    // Notice: any key; confirm: y; input: a b Enter; status line twice. An accepted box
    // leaves SelectPressed set, so the next flush polls once more: the wait keeps "a" from
    // being taken by it.
    RunHeadless({"--no-mouse", "--adapter", m.adapter},
                "key q\nkey y\nwait 5\nkey a\nkey b\nkey Enter\n", [m] {
                    StartInMode(m.mode);
                    // A plain background could hide a band put back in the wrong place or a colour
                    // lost on the way; the pattern makes either show up in the comparison.
                    PaintPattern(m.colours);
                    const auto before = Snapshot();
                    ThreeLines();
                    NoticeBox(-1, -1, true);
                    EXPECT_EQ(Snapshot(), before) << "notice";
                    ThreeLines();
                    ConfirmBox(-1, -1, false);
                    EXPECT_TRUE(SelectPressed);
                    EXPECT_EQ(Snapshot(), before) << "confirm";
                    ThreeLines();
                    InputBox(10, 20, false);
                    EXPECT_EQ(ArgText, "ab");
                    EXPECT_EQ(Snapshot(), before) << "input";
                    ShowStatusLine("A first hint");
                    // Shown while the first hint is still up. The single ClearStatusLine below
                    // must bring back the pattern, so the second call must not save the first
                    // hint's band as the background.
                    ShowStatusLine("A second, longer hint on the line");
                    ClearStatusLine();
                    EXPECT_EQ(Snapshot(), before) << "status line";
                    // A box at the bottom-right corner reaches past the screen.
                    ThreeLines();
                    // The longest line is 22 characters, 176 pixels at 8 each, so the box runs
                    // well past the 40 columns left and its save area has to cope with the edge.
                    OpenMessageBox(GetMaxX() - 40, GetMaxY() - 20, false);
                    CloseMessageBox();
                    EXPECT_EQ(Snapshot(), before) << "corner box";
                });
}

// A 16-colour, a 256-colour and a two-colour mode.
INSTANTIATE_TEST_SUITE_P(Modes, EveryDialogue,
                         testing::Values(ModeCase{"ega mode 16", "ega", 16, 16},
                                         ModeCase{"vga mode 19", "vga", 19, 256},
                                         ModeCase{"ega mode 6", "ega", 6, 2}),
                         NameOfCase());

TEST(MessageBox, GeometryAtTheTopLeftCorner) {
    RunHeadless(NoMouse, "", [] {
        StartInMode(16);
        // Colour 4 differs from the shadow's 0, which lets the pixel checks below tell shadow from
        // untouched background.
        SetColor(4);
        FillRect(0, GetMaxX(), 0, GetMaxY());
        ClearMessageLines();
        AddMessageLine("abcd");
        AddMessageLine("ab");
        OpenMessageBox(0, 0, false);
        EXPECT_EQ(MessageLineCount, 2);
        EXPECT_EQ(BoxTextWidth, 32);
        EXPECT_EQ(BoxLeft, 0);
        EXPECT_EQ(BoxTop, 0);
        // Text width plus 8 pixels of margin on either side: 32 + 16 = 48 columns, 0 to 47.
        EXPECT_EQ(BoxRight, 47);
        EXPECT_EQ(BoxBottom, 45); // 15-pixel lines, two lines and one more
        EXPECT_EQ(BoxSaveX, 0);
        // The bottom row of the saved area, not its top: 45 plus the 8 rows of shadow. Rows 0 to
        // 53 make the height of 54.
        EXPECT_EQ(BoxSaveY, 53);
        EXPECT_EQ(BoxSaveHeight, 54);
        // Kept in bytes per image row of the current mode, unlike the height, which counts rows.
        // The shadow ends at column 47 + 8 = 55, so 59 pixels cover it.
        EXPECT_EQ(BoxSaveWidth, PixelsToImageBytes(59));
        // Fill, frame 3 pixels inside, shadow 8 pixels right and down.
        EXPECT_EQ(GetPixel(0, 0), BarColour);
        EXPECT_EQ(GetPixel(3, 3), BarTextColour);
        EXPECT_EQ(GetPixel(44, 20), BarTextColour);
        EXPECT_EQ(GetPixel(4, 4), BarColour);
        EXPECT_EQ(GetPixel(BoxRight + 8, BoxBottom + 8), 0);
        // The shadow is offset, so beside the box it begins only at row 8, and below the box only
        // at column 8.
        EXPECT_EQ(GetPixel(BoxRight + 1, 7), 4);
        EXPECT_EQ(GetPixel(BoxRight + 1, 8), 0);
        EXPECT_EQ(GetPixel(BoxRight + 9, 20), 4);
        EXPECT_EQ(GetPixel(7, BoxBottom + 1), 4);
        EXPECT_EQ(GetPixel(8, BoxBottom + 1), 0);
        EXPECT_EQ(BoxLineY, 15 + 6); // the second line's top
        CloseMessageBox();
        EXPECT_EQ(MessageLineCount, 0);
        EXPECT_EQ(GetPixel(3, 3), 4);
    });
}

TEST(MessageBox, CentringEmptyBoxesAndEmptyLines) {
    RunHeadless(NoMouse, "", [] {
        StartInMode(16); // 640 x 350: centre (319, 174)
        ClearMessageLines();
        OpenMessageBox(-1, -1, true);
        EXPECT_EQ(MessageLineCount, 0);
        // With no lines the text width is 0 and only the two margins remain, 16 columns; the
        // height is that of one text line.
        EXPECT_EQ(BoxLeft, 319 - 8);
        EXPECT_EQ(BoxTop, 174 - 8);
        EXPECT_EQ(BoxRight, BoxLeft + 15);
        EXPECT_EQ(BoxBottom, BoxTop + LineHeight);
        CloseMessageBox();

        // Empty lines after the last filled one do not count; one between does.
        ClearMessageLines();
        AddMessageLine("abc");
        AddMessageLine("");
        AddMessageLine("abcdefg");
        AddMessageLine("");
        AddMessageLine("");
        OpenMessageBox(-1, -1, true);
        EXPECT_EQ(MessageLineCount, 3);
        EXPECT_EQ(BoxTextWidth, 56);
        EXPECT_EQ(BoxLeft, 319 - 28 - 8);
        // Half the text height is rounded down: 45 / 2 = 22, so the top is 174 - 22 - 8 = 144 and
        // the bottom 144 + 15 * 4 = 204.
        EXPECT_EQ(BoxTop, 174 - (15 * 3) / 2 - 8);
        EXPECT_EQ(BoxBottom, BoxTop + 60);
        // The middle of the text, 28 + 283 + 8 = 319, because box lines are drawn centred on this
        // column.
        EXPECT_EQ(BoxTextX, 28 + BoxLeft + 8);
        CloseMessageBox();

        // A 21st line is dropped; texts are cut to 81 characters.
        ClearMessageLines();
        for (int i = 0; i < 21; i++)
            AddMessageLine(std::string(i == 0 ? 90 : 1, 'x'));
        EXPECT_EQ(MessageLineCount, 20);
        // Lines are numbered from 1, so this is the first one added, the 90-character text.
        EXPECT_EQ(MessageLines[1].Length(), 81);
        ClearMessageLines();
    });
}

class BoxCharacters : public testing::TestWithParam<ModeCase> {};

// Nine pixels wide in mode 11, eight elsewhere.
TEST_P(BoxCharacters, HaveTheWidthOfTheModesRomText) {
    const ModeCase m = GetParam();
    RunHeadless({"--no-mouse", "--adapter", m.adapter}, "", [m] {
        InitUserInterface();
        SetupVideoMode(m.mode);
        // Stops the body before any box is drawn if another mode was put in place, as the widths
        // below depend on the mode.
        ASSERT_EQ(VideoMode, m.mode);
        PaintPattern(m.colours);
        const auto before = Snapshot();
        // At nine pixels a character the widths 9 to 81 pass through every remainder of 8; at
        // eight pixels they stay multiples of 8.
        for (int n = 1; n <= 9; n++) { // every rounding of the saved width
            ClearMessageLines();
            AddMessageLine(std::string(n, 'W'));
            OpenMessageBox(0, 0, false);
            EXPECT_EQ(BoxTextWidth, n * (m.mode == 11 ? 9 : 8));
            CloseMessageBox();
            EXPECT_EQ(Snapshot(), before) << n << " characters";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, BoxCharacters,
                         testing::Values(ModeCase{"hercules mode 11", "hercules", 11, 2},
                                         ModeCase{"cga mode 6", "cga", 6, 2}),
                         NameOfCase());

TEST(InputBox, EntryRules) {
    // Up appends H (code 72); Backspace deletes; the room is bounded by the longest line.
    RunHeadless(NoMouse,
                "key a\nkey Up\nkey Backspace\nkey b\nkey Tab\nkey c\nkey d\nkey e\nkey f\n"
                "key Enter\n",
                [] {
                    StartInMode(16);
                    ClearMessageLines();
                    AddMessageLine("Name?"); // five characters of room
                    // The entry goes a, aH, a, ab, then Tab adds nothing, then abc, abcd, abcde; f
                    // finds the five characters of room used up.
                    InputBox(-1, -1, true);
                    EXPECT_EQ(LastKey, 13);
                    EXPECT_EQ(ArgText, "abcde");
                    EXPECT_EQ(MessageLineCount, 0);
                });
    RunHeadless(NoMouse, "key Up\nkey x\nkey Esc\n", [] {
        StartInMode(16);
        ClearMessageLines();
        AddMessageLine("Which?");
        InputBox(-1, -1, false);
        EXPECT_EQ(LastKey, 27);
        EXPECT_EQ(ArgText, "Hx"); // kept when abandoned too
    });
}

TEST(InputBox, WithoutAFreeLineTypesOverTheLast) {
    RunHeadless(NoMouse, "key z\nkey Enter\n", [] {
        StartInMode(18);
        PaintPattern(16);
        const auto before = Snapshot();
        ClearMessageLines();
        // Twenty lines fill the queue, so no row is left for the entry.
        for (int i = 0; i < 20; i++)
            AddMessageLine("line");
        InputBox(-1, -1, true);
        EXPECT_EQ(ArgText, "z");
        EXPECT_EQ(Snapshot(), before);
    });
}

struct AnswerCase {
    const char* name;
    const char* input;
    bool accepted;
};

class ConfirmBoxAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(ConfirmBoxAnswer, AcceptsOrAbandons) {
    const AnswerCase c = GetParam();
    // The empty option list leaves the mouse enabled, which the click cases need.
    RunHeadless({}, c.input, [c] {
        StartInMode(16);
        ClearMessageLines();
        AddMessageLine("Quit? (y/n)");
        ConfirmBox(-1, -1, true);
        // Both flags are checked, so an answer that set one without clearing the other would fail.
        EXPECT_EQ(SelectPressed, c.accepted);
        EXPECT_EQ(CancelPressed, !c.accepted);
        // The answer is also the key: Y for every accept, N for every abandon.
        EXPECT_EQ(LastKey, c.accepted ? 'Y' : 'N');
        EXPECT_FALSE(StatusLineSaved);
    });
}

// Keys that are no answer are passed over and the box goes on waiting, so every script ends in an
// accept or an abandon.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmBoxAnswer,
    testing::Values(AnswerCase{"lower case y", "key y\n", true},
                    AnswerCase{"upper case Y", "key Y\n", true},
                    AnswerCase{"Enter", "key Enter\n", true}, AnswerCase{"n", "key n\n", false},
                    AnswerCase{"Esc", "key Esc\n", false},
                    AnswerCase{"other keys then N", "key x\nkey F1\nkey N\n", false},
                    AnswerCase{"other letter then y", "key q\nkey y\n", true},
                    AnswerCase{"left click", "click 1 1 left\n", true},
                    AnswerCase{"right click", "click 1 1 right\n", false}),
    NameOfCase());

TEST(StatusLine, OffDrawsNothingAndDropForgetsTheBand) {
    RunHeadless(NoMouse, "", [] {
        StartInMode(16);
        PaintPattern(16);
        const auto before = Snapshot();
        StatusLineOn = false;
        ShowStatusLine("hidden");
        EXPECT_FALSE(StatusLineSaved);
        EXPECT_EQ(Snapshot(), before);
        StatusLineOn = true;
        ShowStatusLine("shown");
        EXPECT_TRUE(StatusLineSaved);
        EXPECT_EQ(GetPixel(0, 0), BarColour);
        // The band covers rows 0 to LineHeight inclusive, one more than the line height.
        EXPECT_EQ(GetPixel(GetMaxX(), LineHeight), BarColour);
        // Snapshot is row by row, so column 0 of a row sits at row * 640 in this 640-pixel-wide
        // mode.
        EXPECT_EQ(GetPixel(0, LineHeight + 1), before[(LineHeight + 1) * 640]);
        DropStatusLine();
        EXPECT_FALSE(StatusLineSaved);
        ClearStatusLine(); // nothing to put back
        // Dropping forgets the saved band without redrawing, so the bar stays on the screen and
        // the clear has no effect.
        EXPECT_EQ(GetPixel(0, 0), BarColour);
    });
}

TEST(DrawState, SavedAndRestoredByTheBox) {
    RunHeadless(NoMouse, "", [] {
        StartInMode(16);
        SetJustify(1, -1);
        SetColor(9);
        PointerX = 33;
        PointerY = 44;
        AddMessageLine("x");
        OpenMessageBox(-1, -1, true);
        EXPECT_EQ(JustifyH, 0);
        EXPECT_EQ(JustifyV, 1);
        // Changed while the box is open, so the 33 expected below can only come from the state
        // saved at opening.
        PointerX = 1;
        CloseMessageBox();
        EXPECT_EQ(JustifyH, 1);
        EXPECT_EQ(JustifyV, -1);
        EXPECT_EQ(GetColor(), 9);
        EXPECT_EQ(PointerX, 33);
        EXPECT_EQ(PointerY, 44);
        // The test never moves the drawing cursor itself; closing the box places it at the
        // restored pointer position.
        EXPECT_EQ(GetCursorX(), 33);
        EXPECT_EQ(GetCursorY(), 44);
        EXPECT_FALSE(PointerShown);
    });
}

} // namespace
