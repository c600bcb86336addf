// The run loop and its menu bar, played headless: which screens are shown for the
// commands, the bar's pixels in three modes, Help, Quit and the resume file.
#include "Presentation.h"

#include <filesystem>

namespace {

using Screens = std::vector<int>;

// Adds nothing to its base: it gives the plain tests a suite name of their own, apart from the
// parameterized classes below, which derive from the same base.
class RunLoopTest : public PresentationTest {};

TEST_F(RunLoopTest, StartsOnScreenOneWithNextHighlighted) {
    WritePresentation(3);
    // QuitInput is a const char*, so the literal is made a std::string first; two bare pointers
    // could not be joined with +.
    RunResult run = Play(std::string("shot bar\n") + QuitInput);
    EXPECT_EQ(Shown(run), Screens({1}));
    Shot bar = LoadShot("bar");
    // The bar's cells count from 1 at the left: 1 Help, 2 Back, 3 Next, 4 Resume, 5 Auto, 7 Find,
    // 8 Quit.
    EXPECT_TRUE(BarIs(bar, Mode16, 3));
    EXPECT_EQ(MarkedScreen(bar, 3), 1);
    EXPECT_EQ(ResumeNumber(), 1);
}

// Commands chosen by keys and clicks in a list of five screens: what is shown, and the
// screen current at the end (the resume file written by Quit).
struct Command {
    const char* name;
    // Each script line must end in a line feed, because QuitInput is appended directly.
    const char* input;
    Screens shown;
    int current;
};

class MenuCommandTest : public PresentationTest, public ::testing::WithParamInterface<Command> {};

// The tones tell which screens were played; the resume number tells where the list stood at Quit.
// Both are needed, since a command can show a screen again without moving.
TEST_P(MenuCommandTest, ShowsTheScreens) {
    WritePresentation(5);
    RunResult run = Play(std::string(GetParam().input) + QuitInput);
    EXPECT_EQ(Shown(run), GetParam().shown);
    EXPECT_EQ(ResumeNumber(), GetParam().current);
}

// Cells are 80 pixels wide in this mode, so a click at x = 120 falls in the second column (Back)
// and 210 in the third (Next), at whatever height. The highlight starts at cell 3: two steps right
// reach Auto (5), where Esc at the prompt starts the mode, screen 2 is shown and x ends it. Two
// steps left reach Help (1), and the further two stay there. Help closes without playing the
// screen again, so that list stays {1}.
const Command Commands[] = {
    {"N_is_Next", "key n\nkey n\n", {1, 2, 3}, 3},
    {"B_is_Back", "key n\nkey n\nkey b\n", {1, 2, 3, 2}, 2},
    {"Back_on_the_first_screen_shows_it_again", "key b\n", {1, 1}, 1},
    {"Next_on_the_last_screen_shows_it_again",
     "key n\nkey n\nkey n\nkey n\nkey n\n",
     {1, 2, 3, 4, 5, 5},
     5},
    {"Enter_chooses_the_highlighted_Next", "key Enter\nkey Enter\n", {1, 2, 3}, 3},
    {"the_highlight_starts_on_the_command_used_last", "key b\nkey Enter\n", {1, 1, 1}, 1},
    {"Left_then_Enter_is_Back", "key n\nkey Left\nkey Enter\n", {1, 2, 1}, 1},
    {"Right_twice_then_Enter_is_Auto",
     "key Right\nkey Right\nkey Enter\nkey Esc\nkey x\n",
     {1, 2},
     2},
    {"Left_stops_at_Help", "key Left\nkey Left\nkey Left\nkey Left\nkey Enter\nkey x\n", {1}, 1},
    {"letters_choose_in_either_case", "key N\nkey n\nkey B\n", {1, 2, 3, 2}, 2},
    {"other_keys_do_nothing", "key x\nkey 5\nkey Up\nkey Down\nkey F2\nkey n\n", {1, 2}, 2},
    // Home and Page Down deliver the codes of G and Q as extended keys.
    {"extended_keys_are_no_letters", "key Home\nkey PgDn\nkey n\n", {1, 2}, 2},
    {"F1_is_Help_and_the_screen_stays", "key F1\nkey x\nkey n\n", {1, 2}, 2},
    {"a_left_click_chooses_its_column", "click 120 20\nclick 210 300\n", {1, 1, 2}, 2},
    {"a_click_on_the_bar_too", "click 170 340\nclick 179 345\n", {1, 2, 3}, 3},
    {"the_column_follows_the_pointer", "move 100 200\nkey Enter\n", {1, 1}, 1},
    {"the_middle_button_does_nothing", "click 100 200 middle\nkey n\n", {1, 2}, 2},
    {"a_right_click_asks_to_quit", "click 5 5 right\nkey n\n", {1, 1}, 1},
    {"Resume_without_a_resume_file_shows_the_screen_again", "key n\nkey r\n", {1, 2, 2}, 2},
    {"S_is_Find_too", "key s\nkey Enter\n", {1, 1}, 1},
};
// The lambda makes each case's name part of the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, MenuCommandTest, ::testing::ValuesIn(Commands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunLoopTest, QuitAsksFirst) {
    WritePresentation(3);
    RunResult run = Play("key n\nkey Esc\nshot question\nkey n\nshot again\nkey Q\nkey y\n");
    EXPECT_EQ(Shown(run), Screens({1, 2, 2}));
    Shot question = LoadShot("question");
    EXPECT_TRUE(MessageBoxIs(question, {"Quit? (y/n)"}));
    // No accept/abandon hint over the question.
    EXPECT_EQ(question.LitInRow(5, 0, 639), 0);
    // The mark of screen 2 is still visible, so the question is drawn over the screen without
    // clearing it.
    EXPECT_EQ(MarkedScreen(question, 3), 2);
    // No: the screen again, with Quit highlighted.
    Shot again = LoadShot("again");
    EXPECT_TRUE(BarIs(again, Mode16, 8));
    EXPECT_EQ(MarkedScreen(again, 3), 2);
    EXPECT_EQ(ResumeNumber(), 2);
}

