// Start-up and close: the first argument, the wait after a chain, the banner.
#include "Headless.h"

namespace {

constexpr Rgb Black{0, 0, 0};
const char* const BannerLine = "KESTRA presentation runtime";

class StartUpTest : public HeadlessTest {};

TEST_F(StartUpTest, FirstArgument) {
    Write(".CFG", Script({"P5 5"}));
    struct Case {
        const char* name;
        const char* args;
        bool shown; // the argument ran as a screen and kestra waited for a key
    } cases[] = {
        {"no argument runs kestra.cfg", "", false},
        {".CFG alone is a screen name", ".CFG", true},
        {"a missing first screen shows an empty screen and waits", "NOPE", true},
        {"so does a folder", "bin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(Path("shots/s.png").c_str());
        RunResult r = Kestra(c.args, "shot s\nkey z\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Exists("shots/s.png"), c.shown);
        EXPECT_NE(r.out.find(BannerLine), std::string::npos);
    }
    Shot s = LoadShot("s");
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.LitInRow(5, 0, 639), 0);
}

TEST_F(StartUpTest, GraphicsModeOfTheAdapter) {
    Write("SCREEN", Script({"P5 5"}));
    struct Case {
        const char* adapter;
        int width, height;
    } cases[] = {{"svga", 640, 350}, {"ega", 640, 350}, {"cga", 640, 200}, {"hercules", 720, 348}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        RunResult r = Kestra("SCREEN", "shot s\nkey z\n", std::string("--adapter ") + c.adapter);
        EXPECT_EQ(r.status, 0) << r.err;
        Shot s = LoadShot("s");
        ASSERT_TRUE(s.Loaded());
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_NE(s.At(5, 5), Black);
    }
}

TEST_F(StartUpTest, WaitAfterTheChain) {
    Write("WAITS", Script({"P5 5"}));
    Write("NOWAIT", Script({"P5 5", "u"}));
    Write("LEAVES", Script({"J WAITS"})); // a chain ending on another screen: no wait
    struct Case {
        const char* first;
        int status; // 3: kestra waited for input that never came
    } cases[] = {{"WAITS", 3}, {"NOWAIT", 0}, {"LEAVES", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        RunResult r = Kestra(c.first, "");
        EXPECT_EQ(r.status, c.status) << r.err;
    }
}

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
    for (size_t end; (end = plain.out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = plain.out.substr(start, end - start);
        if (line.empty()) continue;
        lines++;
        int chars = 0;
        for (unsigned char ch : line.substr(13))
            chars += (ch & 0xC0) != 0x80;
        EXPECT_EQ(chars, 54) << line;
    }
    EXPECT_EQ(lines, 7);

    RunResult quiet = Kestra("QUIET", "");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out.find(BannerLine), std::string::npos);
}

// On a terminal the banner is light blue; `script` gives kestra a terminal of its own.
TEST_F(StartUpTest, BannerIsLightBlueOnATerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    Write("PLAIN", Script({"u"}));
    Write("input.txt", "");
    std::string command = "cd '" + dir + "' && script -qec \"" + KESTRA_BIN +
                          " --headless --input input.txt -- PLAIN\" /dev/null >tty.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string out = Read("tty.txt");
    size_t blue = out.find("\x1b[94m");
    ASSERT_NE(blue, std::string::npos) << out;
    EXPECT_LT(blue, out.find(BannerLine));
    EXPECT_NE(out.find("\x1b[0m", out.find(BannerLine)), std::string::npos);
}

} // namespace
