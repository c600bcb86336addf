// Files that change under balex after the folder was listed: one deleted, one turned into a
// folder, one cut while it is read. Each is named; the first two are left out, the cut one
// is packed as far as it was read and reported; the rest is packed and the run ends with 1.
#include "balex/tests/archive_fixture.h"
#include "testing/child_process.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class ChangingFilesTest : public TempDirTest {
  protected:
    // The size of balex's temporary archive in the folder, -1 while there is none.
    static long TempSize() {
        for (const auto& e : fs::directory_iterator("."))
            if (e.path().filename().string().rfind(".balex-", 0) == 0) return long(e.file_size());
        return -1;
    }
};

TEST_F(ChangingFilesTest, NamedLeftOutOrReportedAndTheRestPacked) {
    MakeFile("A.TXT", Words(30000000, 5));
    MakeFile("B.TXT", "deleted meanwhile");
    MakeFile("C.TXT", "a folder meanwhile");
    MakeFile("D.TXT", "stays as it is");
    setenv("BALEX_WORKERS", "1", 1);
    ChildOptions options;
    options.folder = dir_.string();
    options.errorIntoOut = true;
    RunningChild child;
    ASSERT_TRUE(StartChild({BinPath("balex"), "*.TXT", "OUT"}, options, &child));
    unsetenv("BALEX_WORKERS");
    // The folder is listed before the first file is read: once the archive grows, A.TXT is
    // being read and the others are waiting their turn.
    for (int i = 0; i < 20000 && TempSize() < 200000; i++)
        usleep(1000);
    ASSERT_GT(TempSize(), 0) << "balex never started";
    ASSERT_EQ(truncate("A.TXT", 4000000), 0);
    fs::remove("B.TXT");
    fs::remove("C.TXT");
    fs::create_directory("C.TXT");
    ChildResult r = FinishChild(&child, 120);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "No longer a file, left out: B.TXT")) << r.out;
    EXPECT_TRUE(Contains(r.out, "No longer a file, left out: C.TXT")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Changed while packing: A.TXT")) << r.out;
    ProgramResult list = RunProgram(UnpackCommand((dir_ / "OUT.EXE").string(), {"--names"}));
    EXPECT_EQ(list.status, 0) << list.out;
    EXPECT_EQ(list.out, "A.TXT\nD.TXT\n");
    // What the archive holds of A.TXT are bytes it had.
    MakeDir("x");
    EXPECT_EQ(
        RunProgram(UnpackCommand((dir_ / "OUT.EXE").string(), {"--yes", "--target", "x"})).status,
        0);
    EXPECT_EQ(ReadFile("x/D.TXT"), "stays as it is");
    const std::string a = ReadFile("x/A.TXT");
    EXPECT_GT(a.size(), 0u);
    EXPECT_LE(a.size(), 30000000u);
    EXPECT_EQ(a, Words(30000000, 5).substr(0, a.size()));
}

} // namespace
