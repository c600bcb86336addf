// Workers killed from outside while the extractor runs: the run says so once, and the
// extractor takes their records and the rest itself, so that every file comes out right.
#include "balex/tests/archive_fixture.h"
#include "testing/child_process.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum { FILES = 300 };

std::string Name(int i) {
    return "big" + std::to_string(i) + ".txt";
}

Bytes Content(int i) {
    return Words(size_t(60000 + i * 131 % 20000), unsigned(i));
}

// The processes whose parent is pid.
std::vector<int> ChildrenOf(int pid) {
    std::vector<int> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the command may hold blanks, so after its ')'.
        size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state;
        int parent = 0;
        if (sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
            children.push_back(std::stoi(name));
    }
    return children;
}

class KilledWorkerTest : public TempDirTest, public ::testing::WithParamInterface<int> {};

TEST_P(KilledWorkerTest, NoFileIsLost) {
    Bytes records;
    uint32_t total = 0;
    for (int i = 0; i < FILES; i++) {
        records += MakeRecord(Name(i), Content(i));
        total += uint32_t(Content(i).size());
    }
    WriteBytes("ARCH.EXE", VertoImage() + PackHeader(total, FILES) + records);
    chmod("ARCH.EXE", 0755);
    MakeDir("dest");
    setenv("VERTO_WORKERS", "4", 1);
    ChildOptions options;
    options.folder = (dir_ / "dest").string();
    options.input = "y";
    options.errorIntoOut = true;
    RunningChild child;
    ASSERT_TRUE(StartChild(UnpackCommand((dir_ / "ARCH.EXE").string()), options, &child));
    unsetenv("VERTO_WORKERS");
    // Once the first files are being written, GetParam() of the workers are killed.
    EXPECT_TRUE(WaitForChildOutput(&child, "big3.txt"));
    std::vector<int> workers = ChildrenOf(child.pid);
    EXPECT_GE(workers.size(), size_t(GetParam()));
    for (int k = 0; k < GetParam() && k < int(workers.size()); k++)
        kill(workers[size_t(k)], SIGKILL);
    ChildResult r = FinishChild(&child, 120);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    int right = 0;
    for (int i = 0; i < FILES; i++)
        right += ReadFile((dir_ / "dest" / Name(i)).string()) == Content(i);
    EXPECT_EQ(right, FILES);
    if (GetParam() == 4) {
        EXPECT_NE(r.out.find("An extraction worker ended unexpectedly"), std::string::npos);
    }
    EXPECT_EQ(r.out.find("Error reading"), std::string::npos);
}

// One worker of four, and all of them.
INSTANTIATE_TEST_SUITE_P(Killed, KilledWorkerTest, ::testing::Values(1, 4));

} // namespace