// The answers to "Quit? (y/n)" on screen 2: an accept (Y, Enter, a left click) quits, an
// abandon (N, Esc, a right click) shows the screen again, and Next then leads to screen 3.
struct QuitAnswer {
    const char* name;
    // Unlike Command::input this has no final line feed; the test adds it.
    const char* answer;
    bool quits;
};

class QuitAnswerTest : public PresentationTest, public ::testing::WithParamInterface<QuitAnswer> {};

TEST_P(QuitAnswerTest, AcceptQuitsAbandonStays) {
    WritePresentation(3);
    // After an accept the program has ended, so the trailing n and QuitInput have no effect and
    // the screens stay {1, 2}. After an abandon, screen 2 is played again, n leads to 3, and
    // QuitInput is what ends the run.
    RunResult run =
        Play("key n\nkey Esc\n" + std::string(GetParam().answer) + "\nkey n\n" + QuitInput);
    EXPECT_EQ(Shown(run), GetParam().quits ? Screens({1, 2}) : Screens({1, 2, 2, 3}));
    EXPECT_EQ(ResumeNumber(), GetParam().quits ? 2 : 3);
}

// In the last case the first three events must be ignored. Were one taken as an accept, the run
// would end at {1, 2}; were the middle click taken as an abandon, N would already be Next and the
// n after it would show screen 3 a second time.
const QuitAnswer QuitAnswers[] = {
    {"y", "key y", true},
    {"Y", "key Y", true},
    {"Enter", "key Enter", true},
    {"left_click", "click 320 175", true},
    {"n", "key n", false},
    {"Esc", "key Esc", false},
    {"right_click", "click 320 175 right", false},
    {"other_keys_wait_for_an_answer", "key x\nkey Space\nclick 320 175 middle\nkey N", false},
};
INSTANTIATE_TEST_SUITE_P(Answers, QuitAnswerTest, ::testing::ValuesIn(QuitAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunLoopTest, ResumeGoesWhereTheLastRunQuit) {
    WritePresentation(6);
    Play(std::string("key n\nkey n\nkey n\n") + QuitInput);
    // An assertion that stops the test, since the second run depends on this file. The number
    // counts from 1 and ends with CR LF.
    ASSERT_EQ(Read("resume"), "4\r\n");
    RunResult second = Play(std::string("key r\nkey n\n") + QuitInput);
    // The second run still starts on screen 1; only the Resume command reads the number and jumps
    // to 4.
    EXPECT_EQ(Shown(second), Screens({1, 4, 5}));
    EXPECT_EQ(Read("resume"), "5\r\n");
}

// What the resume file holds, and where Resume goes in a list of 50 screens.
struct ResumeCase {
    const char* name;
    const char* content;
    int screen;
};

class ResumeFileTest : public PresentationTest, public ::testing::WithParamInterface<ResumeCase> {};

// The n before r makes screen 2 current, so a fallback to screen 1 can be told from showing the
// current screen again, which is what Resume does without a file.
TEST_P(ResumeFileTest, Resume) {
    WritePresentation(50);
    Write("resume", GetParam().content);
    RunResult run = Play("key n\nkey r\n" + std::string(QuitInput));
    EXPECT_EQ(Shown(run), Screens({1, 2, GetParam().screen}));
}

// The number is cut to 8 bits before it is fitted to the list: 300 - 256 = 44, a valid screen
// here, while 256 becomes 0 and is raised to 1. 99 survives the cut and is lowered to 50. Text
// that is no number also ends at 1.
const ResumeCase ResumeCases[] = {
    {"a_number", "12\r\n", 12},
    {"300_keeps_its_low_8_bits", "300\r\n", 44},
    {"256_is_0_and_the_first_screen", "256\r\n", 1},
    {"a_number_beyond_the_list_is_the_last_screen", "99\r\n", 50},
    {"a_blank_before_the_number", " 7\r\n", 7},
    {"a_blank_after_it_is_no_number", "7 \r\n", 1},
    {"not_a_number", "seven\r\n", 1},
    {"hexadecimal", "$1F\r\n", 31},
    {"no_line_end", "9", 9},
    {"only_the_first_line", "8\r\n9\r\n", 8},
};
INSTANTIATE_TEST_SUITE_P(Contents, ResumeFileTest, ::testing::ValuesIn(ResumeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunLoopTest, ResumeFileThatCannotBeCreatedIsLeftAlone) {
    WritePresentation(3);
    std::filesystem::create_directory(Path("resume"));
    // Play also expects status 0, so failing to write the number must not make the run fail.
    Play(std::string("key n\n") + QuitInput);
    EXPECT_TRUE(std::filesystem::is_directory(Path("resume")));
}

// The bar in modes of three sizes: its pixels, the label of Resume, and a click in each
// column choosing that column's command.
class BarModeTest : public PresentationTest, public ::testing::WithParamInterface<BarLayout> {};

TEST_P(BarModeTest, BarPixels) {
    const BarLayout& b = GetParam();
    WritePresentation(3, {"m" + std::to_string(b.mode)});
    // The highlight walks from 3 to 4, back to 2 and on to 1. Esc then opens the question, and n
    // brings the screen back with cell 8 highlighted.
    RunResult run = Play("shot next\nkey Right\nshot resume\nkey Left\nkey Left\nshot back\n"
                         "key Left\nshot help\nkey Esc\nkey n\nshot quit\n" +
                         std::string(QuitInput));
    EXPECT_TRUE(BarIs(LoadShot("next"), b, 3));
    EXPECT_TRUE(BarIs(LoadShot("resume"), b, 4));
    EXPECT_TRUE(BarIs(LoadShot("back"), b, 2));
    EXPECT_TRUE(BarIs(LoadShot("help"), b, 1));
    EXPECT_TRUE(BarIs(LoadShot("quit"), b, 8));
}

// With 40-pixel cells the clicks are at x = 80, 119 and 45: the first and last pixels of the Next
// column, then inside Back. One pixel further out either way would choose Back or Resume.
TEST_P(BarModeTest, ClickChoosesItsColumn) {
    const BarLayout& b = GetParam();
    WritePresentation(4, {"m" + std::to_string(b.mode)});
    // Next from the top edge of its column, Next from the last pixel of its column at the
    // bottom, Back from the middle of the screen.
    std::string input = "click " + std::to_string(2 * b.cellWidth) + " 0\n" + "click " +
                        std::to_string(3 * b.cellWidth - 1) + " " + std::to_string(b.height - 1) +
                        "\nclick " + std::to_string(b.cellWidth + 5) + " " +
                        std::to_string(b.height / 2) + "\n";
    RunResult run = Play(input + QuitInput);
    EXPECT_EQ(Shown(run), Screens({1, 2, 3, 2}));
}

// Eight cells fill the width: 8 x 40 = 320 and 8 x 80 = 640. Six characters of 8 pixels need 48,
// too many for a 40-pixel cell, hence the short label in mode 13.
const BarLayout BarLayouts[] = {
    {"mode_13_320_x_200", 13, 320, 200, 40, 187, 193, 8, true, 10},
    {"mode_16_640_x_350", 16, 640, 350, 80, 334, 342, 14, false, 15},
    {"mode_18_640_x_480", 18, 640, 480, 80, 461, 470, 16, false, 18},
};
INSTANTIATE_TEST_SUITE_P(Modes, BarModeTest, ::testing::ValuesIn(BarLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunLoopTest, HelpLeavesTheScreenAsItWas) {
    // A screen with something to cover where the panel goes.
    WriteScreen(1, {"O4", "RF100 40 540 300", "O14", "C320 175 120"});
    WriteList({"S1"});
    RunResult run =
        Play("shot before\nkey h\nshot help\nkey x\nshot after\n" + std::string(QuitInput));
    // A single tone proves that closing Help restores the covered pixels; playing the screen again
    // would give {1, 1}.
    EXPECT_EQ(Shown(run), Screens({1}));
    Shot before = LoadShot("before"), help = LoadShot("help"), after = LoadShot("after");
    EXPECT_TRUE(
        MessageBoxIs(help, {"              HELP:", "Press first letter or use mouse.", "",
                            "BACK - To view previous screen", "NEXT- To view next screen",
                            "RESUME - Continue from where you", "  left previous session",
                            "AUTO - Automatically repeating", "  demonstration mode",
                            "GOTO - Goto a specific screen", "FIND - Automated Index: Search",
                            "  for specific word or phrase", "QUIT - Exit to DOS",
                            "[Esc]=QUIT (or stop Live Text)"}));
    // Only the rows above the bar, 0 to 333, can be equal: the highlight has moved from Next to
    // Help in between.
    EXPECT_TRUE(SameRows(before, after, 0, Mode16.barTop - 1));
    EXPECT_TRUE(BarIs(after, Mode16, 1));
}

TEST_F(RunLoopTest, StartUpWithAListFile) {
    WritePresentation(2);
    Write("kestra.cfg", "S2\r\n");
    // A different file from SHOW.CFG where names are case-sensitive. The reversed order shows
    // which of the two was opened.
    Write("show.cfg", "S2\r\nS1\r\n");
    struct Case {
        const char* args;
        Screens shown;
    } cases[] = {
        {"", {2, 2}}, {"show.cfg", {2, 1}}, {"SHOW.CFG", {1, 2}}, {"SHOW.CFG GOTO", {1, 2}}};
    // The cases share a folder, so each later one finds the resume file of the one before and must
    // still start at the first entry of its list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult run = Play(std::string("key n\n") + QuitInput, "", c.args);
        EXPECT_EQ(Shown(run), c.shown);
    }
}

TEST_F(RunLoopTest, AListThatCannotBeReadShowsNothing) {
    Write("EMPTY.CFG", "\r\n\r\n");
    std::filesystem::create_directory(Path("DIR.CFG"));
    for (const char* list : {"MISSING.CFG", "EMPTY.CFG", "DIR.CFG"}) {
        SCOPED_TRACE(list);
        // No quitting input is needed: the program ends by itself before any bar appears, so the
        // shot is never taken.
        RunResult run = Play("shot s\n", "", list);
        EXPECT_FALSE(Exists("shots/s.png"));
        EXPECT_FALSE(Exists("resume"));
        EXPECT_NE(run.out.find("KESTRA presentation runtime"), std::string::npos);
    }
}

TEST_F(RunLoopTest, AMissingScreenStillGetsTheBar) {
    WriteList({"NOSUCH", "S2"});
    WriteScreen(2);
    RunResult run = Play("shot bar\nkey n\n" + std::string(QuitInput));
    Shot bar = LoadShot("bar");
    EXPECT_TRUE(BarIs(bar, Mode16, 3));
    EXPECT_EQ(bar.LitInRow(102, 0, 639), 0);
    // The missing first entry sounds no tone but keeps its place in the list, so Next leads to the
    // second entry.
    EXPECT_EQ(Shown(run), Screens({2}));
}

// Hot-spots of a screen lead on before the bar; Next goes on from the list entry.
TEST_F(RunLoopTest, HotSpotsLeadBeforeTheBar) {
    WritePresentation(3);
    // Replaces the S1 just written; the hot-spot line makes the key x lead to S3.
    WriteScreen(1, {"yXS3"});
    RunResult run = Play("key x\nshot bar\nkey n\n" + std::string(QuitInput));
    EXPECT_EQ(MarkedScreen(LoadShot("bar"), 3), 3);
    // The jump leaves the list at entry 1, so Next shows 2. Had it moved the list to entry 3, Next
    // on the last screen would show 3 again.
    EXPECT_EQ(Shown(run), Screens({1, 3, 2}));
}

} // namespace
