// The automatic mode played headless: the time each screen stays (on the virtual clock),
// the order with its wrap, and what ends it.
#include "Presentation.h"

namespace {

using Screens = std::vector<int>;

class AutoModeTest : public PresentationTest {
  protected:
    // Auto with the prompt's input; the clock runs on for waitMs, then the stop event;
    // then a shot of the bar and Quit.
    RunResult Auto(const std::string& entry, int waitMs, const std::string& stop) {
        return Play("key a\n" + entry + "wait " + std::to_string(waitMs) + "\n" + stop +
                    "\nshot bar\n" + QuitInput);
    }
    // Clock time between the first two screens of the mode.
    long FirstInterval(const std::string& entry, int waitMs) {
        RunResult run = Auto(entry, waitMs, "key x");
        std::vector<long> at = ShownAt(run);
        EXPECT_GE(at.size(), 3u) << run.soundLog;
        return at.size() >= 3 ? at[2] - at[1] : -1;
    }
};

// One poll of the mode is a poll (1 ms of clock when nothing comes) and a pause of 18 ms;
// the typed seconds give 50 polls each, so a second stays 950 ms of clock longer than
// no time at all.
struct DelayCase {
    const char* name;
    const char* entry;
    int seconds;
};

class AutoDelayTest : public AutoModeTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(AutoDelayTest, PollsPerScreen) {
    WritePresentation(4);
    const long none = FirstInterval("text 0\nkey Enter\n", 500);
    const int seconds = GetParam().seconds;
    const long interval = FirstInterval(GetParam().entry, seconds * 1000 + 1500);
    EXPECT_EQ(interval - none, seconds * 50 * 19);
}

const DelayCase DelayCases[] = {
    {"3_seconds", "text 3\nkey Enter\n", 3},
    {"an_empty_entry_is_15_seconds", "key Enter\n", 15},
    {"Esc_starts_the_mode_with_15_seconds", "key Esc\n", 15},
    {"Esc_after_a_number_takes_it", "text 2\nkey Esc\n", 2},
    {"not_a_number_is_15_seconds", "text soon\nkey Enter\n", 15},
    {"a_number_and_a_letter_is_no_number", "text 2s\nkey Enter\n", 15},
    {"a_blank_before_the_number", "text  1\nkey Enter\n", 1},
    {"hexadecimal", "text $2\nkey Enter\n", 2},
    {"below_0_does_not_wait", "text -4\nkey Enter\n", 0},
};
INSTANTIATE_TEST_SUITE_P(Entries, AutoDelayTest, ::testing::ValuesIn(DelayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoModeTest, ShowsTheScreensInOrderAndWraps) {
    // Screens that wait and define hot-spots still pass by themselves.
    WritePresentation(3);
    WriteScreen(2, {"U", "yXS1", "j0 0 639 349 S1"});
    RunResult run =
        Play("key a\ntext 0\nkey Enter\nwait 300\nkey x\nshot bar\n" + std::string(QuitInput));
    Screens shown = Shown(run);
    ASSERT_GE(shown.size(), 9u);
    EXPECT_EQ(Screens(shown.begin(), shown.begin() + 9), Screens({1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(ResumeNumber(), shown.back());
    EXPECT_EQ(MarkedScreen(LoadShot("bar"), 3), shown.back());
}

// What ends the mode, one second a screen: the bar then stands over the last screen with
// Auto highlighted, and that screen is current.
struct StopCase {
    const char* name;
    const char* event;
    bool ends;
};

class AutoStopTest : public AutoModeTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(AutoStopTest, EndsTheMode) {
    WritePresentation(3);
    std::string stop = GetParam().event;
    if (!GetParam().ends) stop += "\nwait 2500\nkey x";
    RunResult run = Auto("text 1\nkey Enter\n", 2500, stop);
    Screens shown = Shown(run);
    // The first screen, then the mode's: 2 and 3 and 1 in 2.5 s, and more after an event
    // that does not end it.
    if (GetParam().ends)
        EXPECT_EQ(shown, Screens({1, 2, 3, 1}));
    else
        EXPECT_GE(shown.size(), 6u);
    Shot bar = LoadShot("bar");
    EXPECT_TRUE(BarIs(bar, Mode16, 5));
    EXPECT_EQ(MarkedScreen(bar, 3), shown.back());
    EXPECT_EQ(ResumeNumber(), shown.back());
}

const StopCase StopCases[] = {
    {"a_key", "key x", true},
    {"Enter", "key Enter", true},
    {"Esc", "key Esc", true},
    {"an_arrow", "key Left", true},
    {"a_left_click", "click 5 5", true},
    {"a_right_click", "click 5 5 right", true},
    {"not_the_middle_button", "click 5 5 middle", false},
};
INSTANTIATE_TEST_SUITE_P(Events, AutoStopTest, ::testing::ValuesIn(StopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoModeTest, ThePromptAndTheModeEnding) {
    WritePresentation(2);
    RunResult run =
        Play("key a\nshot prompt\ntext 5\nkey Enter\nkey x\nkey n\n" + std::string(QuitInput));
    EXPECT_TRUE(MessageBoxIs(
        LoadShot("prompt"),
        {"This option will display the screens", "in order and repeat until any key", "is pressed.",
         "", "How long to display each screen?", "Please type a time in seconds.", " ", " "}));
    // After the mode the screens wait for the user again.
    EXPECT_EQ(Shown(run), Screens({1, 2, 2}));
}

} // namespace
