// A second process that can write into the destination swaps the extractor's temporary
// names for links to a file outside while the workers write (hard links, then symbolic
// ones): the outside file stays as it was, no extracted name leads to it, and every file is
// extracted right or the run says which could not be.
#include "balex/tests/archive_fixture.h"
#include "testing/child_process.h"

#include <dirent.h>
#include <filesystem>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum { FILES = 400 };

struct SwapCase {
    const char* name;
    bool hard; // hard links, else symbolic links
};

class SwapTest : public TempDirTest, public ::testing::WithParamInterface<SwapCase> {
  protected:
    static std::string Name(int i) { return "f" + std::to_string(i) + ".txt"; }
    static Bytes Content(int i) { return Words(size_t(2000 + i * 37 % 3000), unsigned(i)); }

    // Every temporary name of the folder replaced by a link to the victim, once each.
    int SwapAll(const std::string& dir, const std::string& victim, int budget) {
        int swapped = 0;
        DIR* d = opendir(dir.c_str());
        if (!d) return 0;
        while (struct dirent* e = readdir(d)) {
            if (swapped >= budget) break;
            std::string name = e->d_name;
            if (name.rfind(".verto-", 0) != 0 || name.size() < 4 ||
                name.compare(name.size() - 4, 4, ".tmp") != 0)
                continue;
            std::string path = dir + "/" + name;
            if (unlink(path.c_str()) != 0) continue;
            int made = GetParam().hard ? link(victim.c_str(), path.c_str())
                                       : symlink(victim.c_str(), path.c_str());
            swapped += made == 0;
        }
        closedir(d);
        return swapped;
    }
};

TEST_P(SwapTest, NothingOutsideIsWrittenAndEveryFileIsRightOrReported) {
    Bytes records;
    uint32_t total = 0;
    for (int i = 0; i < FILES; i++) {
        // Some read-only, so that the attribute is applied too.
        records += MakeRecord(Name(i), Content(i), 0x52A66000, i % 5 == 0 ? 0x21 : 0x20);
        total += uint32_t(Content(i).size());
    }
    WriteBytes("ARCH.EXE", VertoImage() + PackHeader(total, FILES) + records);
    chmod("ARCH.EXE", 0755);
    MakeDir("dest");
    MakeDir("outside");
    const std::string victim = (dir_ / "outside/victim").string();
    MakeFile(victim, "precious");
    chmod(victim.c_str(), 0644);

    setenv("VERTO_WORKERS", "4", 1);
    ChildOptions options;
    options.folder = (dir_ / "dest").string();
    options.errorIntoOut = true;
    RunningChild child;
    ASSERT_TRUE(
        StartChild(UnpackCommand((dir_ / "ARCH.EXE").string(), {"--yes"}), options, &child));
    unsetenv("VERTO_WORKERS");
    // Bounded in count and time: the swaps stop when the run ends, after 20,000 or 20 s.
    int swaps = 0;
    const std::string dest = (dir_ / "dest").string();
    for (int round = 0; round < 200000 && swaps < 20000; round++) {
        swaps += SwapAll(dest, victim, 20000 - swaps);
        siginfo_t info = {};
        if (waitid(P_PID, id_t(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != 0)
            break;
        if (round % 64 == 63) usleep(1000);
    }
    ChildResult r = FinishChild(&child, 60);
    ASSERT_FALSE(r.timedOut);

    struct stat st;
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    const ino_t victim_inode = st.st_ino;
    int right = 0;
    for (const auto& entry : fs::directory_iterator(dest)) {
        const std::string path = entry.path().string();
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        const std::string name = entry.path().filename().string();
        if (name.rfind(".verto-", 0) == 0) continue; // a link the swapper left
        EXPECT_FALSE(S_ISLNK(st.st_mode)) << name;
        EXPECT_NE(st.st_ino, victim_inode) << name;
    }
    for (int i = 0; i < FILES; i++)
        right += fs::exists(dest + "/" + Name(i)) && ReadFile(dest + "/" + Name(i)) == Content(i);
    if (r.status == 0) {
        EXPECT_EQ(right, FILES) << r.out;
    } else {
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("Unable to create"), std::string::npos) << r.out;
    }
    RecordProperty("swaps", swaps);
}

INSTANTIATE_TEST_SUITE_P(Links, SwapTest,
                         ::testing::Values(SwapCase{"hard", true}, SwapCase{"symbolic", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
