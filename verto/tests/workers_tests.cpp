// Many records through the extractor's workers, which decode far ahead of the record in
// its turn: a name that comes twice, and an existing file whose question comes after
// hundreds of files decoded ahead. With one worker or many the same screens, the same
// files with the records' time stamps, and no temporary file left.
#include "balex/tests/archive_fixture.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// A record's time stamp of its own: 2020-05-(1 + i % 28) (i % 24):(i % 60):(2 * (i % 30)).
uint32_t StampOf(int i) {
    uint32_t time = uint32_t(i % 30) | uint32_t(i % 60) << 5 | uint32_t(i % 24) << 11;
    uint32_t date = uint32_t(1 + i % 28) | 5u << 5 | uint32_t(2020 - 1980) << 9;
    return time | date << 16;
}

struct WorkersCase {
    const char* name;
    int before, after;   // filler records before and after the marked one
    bool twice;          // the marked name also comes first (else it exists beforehand)
    const char* answers; // the start question, then the marked file's question
    bool replaced;       // the marked file holds the later record's bytes
};

class WorkersTest : public TempDirTest, public ::testing::WithParamInterface<WorkersCase> {
  protected:
    enum { MARKED = 9000 };
    // Fillers of every kind: text and noise, small and large, so that workers finish out
    // of order and the large ones hold up their turn while the others go on ahead.
    static Bytes Filler(int i) {
        size_t size = i % 97 == 5 ? 800000 : size_t(i * 7919 % 5000);
        return i % 4 == 3 ? RandomBytes(size, unsigned(i)) : Words(size, unsigned(i));
    }
    static std::string FillerName(int i) { return "f" + std::to_string(i) + ".txt"; }

    void SetUp() override {
        TempDirTest::SetUp();
        const WorkersCase& c = GetParam();
        Bytes records;
        int count = 0;
        uint32_t total = 0;
        auto add = [&](const std::string& name, const Bytes& content, uint32_t stamp) {
            records += MakeRecord(name, content, stamp);
            count++;
            total += uint32_t(content.size());
        };
        if (c.twice) add("marked.txt", "the first one", StampOf(MARKED + 1));
        for (int i = 0; i < c.before + c.after; i++) {
            if (i == c.before) add("marked.txt", Words(30000, 7), StampOf(MARKED));
            add(FillerName(i), Filler(i), StampOf(i));
        }
        WriteBytes("ARCH.EXE", VertoImage() + PackHeader(total, uint16_t(count)) + records);
        chmod("ARCH.EXE", 0755);
    }
    ProgramResult Extract(int workers, const std::string& dir) {
        MakeDir(dir);
        if (!GetParam().twice) {
            MakeFile(dir + "/marked.txt", "the user's own");
            struct timespec t[2] = {{1000000000, 0}, {1000000000, 0}};
            utimensat(AT_FDCWD, (dir + "/marked.txt").c_str(), t, 0);
        }
        setenv("VERTO_WORKERS", std::to_string(workers).c_str(), 1);
        ProgramResult r =
            RunProgram(UnpackCommand((dir_ / "ARCH.EXE").string()), {dir, GetParam().answers, 60});
        unsetenv("VERTO_WORKERS");
        return r;
    }
    static time_t MTime(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
    }
};

TEST_P(WorkersTest, SameScreensFilesAndTimeStamps) {
    const WorkersCase& c = GetParam();
    std::string first_screens;
    std::map<std::string, std::string> first_files;
    for (int workers : {1, 3, 8}) {
        SCOPED_TRACE(workers);
        std::string dir = "out" + std::to_string(workers);
        ProgramResult r = Extract(workers, dir);
        EXPECT_EQ(r.status, 0) << r.out;
        std::string screens = r.out;
        for (size_t at; (at = screens.find(dir)) != std::string::npos;)
            screens.erase(at, dir.size());
        std::map<std::string, std::string> files = FolderEntries(dir);
        for (const auto& [name, _] : files)
            EXPECT_EQ(name.rfind(".verto-", 0), std::string::npos) << "left behind: " << name;
        EXPECT_EQ(files.size(), size_t(c.before + c.after + 1));
        // Each file has its record's time stamp, whichever process wrote it.
        for (int i = 0; i < c.before + c.after; i += 7)
            EXPECT_EQ(MTime(dir + "/" + FillerName(i)), dos_time_to_unix(StampOf(i))) << i;
        std::string marked = dir + "/marked.txt";
        if (c.replaced) {
            EXPECT_TRUE(ReadBytes(marked) == Words(30000, 7));
            EXPECT_EQ(MTime(marked), dos_time_to_unix(StampOf(MARKED)));
        } else {
            EXPECT_EQ(ReadBytes(marked), c.twice ? "the first one" : "the user's own");
            EXPECT_EQ(MTime(marked), c.twice ? dos_time_to_unix(StampOf(MARKED + 1)) : 1000000000);
        }
        if (workers == 1) {
            first_screens = screens;
            first_files = files;
            EXPECT_TRUE(Contains(screens, "marked.txt already exists")) << screens;
            continue;
        }
        EXPECT_EQ(screens, first_screens);
        EXPECT_TRUE(files == first_files) << "the files differ";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkersTest,
    ::testing::Values(WorkersCase{"TwiceReplaced", 300, 20, true, "yy", true},
                      WorkersCase{"TwiceKept", 300, 20, true, "yn", false},
                      WorkersCase{"ExistingAfterManyReplaced", 700, 30, false, "yy", true},
                      WorkersCase{"ExistingAfterManyKept", 700, 30, false, "yn", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
