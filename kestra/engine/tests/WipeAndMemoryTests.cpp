// Parts of the engine that can be watched only from inside: the steps of the "we" wipe and
// the end of the program when memory runs out.
#include <gtest/gtest.h>

#include <array>
#include <new>
#include <optional>
#include <vector>

#include "engine/Drawing.h"
#include "ui/Memory.h"

namespace {

TEST(ExplodeTest, GrowsFromACentredLineWithAcceleratingSteps) {
    ExplodeSteps e;
    StartExplode(e, 0, 0, 100, 20);
    std::vector<std::array<int, 4>> rects;
    while (NextExplodeStep(e))
        rects.push_back({e.cx - e.w, e.cx + e.w, e.cy - e.h, e.cy + e.h});
    ASSERT_GE(rects.size(), 2u);
    EXPECT_EQ(rects.front(), (std::array<int, 4>{9, 91, 9, 11}));
    EXPECT_EQ(rects[1], (std::array<int, 4>{7, 93, 7, 13}));
    // The last step must fill the area exactly, with half sizes 50 by 10, and not overshoot it.
    EXPECT_EQ(rects.back(), (std::array<int, 4>{0, 100, 0, 20}));
}

TEST(ExplodeTest, AnAreaTurnedInsideOutEndsAtOnce) {
    ExplodeSteps e;
    StartExplode(e, 100, 20, 0, 0);
    int steps = 0;
    // An inverted area must yield one step and then the end; the cap keeps a broken end condition
    // from hanging the test.
    while (NextExplodeStep(e) && steps < 1000)
        steps++;
    EXPECT_EQ(steps, 1);
}

TEST(MemoryTest, ExhaustedHeapEndsWithRuntimeError203) {
#if defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test, so the child process below is not started in such a build.
    GTEST_SKIP() << "the address sanitizer ends the program itself when memory runs out";
#endif
    EXPECT_EXIT(
        {
            InstallOutOfMemoryHandler();
            volatile size_t huge = size_t(1) << 62;
            char* p = new char[huge];
            p[0] = 1;
        },
        testing::ExitedWithCode(203), "");
}

TEST(MemoryTest, BlockMemoryThatCannotBeHadIsRefusedQuietly) {
    InstallOutOfMemoryHandler();
    // Sizes of zero and below must come back as null without the installed handler ending the
    // program, which would take the whole test run with it.
    EXPECT_EQ(TryTakeMemory(0), nullptr);
    EXPECT_EQ(TryTakeMemory(-5), nullptr);
    uint8_t* block = TryTakeMemory(40000);
    ASSERT_NE(block, nullptr);
    GiveMemory(block);
    EXPECT_EQ(block, nullptr);
    // The handler is process-wide; left in place, it would end the program on a failed allocation
    // in a later test.
    std::set_new_handler(nullptr);
}

} // namespace

// The reader and the launcher in this process, headless.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Launcher.h"
#include "engine/Script.h"
#include "host/Host.h"
#include "testing/case_name.h"
#include "testing/temp_folder.h"
#include "ui/SharedState.h"
#include "ui/Video.h"

namespace {

class InProcessTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A function-local static is initialised once per process, while this function runs again
        // for the derived Launcher suite, so the host is started a single time and its result
        // remembered.
        static bool started = [] {
            char program[] = "kestra_engine_tests";
            char headless[] = "--headless";
            char* argv[] = {program, headless, nullptr};
            return HostStart(2, argv);
        }();
        ASSERT_TRUE(started);
        SetupVideoMode(16);
    }
    void SetUp() override {
        folder.emplace();
        dir = folder->Path();
    }
    void TearDown() override {
        // The script is closed while its folder still exists; only then is the folder given up.
        CloseScript();
        folder.reset();
    }
    std::string Write(const std::string& name, const std::string& content) {
        std::string path = dir + "/" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before anyone uses its path.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::optional<TempFolder> folder;
    std::string dir;
};

