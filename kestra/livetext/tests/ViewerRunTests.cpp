// The viewer in the kestra program: moving through a file by keys and the mouse, the
// scrambled form, AutoScroll and its hints, the windows and files it does not open, and
// the screen around the window after it closes.
#include "RunSupport.h"

namespace {

const std::string Hints = "Use arrow keys. [F1]=Help/Options [Esc]=Done";

TEST_F(LiveTextRun, AFileShorterThanTheWindowShowsWholeAndDoesNotMove) {
    Write("NOTES.TXT", NumberedText(4));
    RunScreen(ViewerScreen("NOTES.TXT", 0), "shot first\nkey Down\nshot down\nkey PgDn\n"
                                            "shot pgdn\nkey End\nshot end\nkey Esc\nkey z\n");
    const Shot whole = Reference(NumberedRows(1, Rows, 4));
    for (const char* name : {"first", "down", "pgdn", "end"})
        EXPECT_TRUE(SameScreen(Taken(name), whole)) << name;
}

TEST_F(LiveTextRun, EndShowsTheLastLinesAtTheBottomAndHomeTheFirstPage) {
    Write("NOTES.TXT", NumberedText(300));
    RunScreen(ViewerScreen("NOTES.TXT", 0),
              "key End\nshot end\nkey Home\nshot home\nkey Esc\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("end"), Reference(NumberedRows(291, Rows, 300))));
    EXPECT_TRUE(SameScreen(Taken("home"), Reference(NumberedRows(1, Rows, 300))));
}

TEST_F(LiveTextRun, LettersAndArrowsMoveTheWindowAlike) {
    Write("NOTES.TXT", NumberedText(300));
    RunScreen(ViewerScreen("NOTES.TXT", 0),
              "key q\nshot q\nkey i\nshot i\nkey o\nshot o\nkey g\nshot g\nkey Esc\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("q"), Reference(NumberedRows(10, Rows, 300))));
    EXPECT_TRUE(SameScreen(Taken("i"), Reference(NumberedRows(1, Rows, 300))));
    EXPECT_TRUE(SameScreen(Taken("o"), Reference(NumberedRows(291, Rows, 300))));
    EXPECT_TRUE(SameScreen(Taken("g"), Reference(NumberedRows(1, Rows, 300))));
}

// Tabs and other control characters vanish, a long line is cut at the window's edge (70
// characters of 8 pixels in 560), and the scrambled file shows what the plain one shows.
TEST_F(LiveTextRun, AScrambledFileShowsItsPlainFormCleanedAndCut) {
    std::string longLine;
    for (int i = 0; i < 130; i++)
        longLine += static_cast<char>('a' + i % 26);
    const std::string plain =
        "Tab\there and\x01 a control character\r\n" + longLine + "\r\nL1 plain again\r\n";
    Write("PLAIN.TXT", plain);
    ASSERT_EQ(std::system((std::string(SCRAMBLE_BIN) + " text " + Path("PLAIN.TXT") + " " +
                           Path("SCRAMBLD.TXT") + " >/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(Read("SCRAMBLD.TXT").find("plain"), std::string::npos);
    const Shot reference =
        Reference({"Tabhere and a control character", longLine.substr(0, 70), "L1 plain again"});
    for (const char* file : {"PLAIN.TXT", "SCRAMBLD.TXT"}) {
        RunScreen(ViewerScreen(file, 0), "shot s\nkey Esc\nkey z\n");
        EXPECT_TRUE(SameScreen(Taken("s"), reference)) << file;
    }
}

// Speed byte 12: AutoScroll at speed 2 (1050 ms a line with the polls) with its hint;
// 2.5 s after the first poll three lines have gone by. Esc stops it, the viewer stays.
TEST_F(LiveTextRun, SpeedByte12ScrollsAtSpeed2WithHints) {
    Write("NOTES.TXT", NumberedText(40));
    RunScreen(ViewerScreen("NOTES.TXT", 12),
              "wait 2500\nshot scrolling\nkey Esc\nshot stopped\nkey Esc\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("scrolling"), Reference(NumberedRows(4, Rows, 40), {},
                                                         "[1]-[9]=AutoScroll speed, [Esc]=Quit")));
    EXPECT_TRUE(SameScreen(Taken("stopped"), Reference(NumberedRows(4, Rows, 40), {}, Hints)));
}

TEST_F(LiveTextRun, SpeedByte10ShowsTheHintsWithoutScrolling) {
    Write("NOTES.TXT", NumberedText(40));
    RunScreen(ViewerScreen("NOTES.TXT", 10), "wait 3000\nshot s\nkey Esc\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("s"), Reference(NumberedRows(1, Rows, 40), {}, Hints)));
}

TEST_F(LiveTextRun, ADigitStartsAutoScrollAndAnotherKeyStopsIt) {
    Write("NOTES.TXT", NumberedText(40));
    // Speed 9: 41 ms a line; after 400 ms the tenth line has gone by.
    RunScreen(ViewerScreen("NOTES.TXT", 0), "key 9\nwait 400\nkey x\nwait 400\nshot s\n"
                                            "key Esc\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("s"), Reference(NumberedRows(11, Rows, 40))));
}

// Moving the mouse below or above the centre scrolls one line each time (the pointer is
// put back in the centre after every command).
TEST_F(LiveTextRun, MovingThePointerScrolls) {
    Write("NOTES.TXT", NumberedText(40));
    RunScreen(ViewerScreen("NOTES.TXT", 0), "move 320 300\nmove 320 300\nmove 320 300\n"
                                            "shot down\nmove 320 20\nshot up\nkey Esc\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("down"), Reference(NumberedRows(4, Rows, 40))));
    EXPECT_TRUE(SameScreen(Taken("up"), Reference(NumberedRows(3, Rows, 40))));
}

TEST_F(LiveTextRun, HoldingTheLeftButtonScrollsOnAndARightClickCloses) {
    Write("NOTES.TXT", NumberedText(60));
    RunScreen(ViewerScreen("NOTES.TXT", 0),
              "press left\nwait 10\nrelease\nshot held\nclick 320 174 right\nshot closed\n"
              "key z\n");
    // One line a poll while the button is down: about ten lines.
    const Shot held = Taken("held");
    int top = 0;
    for (int first = 5; first <= 20 && top == 0; first++)
        if (SameScreen(held, Reference(NumberedRows(first, Rows, 60)))) top = first;
    EXPECT_GE(top, 5) << "the window did not scroll on";
    // The right click closed the viewer (else the last key would not end the program);
    // its last page stays.
    EXPECT_TRUE(SameScreen(Taken("closed"), held));
}

// Nothing to show: the viewer closes at once without drawing anything.
struct NothingCase {
    const char* name;
    std::string file;
    const char* window;
};

// Test names and messages show the case by its name.
void PrintTo(const NothingCase& c, std::ostream* os) {
    *os << c.name;
}

class NothingToShowTest : public LiveTextRun, public testing::WithParamInterface<NothingCase> {};

TEST_P(NothingToShowTest, ClosesAtOnceWithoutDrawing) {
    Write("NOTES.TXT", GetParam().file);
    const std::string screen = "O1\r\nRF40 40 600 190\r\nO15\r\ntv" +
                               std::string(GetParam().window) + " DEFAULT\r\n12 NOTES.TXT\r\n";
    RunScreen(screen, "shot s\nkey z\n");
    EXPECT_TRUE(SameScreen(Taken("s"), Reference({})));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingToShowTest,
    testing::Values(NothingCase{"AnEmptyFile", "", "40 40 600 190"},
                    NothingCase{"OnlyTheScrambledMarker", "\xD1\xD3", "40 40 600 190"},
                    NothingCase{"AWindowLowerThanALine", NumberedText(20), "40 40 600 54"},
                    NothingCase{"AWindowUpsideDown", NumberedText(20), "40 190 600 40"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hints, the help box, the search prompt and the printer question all put back what they
// covered: after the viewer has closed only its last page differs from the screen before.
TEST_F(LiveTextRun, TheScreenAroundTheWindowIsGivenBackWhenTheViewerCloses) {
    const std::vector<const char*> background = {
        "O2", "RF0 0 639 30", "O14", "L0 0 639 349", "L639 0 0 349", "O5", "RF200 100 440 300"};
    Write("NOTES.TXT", NumberedText(40));
    RunScreen(ViewerScreen("NOTES.TXT", 10, background),
              "key F1\nkey x\nkey s\ntext abc\nkey Esc\nkey p\nkey n\nkey Down\nkey Esc\n"
              "shot after\nkey z\n");
    EXPECT_TRUE(
        SameScreen(Taken("after"), Reference(NumberedRows(2, Rows, 40), {}, "", background)));
}

} // namespace
