// Go-to by number, played headless from the third of fifty screens.
#include "Presentation.h"

namespace {

using Screens = std::vector<int>;

// One entry at the go-to question; the expected screen must be both the last one shown and the
// number left in the resume file.
struct GotoCase {
    const char* name;
    const char* keys; // after G
    int screen;       // current afterwards
};

class GotoTest : public PresentationTest, public ::testing::WithParamInterface<GotoCase> {};

// Two N's reach screen 3 before G. The run loop shows the current screen again whatever the
// answer, so a cancelled entry expects 1, 2, 3, 3.
TEST_P(GotoTest, GoesToTheNumber) {
    WritePresentation(50);
    RunResult run = Play("key n\nkey n\nkey g\n" + std::string(GetParam().keys) + QuitInput);
    EXPECT_EQ(Shown(run), Screens({1, 2, 3, GetParam().screen}));
    EXPECT_EQ(ResumeNumber(), GetParam().screen);
}

// The number keeps its low 8 bits and is then brought into 1..50: 300 gives 300 - 256 = 44, 256
// gives 0 and so screen 1, 99 gives 50. Of 000123 only the first five digits count, 00012.
const GotoCase GotoCases[] = {
    {"1_2_Enter_goes_to_12", "key 1\nkey 2\nkey Enter\n", 12},
    {"Backspace_edits", "key 1\nkey 5\nkey Backspace\nkey 2\nkey Enter\n", 12},
    {"Backspace_on_nothing", "key Backspace\nkey 7\nkey Enter\n", 7},
    {"a_sixth_digit_is_dropped", "text 000123\nkey Enter\n", 12},
    {"letters_and_other_keys_are_ignored", "key x\nkey 4\nkey Space\nkey Tab\nkey 0\nkey Enter\n",
     40},
    {"Esc_cancels", "key 5\nkey Esc\n", 3},
    {"capital_Q_cancels", "key 5\nkey Q\n", 3},
    {"lower_case_q_is_ignored", "key 5\nkey q\nkey Enter\n", 5},
    {"Page_Down_cancels_like_Q", "key 5\nkey PgDn\n", 3},
    {"an_empty_entry_changes_nothing", "key Enter\n", 3},
    {"0_goes_to_the_first_screen", "key 0\nkey Enter\n", 1},
    {"256_goes_to_the_first_screen", "text 256\nkey Enter\n", 1},
    {"300_goes_to_44", "text 300\nkey Enter\n", 44},
    {"beyond_the_list_is_the_last_screen", "text 99\nkey Enter\n", 50},
};
// The case names become part of the test names, for which GoogleTest takes only letters, digits
// and underscores, without duplicates.
INSTANTIATE_TEST_SUITE_P(Keys, GotoTest, ::testing::ValuesIn(GotoCases),
                         [](const auto& info) { return std::string(info.param.name); });

class GotoScreenTest : public PresentationTest {
  protected:
    // A go-to screen announces itself with its own tone.
    void WriteGotoScreen(const std::string& name, int tone) {
        // Shown reports the tone less 1000, so 1200 and 1300 appear as 200 and 300, clear of the
        // numbers of the five list screens.
        Write(name, "S" + std::to_string(tone) + " 1\r\n#\r\nP1 1\r\n");
    }
};

TEST_F(GotoScreenTest, ShownBeforeTheQuestion) {
    WritePresentation(5);
    WriteGotoScreen("goto", 1200);
    WriteGotoScreen("GOTO2", 1300);
    RunResult plain = Play("key g\nkey 4\nkey Enter\n" + std::string(QuitInput));
    EXPECT_EQ(Shown(plain), Screens({1, 200, 4}));
    // The second argument names it instead.
    RunResult named =
        Play("key g\nkey 4\nkey Enter\n" + std::string(QuitInput), "", "SHOW.CFG GOTO2");
    EXPECT_EQ(Shown(named), Screens({1, 300, 4}));
    // Cancelled: the current screen again.
    RunResult cancelled = Play("key n\nkey g\nkey Esc\n" + std::string(QuitInput));
    EXPECT_EQ(Shown(cancelled), Screens({1, 2, 200, 2}));
}

TEST_F(GotoScreenTest, AMissingScreenIsSkipped) {
    WritePresentation(5);
    RunResult run = Play("key n\nkey g\nshot prompt\nkey 4\nkey Enter\n" + std::string(QuitInput),
                         "", "SHOW.CFG NOSUCH");
    EXPECT_EQ(Shown(run), Screens({1, 2, 4}));
    // The question stands over the current screen.
    EXPECT_EQ(MarkedScreen(LoadShot("prompt"), 5), 2);
}

// The prompt on the status line, compared with the same text shown by a screen script's
// status-line command.
struct PromptCase {
    const char* name;
    const char* modeLine;
    // Needs its trailing blank: the second reference is this text with 12 put straight after it.
    const char* prompt;
    int lineHeight;
};

class GotoPromptTest : public PresentationTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(GotoPromptTest, ByTheWidthOfTheScreen) {
    const PromptCase& c = GetParam();
    // The same mode line opens this script and the presentation's screens, so both are drawn in
    // one mode; each U holds its status line on display for the shot.
    Write("REF",
          std::string(c.modeLine) + "\r\nr " + c.prompt + "\r\nU\r\nr " + c.prompt + "12\r\nU\r\n");
    ASSERT_EQ(Kestra("REF", "shot ref\nkey x\nshot ref12\nkey x\nkey x\n").status, 0);
    // Twenty screens keep 12 inside the list, so the resume number shows what was typed and not
    // the last screen.
    WritePresentation(20, {c.modeLine});
    Play("key g\nshot prompt\nkey 1\nkey 2\nshot prompt12\nkey Enter\n" + std::string(QuitInput));
    // Only the top text line is compared, since the pictures below it need not match.
    EXPECT_TRUE(SameRows(LoadShot("prompt"), LoadShot("ref"), 0, c.lineHeight));
    EXPECT_TRUE(SameRows(LoadShot("prompt12"), LoadShot("ref12"), 0, c.lineHeight));
    EXPECT_EQ(ResumeNumber(), 12);
}

const PromptCase PromptCases[] = {
    {"wide", "m16", "Type a number, then press [Enter]: ", 15},
    {"narrow", "m13", "Type number: ", 10},
};
INSTANTIATE_TEST_SUITE_P(Screens, GotoPromptTest, ::testing::ValuesIn(PromptCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
