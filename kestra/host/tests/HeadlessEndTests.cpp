// Headless runs of kestra itself that must end by themselves: screens that loop without
// ever waiting, drawing commands far off the page, input files that never end, and the
// other side of each guard: long waits and long input are kept.
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct KestraRun : ProgramResult {
    std::string folder;
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(folder + "/" + name);
    }
};

// A screen file's lines end with CR LF.
std::string Screen(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// kestra --headless in a folder of its own holding the screen SCREEN; the input file
// when one is given (its events' shots go into the same folder).
KestraRun Kestra(const std::string& screen, const char* input) {
    KestraRun run;
    run.folder = MakeTempFolder();
    WriteFile(run.folder + "/SCREEN", screen);
    std::vector<std::string> argv = {KESTRA_BIN, "--headless"};
    if (input) {
        WriteFile(run.folder + "/input.txt", input);
        argv.insert(argv.end(), {"--input", "input.txt"});
    }
    argv.insert(argv.end(), {"--", "SCREEN"});
    static_cast<ProgramResult&>(run) = RunProgram(argv, {}, 600, run.folder);
    return run;
}

struct LoopCase {
    const char* name;
    std::string screen;
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenThatNeverWaits : public ::testing::TestWithParam<LoopCase> {};

// The work of its lines and screen starts ends it 60 s after the last input, or, while
// the input file still holds events it never asks for, after 10 minutes of such work.
TEST_P(ScreenThatNeverWaits, EndsWithoutInputAndWithInputLeft) {
    KestraRun run = Kestra(GetParam().screen, nullptr);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "kestra: input ended\n");
    run = Kestra(GetParam().screen, "key a\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "kestra: no request for input in 10 minutes\n");
}

INSTANTIATE_TEST_SUITE_P(
    Headless, ScreenThatNeverWaits,
    ::testing::Values(LoopCase{"JumpsToItself", Screen({"L0 0 10 10", "J SCREEN"})},
                      // The second include's return point is the first one's: a circle.
                      LoopCase{"IncludesItself", Screen({"I SCREEN", "I SCREEN"})}),
    [](const auto& info) { return std::string(info.param.name); });

// Waits are the script's own time, not work: ten waits of 65.5 s (11 minutes) before the
// screen asks for input keep the events, and both shots are taken.
TEST(Headless, LongWaitsBeforeTheFirstRequestKeepTheInput) {
    std::string screen;
    for (int i = 0; i < 10; ++i)
        screen += "D65535\r\n";
    screen += "RF10 10 20 20\r\nU\r\n";
    KestraRun run = Kestra(screen, "shot a\nkey Enter\nshot b\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "kestra: input ended\n");
    EXPECT_TRUE(run.Exists("a.png"));
    EXPECT_TRUE(run.Exists("b.png"));
}

// Shapes of huge size or far off the page, 255 pixels thick, are cut to the page before
// they are traced: each line takes no longer than one on the page.
TEST(Headless, DrawingFarOffThePageEnds) {
    KestraRun run =
        Kestra(Screen({"T255", "B0 0 32767 32767 -32768 32767", "E0 0 32767 32767",
                       "C320 175 32767", "L-32768 -32768 32767 32767",
                       "d-32768 32767 32767 -32768 $AAAA", "E320 175 32767 3", "RF0 0 10 10"}),
               "shot s\n");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(run.Exists("s.png"));
}

} // namespace
