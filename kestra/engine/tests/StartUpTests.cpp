// Start-up and close: the first argument, the wait after a chain, the banner.
#include "testing/case_name.h"
#include "testing/child_process.h"
#include "testing/headless_kestra.h"

namespace {

// Starts kestra with different first arguments, adapters and closing script lines, and checks the
// exit status, the banner in the output and the picture shown. The input given is itself a probe:
// with a shot and a key, the shot appears only if kestra waited, and with no input at all a wait
// ends in status 3. The last test repeats the banner check on a terminal, because colours are
// written only there.
constexpr Rgb Black{0, 0, 0};
// The one piece of the banner's text that the tests search for; its absence is taken as no banner.
const char* const BannerLine = "KESTRA presentation runtime";

class StartUpTest : public HeadlessTest {};

struct ArgumentCase {
    const char* name;
    const char* args;
    bool shown; // the argument ran as a screen and kestra waited for a key
    bool drawn; // what was shown is the screen drawn by .CFG
};

class FirstArgument : public StartUpTest, public testing::WithParamInterface<ArgumentCase> {};

TEST_P(FirstArgument, ChoosesWhatRuns) {
    const ArgumentCase& c = GetParam();
    // The file is there in every case, so a lit point proves that the argument chose it, and its
    // mere presence must not make it run.
    Write(".CFG", Script({"P5 5"}));
    RunResult r = Kestra(c.args, "shot s\nkey z\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Checked before the picture is loaded, because a run that never waits leaves no shot to look
    // at.
    EXPECT_EQ(Exists("shots/s.png"), c.shown);
    EXPECT_NE(r.out.find(BannerLine), std::string::npos);
    if (c.shown) {
        Shot s = LoadShot("s");
        ASSERT_TRUE(s.Loaded());
        // The point at (5, 5) is the only thing that .CFG draws. A count of 0 over the whole row
        // means the empty screen shown for a missing file or a folder.
        EXPECT_EQ(s.LitInRow(5, 0, 639), c.drawn ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, FirstArgument,
    testing::Values(ArgumentCase{"no argument runs kestra.cfg", "", false, false},
                    ArgumentCase{".CFG alone is a screen name", ".CFG", true, true},
                    ArgumentCase{"a missing first screen shows an empty screen and waits", "NOPE",
                                 true, false},
                    ArgumentCase{"so does a folder", "bin", true, false}),
    NameOfCase());

struct AdapterCase {
    // Serves both as the name of the case and as the value given to --adapter.
    const char* name;
    int width, height;
};

class GraphicsMode : public StartUpTest, public testing::WithParamInterface<AdapterCase> {};

TEST_P(GraphicsMode, IsTheAdaptersOwn) {
    const AdapterCase& c = GetParam();
    Write("SCREEN", Script({"P5 5"}));
    RunResult r = Kestra("SCREEN", "shot s\nkey z\n", std::string("--adapter ") + c.name);
    EXPECT_EQ(r.status, 0) << r.err;
    Shot s = LoadShot("s");
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    // (5, 5) lies within all four picture sizes, so one script serves every adapter.
    EXPECT_NE(s.At(5, 5), Black);
}

INSTANTIATE_TEST_SUITE_P(Adapters, GraphicsMode,
                         testing::Values(AdapterCase{"svga", 640, 350},
                                         AdapterCase{"ega", 640, 350}, AdapterCase{"cga", 640, 200},
                                         AdapterCase{"hercules", 720, 348}),
                         NameOfCase());

struct ChainCase {
    const char* name; // the first screen
    int status;       // 3: kestra waited for input that never came
};

class WaitAfterTheChain : public StartUpTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(WaitAfterTheChain, UnlessTheLastScreenSaidU) {
    Write("WAITS", Script({"P5 5"}));
    Write("NOWAIT", Script({"P5 5", "u"}));
    // WAITS run directly ends in status 3, but reached from here it ends in 0: the wait depends on
    // where the chain began, not on the last screen alone. All the files are written for each
    // case, since this one needs WAITS as well.
    Write("LEAVES", Script({"J WAITS"})); // a chain ending on another screen: no wait
    RunResult r = Kestra(GetParam().name, "");
    EXPECT_EQ(r.status, GetParam().status) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Chains, WaitAfterTheChain,
                         testing::Values(ChainCase{"WAITS", 3}, ChainCase{"NOWAIT", 0},
                                         ChainCase{"LEAVES", 0}),
                         NameOfCase());

TEST_F(StartUpTest, BannerUnlessTheScriptSaidA) {
    Write("PLAIN", Script({"u"}));
    Write("QUIET", Script({"A", "u"}));
    RunResult plain = Kestra("PLAIN", "");
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.out.find(BannerLine), std::string::npos);
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos); // no colours when not a terminal
    // Seven lines of 54 characters (the frame characters are one each).
    int lines = 0;
    size_t start = 0;
    // Only text closed by a line feed counts as a line, and empty lines are passed over.
    for (size_t end; (end = plain.out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = plain.out.substr(start, end - start);
        if (line.empty()) continue;
        lines++;
        int chars = 0;
        // Counting starts after the first 13 bytes of the line, and a line shorter than that would
        // make substr throw. UTF-8 continuation bytes, which have 10 as their top bits, are left
        // out: of the bytes E2 95 90 only E2 counts, so a frame character adds one and not three.
        for (unsigned char ch : line.substr(13))
            chars += (ch & 0xC0) != 0x80;
        EXPECT_EQ(chars, 54) << line;
    }
    EXPECT_EQ(lines, 7);

    // The same screen with an A line before the u must run just as well but print no banner.
    RunResult quiet = Kestra("QUIET", "");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out.find(BannerLine), std::string::npos);
}

// On a terminal the banner is light blue; `script` gives kestra a terminal of its own.
TEST_F(StartUpTest, BannerIsLightBlueOnATerminal) {
    if (RunChild({"script", "--version"}).status != 0) GTEST_SKIP() << "no script(1)";
    Write("PLAIN", Script({"u"}));
    // An empty input is enough because the u line ends the run without a wait for a key.
    Write("input.txt", "");
    ChildOptions options;
    // The command names input.txt and PLAIN without a path, so it must run in the test's folder.
    options.folder = dir;
    options.errorIntoOut = true;
    // With -e, script returns the exit status of kestra instead of its own, which gives the check
    // below its meaning. The session record goes to /dev/null, and the inner quotes keep a program
    // path with blanks in one piece.
    ChildResult tty =
        RunChild({"script", "-qec",
                  "'" + KestraProgram() + "' --headless --input input.txt -- PLAIN", "/dev/null"},
                 options);
    ASSERT_EQ(tty.status, 0) << tty.out;
    const std::string& out = tty.out;
    // The code 94 selects the bright blue foreground and 0 resets it; the banner must stand
    // between the two.
    size_t blue = out.find("\x1b[94m");
    ASSERT_NE(blue, std::string::npos) << out;
    EXPECT_LT(blue, out.find(BannerLine));
    // This also proves that the banner was printed: if it were missing, the search would start at
    // npos and find nothing, while the comparison above would still hold.
    EXPECT_NE(out.find("\x1b[0m", out.find(BannerLine)), std::string::npos);
}

} // namespace