TEST_F(InProcessTest, ReaderSplitsAtCarriageReturnsAndCountsBytes) {
    std::string longLine(150, 'x');
    OpenScript(Write("S", "ab\ncd\r\r\n" + longLine + "\rlast"));
    // The terms are the bytes up to the first CR, the CR LF after it, the 150 x with their CR, and
    // "last": 163 in all.
    EXPECT_EQ(BytesLeft, 6 + 2 + 151 + 4);
    ReadScriptLine();
    EXPECT_EQ(ScriptLine, "abcd");
    ReadScriptLine();
    EXPECT_EQ(ScriptLine, ""); // the LF after the second CR is dropped, then the long line
    ReadScriptLine();
    // A line keeps 100 characters; the other 50 are read up to the CR and dropped.
    EXPECT_EQ(ScriptLine.View(), longLine.substr(0, 100));
    ReadScriptLine();
    EXPECT_EQ(ScriptLine, "last");
    EXPECT_EQ(BytesLeft, 0);
    ReadScriptLine();
    EXPECT_EQ(ScriptLine, "");
}

TEST_F(InProcessTest, ScrambledLinesAreDecodedAndTrailingBlanksOfNamesIgnored) {
    // 0xD1 decodes to a comment; 0x17, 0x18, 0x19 are the blank, 1 and L.
    Write("S", std::string("\xD1\r\n\x57\x3C\x17\x18\x19\r\n", 9));
    OpenScript(dir + "/S  ");
    EXPECT_TRUE(ScrambledFile);
    ReadScriptLine();
    ReadScriptLine();
    EXPECT_EQ(ScriptLine, "P5 1L");
    // Positions count from 1: 2 is the digit 5, and once the number and the blank behind it are
    // passed the position is 4, at the 1.
    ParsePos = 2;
    EXPECT_EQ(NextNumber(), 5);
    EXPECT_EQ(ParsePos, 4);
}

TEST_F(InProcessTest, ReleasedBufferContinuesAtTheFirstUnreadByte) {
    OpenScript(Write("S", "one\r\ntwo\r\nthree\r\n"));
    ReadScriptLine();
    ReleaseReadBuffer();
    EXPECT_FALSE(BufferHeld);
    ReacquireReadBuffer();
    ReadScriptLine();
    EXPECT_EQ(ScriptLine, "two"); // the LF left over from "one" is dropped
    ReadScriptLine();
    EXPECT_EQ(ScriptLine, "three");
}

struct LaunchCase {
    const char* name;
    bool handled;
    int status; // -1: not a program
    const char* args;
};

class Launcher : public InProcessTest, public testing::WithParamInterface<LaunchCase> {};

TEST_P(Launcher, LeavesTheDosCodeInStatusCode) {
    const LaunchCase& c = GetParam();
    std::string program = Write("OK.EXE", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // Copied into a string, because setenv may invalidate the text getenv points to.
    std::string oldPath = getenv("PATH");
    setenv("PATH", dir.c_str(), 1);
    // Set to a value that no checked case expects, so a code left by an earlier case cannot pass
    // for this one's.
    StatusCode = -1;
    EXPECT_EQ(RunOrShowFile(c.name, false), c.handled);
    setenv("PATH", oldPath.c_str(), 1);
    if (c.status >= 0) {
        EXPECT_EQ(StatusCode, c.status);
    }
    EXPECT_EQ(ArgText, c.args);
    EXPECT_EQ(ScriptLine, "  ");
}

// The split takes away one blank only: "OK.EXE  two" leaves " two", with the second blank kept in
// the arguments.
INSTANTIATE_TEST_SUITE_P(Names, Launcher,
                         testing::Values(LaunchCase{"NOPE.EXE /x 1", true, 2, "/x 1"},
                                         LaunchCase{"ok.exe", true, 0, ""},
                                         LaunchCase{"OK.EXE  two", true, 0, " two"},
                                         // A blank in the first three positions does not split.
                                         LaunchCase{"A B.COM", true, 2, ""},
                                         // Four characters are no extension.
                                         LaunchCase{".EXE", false, -1, ""},
                                         LaunchCase{"NOTES.TXT", false, -1, ""},
                                         LaunchCase{"MISSING.PCX 10 20", true, -1, "10 20"}),
                         NameOfCase());

} // namespace
