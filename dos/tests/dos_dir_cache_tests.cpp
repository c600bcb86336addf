#include "dos/dos_dir_cache.h"
#include "dos/dos_name.h"
#include "dos/tests/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

// Runs with the kept listings installed, and compares each answer with that of reading
// the folders afresh.
class DosDirCacheTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dos_dir_cache_clear();
        dos_dir_cache_start();
    }
    void TearDown() override {
        dos_set_case_search(nullptr);
        dos_dir_cache_clear();
        TempDirTest::TearDown();
    }
    static std::string Resolve(const char* name, bool create) {
        char out[256];
        return dos_resolve(name, out, sizeof out, create) ? out : "<fail>";
    }
    static std::string Fresh(const char* name, bool create) {
        dos_set_case_search(nullptr);
        std::string r = Resolve(name, create);
        dos_dir_cache_start();
        return r;
    }
    // Gives the folder an old time, as a folder that has settled has; a change made after
    // it within the same tick of the clock leaves that time as it is (Settle again).
    static void Settle(const char* dir = ".") {
        struct timespec old[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
        ASSERT_EQ(utimensat(AT_FDCWD, dir, old, 0), 0);
    }
    static void ExpectSameAsFresh(const char* name, bool create, const char* want) {
        EXPECT_EQ(Resolve(name, create), Fresh(name, create)) << name;
        EXPECT_EQ(Resolve(name, create), want) << name;
    }
};

TEST_F(DosDirCacheTest, AnswersAsAFreshReadingOfTheFolder) {
    MakeDir("Sub");
    MakeFile("Sub/Data.TXT");
    MakeFile("b.TXT");
    MakeFile("B.txt");
    MakeFile("b.txt2");
    MakeFile("file");
    MakeDir("FILE");
    MakeFile("FILE/x");
    MakeDir("pics");
    MakeFile("pics/Logo.PIC");
    Settle();
    Settle("Sub");
    struct Case {
        const char* name;
        bool create;
        const char* want;
    } cases[] = {
        {"B.TXT", false, "B.txt"},   // the first of two in byte order
        {"b.tXT", false, "B.txt"},   //
        {"B.TXT2", false, "b.txt2"}, // a longer name is another name
        {"SUB\\DATA.txt", false, "Sub/Data.TXT"},
        {"sub\\data.txt", false, "Sub/Data.TXT"},
        {"File\\X", false, "FILE/x"}, // only the directory leads on
        {"File", false, "FILE"},      // the smallest of a file and a folder
        {"PICS\\logo.pic", false, "pics/Logo.PIC"},
        {"sub\\none.txt", false, "<fail>"},
        {"sub\\New.Txt", true, "Sub/New.Txt"},
        {"C:\\nothere\\x", false, "<fail>"},
    };
    for (int round = 0; round < 2; round++) // listed, then kept
        for (const Case& c : cases)
            ExpectSameAsFresh(c.name, c.create, c.want);
}

// Each change is made within one tick of the folder's clock: its time stays the same.
TEST_F(DosDirCacheTest, SeesChangesMadeWithinOneTick) {
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* name;
        const char* want;
    } cases[] = {
        {"created", [] { MakeFile("Late.DAT"); }, "late.dat", "Late.DAT"},
        {"removed", [] { remove("Early.DAT"); }, "EARLY.dat", "<fail>"},
        {"renamed", [] { rename("Early.DAT", "early.Dat"); }, "EARLY.dat", "early.Dat"},
        {"removed the first of two",
         [] {
             MakeFile("EARLY.dat");
             remove("EARLY.dat");
         },
         "early.DAT", "Early.DAT"},
        {"folder made a file",
         [] {
             std::filesystem::remove_all("Dir");
             MakeFile("DIR");
         },
         "dir\\x", "<fail>"},
    };
    for (const Case& c : cases) {
        for (const auto& e : std::filesystem::directory_iterator("."))
            std::filesystem::remove_all(e.path());
        MakeFile("Early.DAT");
        MakeDir("Dir");
        MakeFile("Dir/x");
        Settle();
        dos_dir_cache_clear();
        Resolve("early.dat", false);
        Resolve("late.dat", false);
        Resolve("dir\\x", false);
        c.change();
        Settle();
        EXPECT_EQ(Resolve(c.name, false), c.want) << c.what;
        EXPECT_EQ(Fresh(c.name, false), c.want) << c.what;
    }
}

// A folder changed just before it was listed may still change within its clock's tick,
// even to a name that comes first: it is listed again until it has settled.
TEST_F(DosDirCacheTest, ListsARecentlyChangedFolderAgain) {
    MakeFile("b.txt");
    struct stat st;
    ASSERT_EQ(stat(".", &st), 0);
    EXPECT_EQ(Resolve("B.TXT", false), "b.txt");
    MakeFile("B.txt");
    struct timespec same[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, ".", same, 0), 0);
    EXPECT_EQ(Resolve("B.TXT", false), "B.txt");
}

TEST_F(DosDirCacheTest, RepeatedLookUpsReadTheFolderOnce) {
    MakeDir("Screens");
    MakeFile("Screens/Title.SCR");
    MakeFile("Screens/Menu.SCR");
    Settle();
    Settle("Screens");
    long before = dos_dir_cache_scans();
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(Resolve("SCREENS\\TITLE.SCR", false), "Screens/Title.SCR");
        EXPECT_EQ(Resolve("screens\\menu.scr", false), "Screens/Menu.SCR");
    }
    EXPECT_EQ(dos_dir_cache_scans() - before, 2); // "." and Screens
    MakeFile("Screens/End.SCR");
    Settle("Screens");
    EXPECT_EQ(Resolve("SCREENS\\END.SCR", false), "Screens/End.SCR");
    EXPECT_EQ(dos_dir_cache_scans() - before, 3);
}

} // namespace
