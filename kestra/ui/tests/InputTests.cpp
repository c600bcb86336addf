/*
 * Checks how scripted keys and mouse events end up in the shared input variables and how the
 * pointer follows them. A case writes its events as lines of text and then polls in step with
 * them, so the number and order of polls in a body must match its script. After a poll it compares
 * the key, its kind, the button flags and the pointer position. The keyboard-pointer cases compare
 * screen pixels instead, to show that whatever the pointer covered comes back.
 */
#include <gtest/gtest.h>

#include "HeadlessCase.h"
#include "graphics/Kit.h"
#include "host/Bios.h"
#include "testing/case_name.h"
#include "ui/Input.h"
#include "ui/SharedState.h"
#include "ui/Video.h"

namespace {

const std::vector<std::string> NoMouse = {"--no-mouse"};
const std::vector<std::string> WithMouse = {};

// The state after a poll that found nothing: 255 stands for no key. The flags are checked too, so
// one left over from the poll before fails here.
void ExpectNothingRead() {
    EXPECT_EQ(LastKey, 255);
    EXPECT_EQ(LastKeyKind, 0);
    EXPECT_FALSE(SelectPressed);
    EXPECT_FALSE(CancelPressed);
    EXPECT_FALSE(MiddlePressed);
}

struct PointerCase {
    const char* name;
    std::vector<std::string> options;
};

class NothingWaiting : public testing::TestWithParam<PointerCase> {};

TEST_P(NothingWaiting, PollReportsNothingAndKeepsThePointer) {
    RunHeadless(GetParam().options, "", [] {
        StartInMode(16);
        PlacePointer();
        // Read after PlacePointer, so that a position changed by placing it is not blamed on the
        // polls.
        const int16_t x = PointerX, y = PointerY;
        PollInput(true);
        ExpectNothingRead();
        PollInput(false);
        ExpectNothingRead();
        EXPECT_EQ(PointerX, x);
        EXPECT_EQ(PointerY, y);
    });
}

INSTANTIATE_TEST_SUITE_P(Pointers, NothingWaiting,
                         testing::Values(PointerCase{"keyboard pointer", NoMouse},
                                         PointerCase{"mouse", WithMouse}),
                         NameOfCase());

// The kind is needed to tell keys apart: F1 arrives as 59 with kind 2, while 59 with kind 1 would
// be the semicolon.
TEST(PollInput, KeysAreReportedByKind) {
    RunHeadless(NoMouse, "key a\nkey F1\nkey Enter\nkey Enter\nkey Esc\n", [] {
        StartInMode(16);
        PollInput(true);
        EXPECT_EQ(LastKey, 'a');
        EXPECT_EQ(LastKeyKind, 1);
        PollInput(true);
        EXPECT_EQ(LastKey, 59);
        EXPECT_EQ(LastKeyKind, 2);
        PollInput(false); // Enter without key reporting is only a character
        EXPECT_EQ(LastKey, 13);
        EXPECT_FALSE(SelectPressed);
        PollInput(true);
        EXPECT_TRUE(SelectPressed);
        PollInput(true);
        EXPECT_TRUE(CancelPressed);
        EXPECT_EQ(LastKey, 27);
    });
}

// One key of each direction from the middle of the screen.
struct Move {
    const char* key;
    int dx, dy;
};

// Builds the script from the table, one key line per row, and spends one poll on each. The
// expected position is the start (100, 100) plus the row's dx and dy.
void CheckMoves(int16_t mode, const std::vector<Move>& moves) {
    std::string input;
    for (const auto& m : moves)
        input += std::string("key ") + m.key + "\n";
    RunHeadless(NoMouse, input, [mode, moves] {
        StartInMode(mode);
        for (const auto& m : moves) {
            // Set back before every key, so that the rows do not add up and a wrong step shows
            // only in its own row.
            PointerX = 100;
            PointerY = 100;
            PollInput(true);
            EXPECT_EQ(PointerX, 100 + m.dx) << "mode " << mode << " key " << m.key;
            EXPECT_EQ(PointerY, 100 + m.dy) << "mode " << mode << " key " << m.key;
        }
    });
}

TEST(PollInput, ExtendedKeysMoveThePointer) {
    CheckMoves(18, {{"Up", 0, -1},
                    {"Down", 0, 1},
                    {"Left", -1, 0},
                    {"Right", 1, 0},
                    {"Home", -1, -1},
                    {"PgUp", 1, -1},
                    {"End", -1, 1},
                    {"PgDn", 1, 1},
                    {"F1", 0, 0}});
    // Steps to the right are two pixels from mode 24 on; to the left still one.
    CheckMoves(
        25, {{"Right", 2, 0}, {"Left", -1, 0}, {"PgUp", 2, -1}, {"PgDn", 2, 1}, {"Home", -1, -1}});
}

TEST(PollInput, DigitsMoveThePointerInGraphicsModesOnly) {
    // The digits act as on a numeric keypad, in steps of 12 columns and 8 rows: "7" leads from
    // (100, 100) to (88, 92). "5" and "0" have no direction and must leave the pointer alone.
    CheckMoves(18, {{"1", -12, 8},
                    {"2", 0, 8},
                    {"3", 12, 8},
                    {"4", -12, 0},
                    {"5", 0, 0},
                    {"6", 12, 0},
                    {"7", -12, -8},
                    {"8", 0, -8},
                    {"9", 12, -8},
                    {"0", 0, 0}});
    RunHeadless(NoMouse, "key 4\n", [] {
        InitUserInterface();
        // VideoMode is 3 before any change, so going through mode 16 makes the text mode a real
        // switch back from graphics.
        SetupVideoMode(16);
        SetupVideoMode(3);
        ASSERT_EQ(VideoMode, 3);
        PointerX = 40;
        PointerY = 12;
        PollInput(true);
        EXPECT_EQ(LastKey, '4'); // a prompt still receives the digit
        EXPECT_EQ(PointerX, 40);
        EXPECT_EQ(PointerY, 12);
    });
}

TEST(PollInput, ThePointerStopsAtTheEdgesWithoutRedrawing) {
    RunHeadless(NoMouse, "key Up\nkey Right\nkey Left\n", [] {
        StartInMode(16);
        // In the top right corner Up and Right are both blocked, and only the third key, Left, can
        // move the pointer.
        PointerX = GetMaxX();
        PointerY = 0;
        ShowPointer();
        ASSERT_TRUE(SoftPointerDrawn);
        // A mark over the pointer: a redraw would paint it over again.
        SetColor(4);
        DrawPoint(GetMaxX(), 1);
        PollInput(true);
        PollInput(true);
        EXPECT_EQ(PointerX, GetMaxX());
        EXPECT_EQ(PointerY, 0);
        EXPECT_EQ(GetPixel(GetMaxX(), 1), 4);
        PollInput(true); // a real move redraws
        EXPECT_EQ(PointerX, GetMaxX() - 1);
        // The pointer now starts one column further left, so its column 1 lies on the marked
        // pixel; row 1 of the shape is BWB, which makes that pixel white.
        EXPECT_EQ(GetPixel(GetMaxX(), 1), 15);
    });
}

TEST(PollInput, MouseButtonsAloneAndTogether) {
    // A click line lasts for one poll, whereas press holds the button until release. That is why
    // the clicks are followed by an empty poll and the held buttons are not.
    RunHeadless(WithMouse,
                "click 10 20 left\nclick 30 40 right\nclick 50 60 middle\n"
                "press left\npress right\nrelease\n",
                [] {
                    StartInMode(16);
                    ASSERT_GT(MouseButtons, 0);
                    PollInput(true);
                    EXPECT_TRUE(SelectPressed);
                    EXPECT_EQ(LastKey, 13);
                    EXPECT_EQ(LastKeyKind, 0);
                    EXPECT_EQ(PointerX, 10);
                    EXPECT_EQ(PointerY, 20);
                    PollInput(true); // a click is down for one poll only
                    ExpectNothingRead();
                    PollInput(false);
                    EXPECT_TRUE(CancelPressed);
                    EXPECT_EQ(LastKey, 255); // clicks are keys only with key reporting
                    PollInput(true);
                    ExpectNothingRead();
                    PollInput(true);
                    EXPECT_TRUE(MiddlePressed);
                    EXPECT_EQ(LastKey, 255);
                    PollInput(true);
                    ExpectNothingRead();
                    PollInput(true); // left held
                    EXPECT_TRUE(SelectPressed);
                    PollInput(true); // left and right held: nothing
                    ExpectNothingRead();
                    // This poll takes the release, so no button is down any more.
                    PollInput(true);
                    ExpectNothingRead();
                });
}

TEST(PollInput, KeysMoveTheMousePointerAlong) {
    RunHeadless(WithMouse, "key Right\nkey 2\n", [] {
        StartInMode(16);
        PointerX = 100;
        PointerY = 100;
        // Hands the start position to the mouse as well; otherwise a poll that reads the mouse
        // could replace (100, 100) with the mouse's own place.
        PlacePointer();
        PollInput(true);
        EXPECT_EQ(PointerX, 101);
        PollInput(true);
        EXPECT_EQ(PointerY, 108);
        // The script has run out of keys, so the position can now come only from the mouse.
        PollInput(true); // the mouse read finds the mouse where the keys put it
        EXPECT_EQ(PointerX, 101);
        EXPECT_EQ(PointerY, 108);
    });
}

TEST(WaitInput, IgnoresTheMiddleButtonAndReturnsOnARightClick) {
    RunHeadless(WithMouse, "click 5 5 middle\nclick 6 6 middle\nclick 7 7 right\n", [] {
        StartInMode(16);
        WaitInput();
        // The right click is reported as 27, the code of Esc, so callers can treat both alike.
        // PointerX 7 below shows that it was the third click that ended the wait.
        EXPECT_EQ(LastKey, 27);
        EXPECT_TRUE(CancelPressed);
        EXPECT_EQ(PointerX, 7);
    });
}

TEST(FlushInput, WaitsForAHeldButtonAndDropsTheKeysTypedMeanwhile) {
    RunHeadless(WithMouse, "press left\nkey a\nwait 200\nkey b\nrelease\nkey z\n", [] {
        StartInMode(16);
        // Takes the press, so the flush starts with the button still held. The keys a and b come
        // before the release in the script, and z after it.
        PollInput(true);
        ASSERT_TRUE(SelectPressed);
        const uint32_t start = ClockMs();
        FlushInput();
        EXPECT_GE(ClockMs() - start, 200u); // it waited for the release
        EXPECT_EQ(LastKey, 255);
        PollInput(true);
        EXPECT_EQ(LastKey, 'z'); // a and b were dropped
    });
}

TEST(FlushInput, AfterAKeyboardSelectTakesOnePollAndEmptiesTheBuffer) {
    // Enter sets SelectPressed with no button held, so there is no release to wait for. The pause
    // keeps x out of reach of the flush's one poll, and WaitInput must still find it.
    RunHeadless(NoMouse, "key Enter\nwait 10\nkey x\n", [] {
        StartInMode(16);
        PollInput(true);
        ASSERT_TRUE(SelectPressed);
        FlushInput();
        EXPECT_EQ(LastKey, 255);
        WaitInput();
        EXPECT_EQ(LastKey, 'x');
    });
}

// The keyboard pointer at (x, y) of mode 16 over a patterned screen.
TEST(KeyboardPointer, DrawsItsShapeAndPutsThePixelsBack) {
    RunHeadless(NoMouse, "", [] {
        StartInMode(16);
        PaintPattern(16);
        const auto before = Snapshot();
        PointerX = 100;
        PointerY = 50;
        ShowPointer();
        EXPECT_TRUE(PointerShown);
        EXPECT_EQ(GetCursorX(), 100);
        EXPECT_EQ(GetCursorY(), 50);
        EXPECT_EQ(GetPixel(100, 50), 0);                      // row 0: BB
        EXPECT_EQ(GetPixel(101, 51), 15);                     // row 1: BWB
        EXPECT_EQ(GetPixel(111, 60), 0);                      // row 10 ends in B at column 11
        EXPECT_EQ(GetPixel(102, 64), 0);                      // row 14: BWB..B
        // Snapshot stores row after row, so in this mode, 640 pixels wide, the point (x, y) is at
        // y * 640 + x.
        EXPECT_EQ(GetPixel(103, 64), before[64 * 640 + 103]); // '.' left alone
        PointerX = 200;
        // Changing PointerX alone draws nothing; PlacePointer restores the pixels at the old place
        // and draws at the new one.
        PlacePointer();
        EXPECT_EQ(GetPixel(100, 50), before[50 * 640 + 100]);
        EXPECT_EQ(GetPixel(200, 50), 0);
        // PaintPattern ended on colour 1 (213 + 2443 + 1 = 2657, modulo 16), so the 9 read below
        // has to come from DrawColour.
        DrawColour = 9;
        HidePointer();
        EXPECT_FALSE(SoftPointerDrawn);
        EXPECT_EQ(GetColor(), 9); // the drawing colour of the script is back
        EXPECT_EQ(Snapshot(), before);
    });
}

TEST(KeyboardPointer, AtTheBottomRightCornerOnlyTheVisiblePartIsSaved) {
    RunHeadless(NoMouse, "", [] {
        StartInMode(16);
        PaintPattern(16);
        const auto before = Snapshot();
        // Three columns and five rows remain beyond the pointer's own pixel, so columns 0 to 3 and
        // rows 0 to 5 of the shape are visible. These last indexes, not counts, are what the two
        // variables hold.
        PointerX = GetMaxX() - 3;
        PointerY = GetMaxY() - 5;
        ShowPointer();
        EXPECT_EQ(SoftPointerLastColumn, 3);
        EXPECT_EQ(SoftPointerLastRow, 5);
        EXPECT_EQ(GetPixel(GetMaxX() - 3, GetMaxY() - 5), 0);
        EXPECT_EQ(GetPixel(GetMaxX() - 2, GetMaxY() - 2), 15); // row 3: BWWWB
        HidePointer();
        EXPECT_EQ(Snapshot(), before);
    });
}

// With a mouse, ShowPointer still records that the pointer is shown, but paints none of the
// software shape, so the screen must stay equal to the snapshot.
TEST(KeyboardPointer, NotDrawnWithAMouse) {
    RunHeadless(WithMouse, "", [] {
        StartInMode(16);
        PaintPattern(16);
        const auto before = Snapshot();
        ShowPointer();
        EXPECT_TRUE(PointerShown);
        EXPECT_FALSE(SoftPointerDrawn);
        EXPECT_EQ(Snapshot(), before);
        HidePointer();
        EXPECT_FALSE(PointerShown);
    });
}

} // namespace
