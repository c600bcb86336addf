// AutoScroll on the headless clock, and the viewer opened with a phrase (as the automated
// index opens it): whole RunLiveText calls in a child process.
#include <gtest/gtest.h>

#include <filesystem>

#include "Support.h"
#include "graphics/Kit.h"
#include "host/Bios.h"
#include "livetext/LiveText.h"
#include "livetext/View.h"
#include "ui/SharedState.h"

namespace {

// Mode 16: ten rows of 15 pixels.
constexpr int16_t Left = 40, Top = 40, Right = 600, Bottom = 190;
constexpr int RowHeight = 15;

// 15 lines in a ten-row window: five lines down to the last page.
constexpr int FileLines = 15;
constexpr int LinesToTheEnd = 5;

struct PaceCase {
    const char* name;
    uint8_t speedByte;
    int pausePerPoll; // ms
    int pollsPerLine;
};

// Test names and messages show the case by its name.
void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << c.name;
}

const PaceCase PaceCases[] = {
    {"Speed1", 1, 40, 50},          {"Speed4", 4, 5, 50},
    {"Speed5", 5, 2, 41},           {"Speed9", 9, 0, 41},
    {"Speed9WithHints", 19, 0, 41}, {"AutomaticModeWithoutASpeedScrollsAt2", 0, 20, 50},
};

class AutoScrollPaceTest : public testing::TestWithParam<PaceCase> {};

// In the automatic mode the viewer also closes by itself at the end of the text.
TEST_P(AutoScrollPaceTest, EachLineTakesItsPausesAndTheViewerClosesAtTheEnd) {
    RunHeadless({}, "", [] {
        StartInMode(16);
        EnterTempFolder();
        WriteFile("T.TXT", NumberedLines(FileLines));
        AutoMode = true;
        const uint32_t start = ClockMs();
        RunLiveText(Left, Top, Right, Bottom, "T.TXT", "", GetParam().speedByte);
        const int perLine = GetParam().pollsPerLine * (GetParam().pausePerPoll + HeadlessPollMs);
        EXPECT_EQ(static_cast<int>(ClockMs() - start), LinesToTheEnd * perLine);
        EXPECT_TRUE(Viewer.Closed);
        EXPECT_TRUE(Viewer.AtEnd);
    });
}

INSTANTIATE_TEST_SUITE_P(Speeds, AutoScrollPaceTest, testing::ValuesIn(PaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoScrollTest, ADigitChangesTheSpeedAtOnce) {
    RunHeadless({}, "key 9\n", [] {
        StartInMode(16);
        EnterTempFolder();
        WriteFile("T.TXT", NumberedLines(FileLines));
        AutoMode = true;
        const uint32_t start = ClockMs();
        RunLiveText(Left, Top, Right, Bottom, "T.TXT", "", 1);
        // Speed 1 would take 2050 ms for one line; at speed 9 the other four take 41 each.
        const int elapsed = static_cast<int>(ClockMs() - start);
        EXPECT_LT(elapsed, 2050);
        EXPECT_GE(elapsed, (LinesToTheEnd - 1) * 41);
        EXPECT_TRUE(Viewer.AtEnd);
        EXPECT_EQ(Viewer.Speed, 9);
    });
}

struct StopCase {
    const char* name;
    const char* input;
};

// Test names and messages show the case by its name.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

const StopCase StopCases[] = {
    {"ALetter", "key x\n"},
    {"Enter", "key Enter\n"},
    {"Esc", "key Esc\n"},
    {"ALeftClick", "click 320 174\n"},
    {"ARightClick", "click 320 174 right\n"},
};

class AutoScrollStopTest : public testing::TestWithParam<StopCase> {};

// The key ends the scrolling after the first line; the viewer stays open for the Esc
// that follows, and nothing of the input is left over.
TEST_P(AutoScrollStopTest, EndsTheScrollingButNotTheViewer) {
    RunHeadless({}, std::string(GetParam().input) + "key Esc\n", [] {
        StartInMode(16);
        EnterTempFolder();
        const std::string text = NumberedLines(40);
        WriteFile("T.TXT", text);
        RunLiveText(Left, Top, Right, Bottom, "T.TXT", "", 1);
        EXPECT_TRUE(Viewer.Closed);
        // One line down: the top stands on the LF that ends line 1.
        EXPECT_EQ(Viewer.BufferStart + Viewer.TopPos, LineStarts(text)[1] - 1);
        EXPECT_FALSE(KeyPressed()) << "the viewer closed before the Esc";
    });
}

INSTANTIATE_TEST_SUITE_P(Keys, AutoScrollStopTest, testing::ValuesIn(StopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The automated index's call: the phrase is searched at once; the hit line stands on row
// 3 of the ten rows, highlighted, and Esc leaves that page in view.
TEST(PhraseAtTheStartTest, OpensOnTheHitHighlighted) {
    char shots[] = "/tmp/kestra-livetext-shots-XXXXXX";
    ASSERT_NE(mkdtemp(shots), nullptr);
    std::string text = NumberedLines(300);
    const std::string hit = "Line 151: the quick brown fox jumps over the lazy dog";
    text.replace(text.find(hit), hit.size(), "Line 151: and here the NEEDLE stands");
    RunHeadless({"--shots", shots}, "shot hit\nkey Esc\nkey Esc\n", [&text] {
        StartInMode(16);
        EnterTempFolder();
        WriteFile("T.TXT", text);
        SetColor(1);
        FillRect(Left, Right, Top, Bottom);
        RunLiveText(Left, Top, Right, Bottom, "T.TXT", "needle", 0);
        EXPECT_TRUE(Viewer.Closed);
        EXPECT_EQ(Viewer.BufferStart + Viewer.TopPos, LineStarts(text)[147] - 1); // line 148
    });
    const Picture shot = LoadPicture(std::string(shots) + "/hit.png");
    std::filesystem::remove_all(shots);
    ASSERT_TRUE(shot.Loaded());
    for (int row = 0; row < 10; row++) {
        const uint32_t fill = shot.At(Right - 2, Top + row * RowHeight + 5);
        EXPECT_EQ(fill, row == 3 ? 0xAAAAAAu : 0x0000AAu) << "row " << row;
    }
}

} // namespace
