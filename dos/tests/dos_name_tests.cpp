#include "dos/dos_name.h"
#include "dos/tests/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DosNameTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        MakeDir("Sub");
        MakeDir("sub2");
        MakeFile("Sub/Data.TXT");
        MakeFile("Sub/data.txt2");
        MakeFile("b.TXT");
        MakeFile("B.txt");
        MakeFile("exact.dat");
        MakeFile("EXACT.DAT");
        MakeFile("file");
        MakeFile("FILE");
        MakeDir("FILE2");
        MakeFile("file2");
    }
    std::string Resolve(const char* name, bool create, bool* ok = nullptr) {
        char out[256];
        bool r = dos_resolve(name, out, sizeof out, create);
        if (ok) *ok = r;
        return r ? out : "<fail>";
    }
};

TEST_F(DosNameTest, ResolvesComponentByComponent) {
    struct Case {
        const char* name;
        bool create;
        const char* want;
    } cases[] = {
        {"exact.dat", false, "exact.dat"}, // exact name wins
        {"EXACT.DAT", false, "EXACT.DAT"},
        {"Exact.Dat", false, "EXACT.DAT"},        // first match in byte order
        {"b.txt", false, "B.txt"},                // "B.txt" < "b.TXT"
        {"SUB\\DATA.TXT", false, "Sub/Data.TXT"}, // backslash separators
        {"sub/data.txt", false, "Sub/Data.TXT"},
        {"C:SUB\\DATA.TXT", false, "Sub/Data.TXT"}, // drive dropped
        {"c:sub\\\\data.txt", false, "Sub/Data.TXT"},
        {".\\SUB\\..\\b.TXT", false, "./Sub/../b.TXT"},
        {"sub\\new.txt", true, "Sub/new.txt"},   // kept as written
        {"sub\\DATA.TXT", true, "Sub/Data.TXT"}, // existing match reused
        {"FILE2\\x", true, "FILE2/x"},           // the directory, not the file "file2"
        {"file2\\x", true, "FILE2/x"},
        {"missing.txt", false, "<fail>"},
        {"nodir\\x.txt", true, "<fail>"},
        {"b.txt\\x", true, "<fail>"}, // a file is no directory
        {"", false, "<fail>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.name, c.create), c.want) << c.name;
}

TEST_F(DosNameTest, RootAndTooLong) {
    char out[16];
    EXPECT_TRUE(dos_resolve("C:\\", out, sizeof out, false));
    EXPECT_STREQ(out, "/");
    EXPECT_FALSE(dos_resolve("SUB\\DATA.TXT", out, 8, false));
    EXPECT_FALSE(dos_resolve("exact.dat", out, 9, false)); // 9 + NUL does not fit
}

// The listing answers for the current directory as it was, with the names added since;
// without a listing it knows nothing.
TEST_F(DosNameTest, ListingLacksOnlyNamesNeverSeen) {
    EXPECT_FALSE(dos_listing_lacks("new.txt"));
    dos_listing_start();
    EXPECT_TRUE(dos_listing_lacks("new.txt"));
    EXPECT_FALSE(dos_listing_lacks("B.TXT")); // any case
    EXPECT_FALSE(dos_listing_lacks("sub"));
    MakeFile("late.txt"); // by someone else, after the listing was made
    EXPECT_TRUE(dos_listing_lacks("late.txt"));
    dos_listing_add("New.Txt");
    EXPECT_FALSE(dos_listing_lacks("NEW.TXT"));
    dos_listing_end();
    EXPECT_FALSE(dos_listing_lacks("other.txt"));
}

// A folder of more names than the listing holds: it gives way to the directory itself,
// and every look-up still ends with the right answer.
TEST_F(DosNameTest, AFullListingGivesWayToTheDirectory) {
    dos_listing_start();
    for (int i = 0; i < 140000; i++)
        dos_listing_add(std::to_string(i).c_str());
    EXPECT_FALSE(dos_listing_lacks("new.txt")) << "a listing that gave way knows nothing";
    EXPECT_EQ(Resolve("B.TXT", false), "B.txt");
    EXPECT_EQ(Resolve("new.txt", true), "new.txt");
    dos_listing_end();
}

TEST(DosNameCompare, IgnoresLetterCaseOnly) {
    EXPECT_EQ(dos_name_compare("ABC.TXT", "abc.txt"), 0);
    EXPECT_LT(dos_name_compare("ABC", "abd"), 0);
    EXPECT_NE(dos_name_compare("\x80", "\xa0"), 0);
}

} // namespace
