// Programs and batch files started by screens and script commands: found by DOS name
// rules in the current directory and along PATH, with their command tails as argv.
#include "testing/case_name.h"
#include "testing/headless_kestra.h"

#include "dos/program.h"

#include <fstream>
#include <sstream>

namespace {

constexpr Rgb Black{0, 0, 0};

class ProgramTest : public HeadlessTest {
  protected:
    std::vector<std::string> Argv(const std::string& logName) {
        std::vector<std::string> words;
        std::istringstream in(Read(logName));
        for (std::string w; std::getline(in, w);)
            words.push_back(w);
        return words;
    }
    static std::string Base(const std::string& path) {
        return path.substr(path.find_last_of('/') + 1);
    }
};

struct ScreenProgramCase {
    const char* name;
    const char* screen;
    const char* log;
    std::vector<std::string> argv; // after the program's path
    const char* program;
};

class ScreenNamedProgram : public ProgramTest,
                           public testing::WithParamInterface<ScreenProgramCase> {};

TEST_P(ScreenNamedProgram, GetsItsArguments) {
    const ScreenProgramCase& c = GetParam();
    WriteArgvRecorder("bin/DEMO.EXE", "demo.log");
    WriteArgvRecorder("bin/command.com", "command.log");
    // The screen loop returns after a program; the chain ended where it began, so kestra
    // waits for a key.
    RunResult r = Kestra(c.screen, "shot s\nkey z\n");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> argv = Argv(c.log);
    ASSERT_FALSE(argv.empty());
    EXPECT_EQ(Base(argv[0]), c.program);
    EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end()), c.argv);
    // Back in the graphics mode afterwards, with an empty screen.
    Shot s = LoadShot("s");
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 350);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenNamedProgram,
    testing::Values(
        ScreenProgramCase{
            "program with arguments", "'DEMO.EXE /X 1'", "demo.log", {"/X", "1"}, "DEMO.EXE"},
        ScreenProgramCase{
            "DOS names ignore case", "'demo.exe /X 1'", "demo.log", {"/X", "1"}, "DEMO.EXE"},
        ScreenProgramCase{"program alone", "DEMO.EXE", "demo.log", {}, "DEMO.EXE"},
        ScreenProgramCase{"batch file with arguments",
                          "'SETUP.BAT A B'",
                          "command.log",
                          {"/c", "SETUP.BAT", "A", "B"},
                          "command.com"},
        ScreenProgramCase{
            "batch file alone", "SETUP.BAT", "command.log", {"/c", "SETUP.BAT"}, "command.com"}),
    NameOfCase());

TEST_F(ProgramTest, ScriptCommandsStartProgramsOverTheGraphicsScreen) {
    WriteArgvRecorder("bin/EDIT.COM", "edit.log");
    WriteArgvRecorder("bin/VPLAY.EXE", "vplay.log");
    WriteArgvRecorder("bin/ORATO.EXE", "orato.log");
    WriteArgvRecorder("lettra.exe", "lettra.log");
    Write("SCREEN", Script({"P5 5", "s EDIT.COM NOTES.TXT", "v HELLO.VOC", "i Good  day", "f 1 2",
                            "s NOPE.EXE", "P7 7"}));
    RunResult r = Kestra("SCREEN", "shot s\nkey z\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Argv("edit.log"), (std::vector<std::string>{Path("bin/EDIT.COM"), "NOTES.TXT"}));
    EXPECT_EQ(Argv("vplay.log"),
              (std::vector<std::string>{Path("bin/VPLAY.EXE"), "/q", "HELLO.VOC"}));
    EXPECT_EQ(Argv("orato.log"), (std::vector<std::string>{Path("bin/ORATO.EXE"), "Good", "day"}));
    // "f": the whole line with its blanks turned into byte 225, as one word.
    std::vector<std::string> lettra = Argv("lettra.log");
    ASSERT_EQ(lettra.size(), 2u);
    EXPECT_EQ(lettra[1], "f\xe1"
                         "1\xe1"
                         "2");
    // No text mode for these commands: the drawing stays, and a missing program is no
    // reason to stop.
    Shot s = LoadShot("s");
    ASSERT_TRUE(s.Loaded());
    EXPECT_NE(s.At(5, 5), Black);
    EXPECT_NE(s.At(7, 7), Black);
}

TEST_F(ProgramTest, TextModeCommandAndMissingScreenProgram) {
    WriteArgvRecorder("bin/TOOL.EXE", "tool.log");
    Write("SCREEN", Script({"P5 5", "h TOOL.EXE -a", "P7 7"}));
    RunResult r = Kestra("SCREEN", "shot s\nkey z\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Argv("tool.log").size(), 2u);
    Shot s = LoadShot("s");
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.At(5, 5), Black); // the text mode in between erased the screen
    EXPECT_NE(s.At(7, 7), Black);

    r = Kestra("MISSING.EXE", "shot s\nkey z\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// The host's program start on its own: DOS codes and the DOS name rules.
class ProgramStartTest : public HeadlessTest {};

TEST_F(ProgramStartTest, FindsByDosNameRulesAndReportsDosCodes) {
    WriteArgvRecorder("bin/Tool.Exe", "tool.log");
    Write("bin/PLAIN.EXE", "not a program\n");
    Write("bin/GARBAGE.EXE", std::string("\x01\x02\x03 garbage", 11), true);
    std::string oldPath = getenv("PATH");
    setenv("PATH", (Path("nowhere") + "::" + Path("bin")).c_str(), 1);
    char found[1024];
    EXPECT_TRUE(program_find("TOOL.EXE", true, found, sizeof found));
    EXPECT_EQ(std::string(found), Path("bin/Tool.Exe"));
    EXPECT_FALSE(program_find("TOOL.EXE", false, found, sizeof found));
    EXPECT_FALSE(program_find("bin", true, found, sizeof found)); // a directory is no program
    EXPECT_FALSE(program_find("NOPE.EXE", true, found, sizeof found));

    EXPECT_EQ(program_start(Path("bin/Tool.Exe").c_str(), "  a   b ", nullptr), dos_ok);
    std::ifstream log(Path("tool.log"));
    std::stringstream words;
    words << log.rdbuf();
    EXPECT_EQ(words.str(), Path("bin/Tool.Exe") + "\na\nb\n");
    EXPECT_EQ(program_start(Path("bin/PLAIN.EXE").c_str(), "", nullptr), dos_access_denied);
    EXPECT_EQ(program_start(Path("bin/GARBAGE.EXE").c_str(), "", nullptr), dos_bad_format);
    EXPECT_EQ(program_start(Path("bin/NONE.EXE").c_str(), "", nullptr), dos_not_found);
    setenv("PATH", oldPath.c_str(), 1);
}

} // namespace
