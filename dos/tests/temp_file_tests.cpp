// A file for a name that does not exist yet is written without a name and put in place
// only when complete, whatever came to that name meanwhile: nothing the name leads to is
// written through, and no temporary file or handle is left behind.
#include "dos/temp_file.h"
#include "dos/tests/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TempFileTest : public TempDirTest {};

int OpenHandles() {
    int n = 0;
    for (auto& e : fs::directory_iterator("/proc/self/fd"))
        n += !e.path().empty();
    return n;
}

// The entries of the folder, temporary names included, as "name" or "name/" for folders.
std::string Entries(const std::string& dir = ".") {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names)
        all += n + " ";
    return all;
}

TEST_F(TempFileTest, ANewFileTakesItsNameWhateverCameThere) {
    struct Case {
        const char* name;
        const char* path;                      // asked for
        void (*meanwhile)(const std::string&); // what comes to the name before the commit
        bool committed;
        const char* entries; // of the folder afterwards
    } cases[] = {
        {"nothing", "new.txt", [](const std::string&) {}, true, "new.txt victim "},
        {"a file", "new.txt", [](const std::string& p) { WriteFile(p, "old"); }, true,
         "new.txt victim "},
        {"a link", "new.txt",
         [](const std::string& p) { ASSERT_EQ(symlink("victim", p.c_str()), 0); }, true,
         "new.txt victim "},
        {"a folder", "new.txt", [](const std::string& p) { fs::create_directory(p); }, false,
         "new.txt/ victim "},
        {"in a subfolder", "sub/new.txt", [](const std::string&) {}, true, "sub/ victim "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& e : fs::directory_iterator("."))
            fs::remove_all(e.path());
        fs::create_directory("sub");
        WriteFile("victim", "precious");
        if (std::string(c.path).find('/') == std::string::npos) fs::remove("sub");
        const int handles = OpenHandles();
        char temp[TEMP_PATH_SIZE];
        int fd = temp_create_new(c.path, "verto", temp);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "complete", 8), 8);
        ASSERT_EQ(close(fd), 0); // closed before it is put in place, as the extractor does
        EXPECT_FALSE(fs::exists(c.path)) << "in place before the commit";
        c.meanwhile(c.path);
        EXPECT_EQ(temp_commit(temp, c.path), c.committed);
        if (!c.committed) temp_discard(temp);
        EXPECT_EQ(Entries(), c.entries);
        if (fs::exists("sub")) {
            EXPECT_EQ(Entries("sub"), "new.txt ");
        }
        struct stat st;
        if (c.committed) {
            ASSERT_EQ(lstat(c.path, &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(ReadFile(c.path), "complete");
        }
        EXPECT_EQ(ReadFile("victim"), "precious");
        EXPECT_EQ(OpenHandles(), handles);
    }
}

TEST_F(TempFileTest, ADiscardedNewFileLeavesNothing) {
    const int handles = OpenHandles();
    char temp[TEMP_PATH_SIZE];
    int fd = temp_create_new("gone.txt", "verto", temp);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "part", 4), 4);
    close(fd);
    temp_discard(temp);
    EXPECT_EQ(Entries(), "");
    EXPECT_EQ(OpenHandles(), handles);
}

} // namespace
