// The test-support library itself: child processes end, report and are killed as
// promised, temporary folders go away with everything in them, case names are names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "testing/case_name.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// cat ends only at the end of its input, so this also shows that standard input is closed after
// the text.
TEST(RunChild, GivesTheInputAndKeepsTheStreamsApart) {
    ChildOptions options;
    options.input = "one\ntwo\n";
    ChildResult r = RunChild({"sh", "-c", "cat; echo oops >&2; exit 3"}, options);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "one\ntwo\n");
    EXPECT_EQ(r.err, "oops\n");
    EXPECT_FALSE(r.timedOut);
}

// With two separate captures nobody could tell that b was written between a and c.
TEST(RunChild, ErrorIntoOutKeepsTheOrderWritten) {
    ChildOptions options;
    options.errorIntoOut = true;
    ChildResult r = RunChild({"sh", "-c", "echo a; echo b >&2; echo c"}, options);
    EXPECT_EQ(r.out, "a\nb\nc\n");
    EXPECT_EQ(r.err, "");
}

// printf repeats its format for each argument, so every "|" marks where one ended. A shell in
// between would expand $HOME and split at the semicolon.
TEST(RunChild, ArgumentsReachTheProgramAsTheyAre) {
    ChildResult r = RunChild({"printf", "%s|", "a b", "'c'", "$HOME", ";x"});
    EXPECT_EQ(r.out, "a b|'c'|$HOME|;x|");
}

TEST(RunChild, FolderAndEnvironment) {
    TempFolder folder;
    ChildOptions options;
    options.folder = folder.Path();
    // ${HOME-unset} prints "unset" only when HOME is not defined; a HOME that was merely empty
    // would print nothing. That tells removing from emptying.
    options.env = {"TEST_SUPPORT_SET=yes", "HOME="};
    ChildResult r =
        RunChild({"sh", "-c", "pwd; echo \"$TEST_SUPPORT_SET ${HOME-unset}\""}, options);
    // pwd may print the path with links resolved, hence the canonical form on this side.
    EXPECT_EQ(r.out, fs::canonical(folder.Path()).string() + "\nyes unset\n");
}

TEST(RunChild, AHangIsKilledWithWhatItStarted) {
    ChildOptions options;
    options.seconds = 0.2;
    // The shell waits for its own child: both go with the process group.
    ChildResult r = RunChild({"sh", "-c", "sleep 30; echo late"}, options);
    EXPECT_TRUE(r.timedOut);
    // 9 is SIGKILL, so the status is 137.
    EXPECT_EQ(r.status, 128 + 9);
    EXPECT_EQ(r.out, "");
    // Generous for a loaded machine, yet below the 30 seconds of the sleep: waiting for it to
    // finish would fail here.
    EXPECT_LT(r.wallSeconds, 20);
}

TEST(RunChild, AMissingProgramEndsWith127) {
    ChildResult r = RunChild({"/nonexistent/program"});
    EXPECT_EQ(r.status, 127);
    EXPECT_NE(r.err.find("cannot start /nonexistent/program"), std::string::npos) << r.err;
}

TEST(RunChild, FileSizeLimit) {
    ChildOptions options;
    options.fileSizeLimit = 10;
    TempFolder folder;
    options.folder = folder.Path();
    ChildResult r = RunChild({"sh", "-c", "head -c 100 /dev/zero > big"}, options);
    // Any failure will do, since the write may end by a signal or by an error. The file must
    // exist, though: file_size throws when it does not.
    EXPECT_NE(r.status, 0);
    EXPECT_LE(fs::file_size(folder.Path("big")), 10u);
}

TEST(RunForked, RunsTheFunctionInACopyOfThisProcess) {
    // Static, so that the lambda can change it without a capture. The child sets its own copy to 2
    // and the parent's stays 1.
    static int state = 1;
    ChildOptions options;
    options.input = "abc";
    ChildResult r = RunForked(
        [] {
            state = 2;
            std::string line;
            std::getline(std::cin, line);
            // Nothing is flushed here, so the text arrives only if buffered output is written out
            // before the child ends.
            std::cout << "read " << line << "\n";
            return 7;
        },
        options);
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.out, "read abc\n");
    EXPECT_EQ(state, 1);
}

TEST(TempFolder, IsRemovedWithReadOnlyContents) {
    std::string path;
    {
        TempFolder folder;
        path = folder.Path();
        EXPECT_TRUE(fs::is_directory(path));
        fs::create_directories(folder.Path("a/b"));
        WriteFile(folder.Path("a/b/file"), "x");
        // Rights are taken away from the inside out: once "a" has none, an ordinary user can no
        // longer reach what is below it.
        fs::permissions(folder.Path("a/b/file"), fs::perms::owner_read);
        fs::permissions(folder.Path("a/b"), fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(folder.Path("a"), fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(TempFolder, EnterComesBackAndEachFolderIsItsOwn) {
    const fs::path before = fs::current_path();
    {
        // Destroyed in reverse order: two, which was never entered, leaves the current folder
        // alone, then one restores it.
        TempFolder one, two;
        EXPECT_NE(one.Path(), two.Path());
        one.Enter();
        EXPECT_EQ(fs::current_path(), fs::canonical(one.Path()));
        WriteFile("here", "bytes");
        EXPECT_EQ(ReadFile(one.Path("here")), "bytes");
    }
    EXPECT_EQ(fs::current_path(), before);
}

// A forked child that ends normally (as death tests do) runs the destructors of the
// program-wide folders it shares with its parent: they must stay for the parent.
TEST(TempFolder, AForkedChildThatEndsNormallyLeavesTheParentsFolders) {
    // Made before the fork, so that the child inherits the folder object and its destructor runs
    // there at exit.
    const std::string path = MakeTempFolder();
    ChildResult r = RunForked([] {
        // The return below is never reached; it only gives the lambda its int result.
        std::exit(0);
        return 1;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fs::is_directory(path));
}

// A run of other characters becomes one underscore, with none at either end. An apostrophe
// vanishes without splitting its word, and a text with nothing left becomes "empty".
TEST(CaseName, LettersAndDigitsJoinedByUnderscores) {
    EXPECT_EQ(CaseName("arc from 350 to 10 degrees"), "arc_from_350_to_10_degrees");
    EXPECT_EQ(CaseName("  (x1 + 1, y1 + 1)! "), "x1_1_y1_1");
    EXPECT_EQ(CaseName("the script's own link"), "the_scripts_own_link");
    EXPECT_EQ(CaseName("$%"), "empty");
}

} // namespace
