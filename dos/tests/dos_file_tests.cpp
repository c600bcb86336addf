/*
 * Exercises the DOS-style file calls against real files in a temporary folder: handles,
 * attributes, time stamps, the current directory, wildcard searches and text formatting. The file
 * and search tests build on TempDirTest, whose helpers make files and read them back by host name,
 * so a result is checked on disk and not only through the DOS calls. Handles are negative on
 * failure, hence the ASSERT_GE before one is used. The formatting test needs no folder and stands
 * alone.
 */
#include "dos/dos_file.h"
#include "dos/dos_find.h"
#include "dos/tests/temp_dir.h"
#include "dos/text_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "testing/child_process.h"

namespace {

class DosFileTest : public TempDirTest {};

TEST_F(DosFileTest, ReadWriteSeekTruncate) {
    int h = dos_create("NEW.BIN");
    ASSERT_GE(h, 0);
    EXPECT_TRUE(dos_write(h, "hello world", 11));
    EXPECT_EQ(dos_tell(h), 11);
    // Offset 6 is the "w": one byte is overwritten in place, giving "hello World", and the cut to
    // 9 bytes then leaves "hello Wor".
    EXPECT_TRUE(dos_seek(h, 6));
    EXPECT_TRUE(dos_write(h, "W", 1));
    EXPECT_TRUE(dos_truncate(h, 9));
    EXPECT_EQ(dos_file_length(h), 9);
    EXPECT_TRUE(dos_close(h));
    EXPECT_EQ(ReadFile("NEW.BIN"), "hello Wor");

    // Opened for writing without truncation, under the existing name in another case.
    h = dos_open_write("new.bin");
    ASSERT_GE(h, 0);
    EXPECT_TRUE(dos_write(h, "J", 1));
    dos_close(h);
    EXPECT_EQ(ReadFile("NEW.BIN"), "Jello Wor");

    h = dos_open_read("New.Bin");
    ASSERT_GE(h, 0);
    char buf[32];
    EXPECT_FALSE(dos_eof(h));
    // The buffer holds 32 bytes but the file only 9, so a short count is a normal result; the end
    // is then reported at once, without a further read that returns 0.
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 9);
    EXPECT_TRUE(dos_eof(h));
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 0);
    dos_close(h);

    EXPECT_TRUE(dos_exists("NEW.bin"));
    EXPECT_TRUE(dos_delete("new.BIN"));
    EXPECT_FALSE(dos_exists("NEW.BIN"));
    EXPECT_LT(dos_open_read("NEW.BIN"), 0);
}

// Only regular files open for reading, and the refusal never waits: a FIFO without a
// writer, a link to an endless device, a folder. The forked child bounds a hang.
TEST_F(DosFileTest, OpenForReadingRefusesWhatIsNoRegularFile) {
    ASSERT_EQ(mkfifo("FIFO", 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", "ZERO"), 0);
    MakeDir("DIR");
    MakeFile("FILE.TXT", "abc");
    ASSERT_EQ(symlink("FILE.TXT", "LINK.TXT"), 0);
    ChildOptions bounded;
    bounded.seconds = 10;
    ChildResult r = RunForked(
        [] {
            // The exit status tells the failures apart: 1 when something other than a regular file
            // opened, 2 when the link to a regular file was refused or got the wrong bound.
            for (const char* name : {"fifo", "ZERO", "dir"})
                if (dos_open_read(name) >= 0 || dos_open_read_path(name) >= 0) return 1;
            // A link is judged by what it leads to: FILE.TXT holds "abc", so the bound is 3.
            int h = dos_open_read("link.txt");
            return h >= 0 && dos_read_bound(h) == 3 ? 0 : 2;
        },
        bounded);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
}

// A file that grows while it is read ends where it ended when it was opened.
TEST_F(DosFileTest, ReadsStopAtTheSizeAtOpen) {
    MakeFile("GROWS.TXT", "0123456789");
    int h = dos_open_read("GROWS.TXT");
    ASSERT_GE(h, 0);
    int w = dos_open_write("GROWS.TXT");
    // Offset 10 is just past the ten digits, so the write makes the file 20 bytes long and leaves
    // the old contents alone.
    ASSERT_TRUE(dos_seek(w, 10));
    ASSERT_TRUE(dos_write(w, "more bytes", 10));
    dos_close(w);
    char buf[64];
    // 4 and then 6 bytes use up the 10 that were there at opening; the next read gives 0 although
    // 10 more now exist.
    EXPECT_EQ(dos_read(h, buf, 4), 4);
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 6);
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 0);
    // Reads at an offset keep the same bound: from 8 only 10 - 8 = 2 bytes remain, and 12 lies
    // beyond it.
    EXPECT_EQ(dos_read_at(h, 8, buf, sizeof buf), 2);
    EXPECT_EQ(dos_read_at(h, 12, buf, sizeof buf), 0);
    dos_close(h);
    // A handle opened for writing has no such bound.
    h = dos_open_write("GROWS.TXT");
    EXPECT_EQ(dos_read_bound(h), -1);
    dos_close(h);
}

TEST_F(DosFileTest, CreateNewNeverFollowsALink) {
    MakeFile("target", "keep");
    ASSERT_EQ(symlink("target", "link"), 0);
    EXPECT_LT(dos_create_new_path("link"), 0);
    EXPECT_EQ(ReadFile("target"), "keep");
    int h = dos_create_new_path("fresh");
    ASSERT_GE(h, 0);
    dos_close(h);
}

TEST_F(DosFileTest, WriteToAFullDiskIsAnError) {
    // On Linux this device opens normally and fails each write for lack of space, so the error
    // must come from dos_write itself.
    int h = dos_open_write("/dev/full");
    ASSERT_GE(h, 0);
    EXPECT_FALSE(dos_write(h, "x", 1));
    dos_close(h);
}

TEST_F(DosFileTest, TimeStampsRoundTripAtTwoSecondResolution) {
    // A zone with summer time makes the July and winter stamps use different offsets; tzset makes
    // the C library take up the change.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // 2021-07-15 13:45:31 local (summer time) and a winter date.
    struct Case {
        // The low half holds hour << 11, minute << 5 and seconds / 2, the high half day, month <<
        // 5 and (year - 1980) << 9. In the first case 15 stands for 30 seconds and 41 for 2021;
        // the second is 0x00210000, midnight on 1 January 1980.
        uint32_t stamp;
    } cases[] = {
        {uint32_t((13 << 11 | 45 << 5 | 15) | (15 | 7 << 5 | 41 << 9) << 16)},
        {uint32_t((0 << 11 | 0 << 5 | 0) | (1 | 1 << 5 | 0 << 9) << 16)},
        {uint32_t((23 << 11 | 59 << 5 | 29) | (31 | 12 << 5 | 20 << 9) << 16)},
    };
    for (const Case& c : cases) {
        int h = dos_create("T.DAT");
        ASSERT_GE(h, 0);
        EXPECT_TRUE(dos_set_time(h, c.stamp));
        uint32_t back = 0;
        EXPECT_TRUE(dos_get_time(h, &back));
        dos_close(h);
        EXPECT_EQ(back, c.stamp);
    }
    // Times before 1980 are given as the first DOS day.
    EXPECT_EQ(dos_time_from_unix(0), 0x00210000u);
    // The zone belongs to the whole process, so it is reset for the tests that run after this one.
    unsetenv("TZ");
    tzset();
}

TEST_F(DosFileTest, ReadOnlyAttribute) {
    MakeFile("a.txt");
    EXPECT_EQ(dos_get_attributes("A.TXT"), DOS_ARCHIVE);
    EXPECT_TRUE(dos_set_attributes("a.txt", DOS_ARCHIVE)); // no read-only: nothing changes
    EXPECT_TRUE(dos_set_attributes("a.txt", DOS_READ_ONLY | DOS_ARCHIVE));
    struct stat st;
    ASSERT_EQ(stat("a.txt", &st), 0);
    // Read-only must clear the write bits of owner, group and others alike, which the mask 0222
    // covers.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(dos_get_attributes("a.txt"), DOS_ARCHIVE | DOS_READ_ONLY);
}

TEST_F(DosFileTest, CurrentDirectoryInDosForm) {
    char out[4096];
    ASSERT_TRUE(dos_current_directory(out, sizeof out));
    std::string want = "C:" + dir_.string() + "\\";
    for (char& c : want)
        if (c == '/') c = '\\';
    EXPECT_EQ(out, want);
    // Six bytes cannot hold the drive, the folder's path and the ending NUL, so the call must
    // fail.
    EXPECT_FALSE(dos_current_directory(out, 6));
}

class DosFindTest : public TempDirTest {
  protected:
    // Collects names in the order the search yields them, unsorted, so the comparisons below check
    // the order too.
    std::vector<std::string> Find(const char* filespec) {
        std::vector<std::string> got;
        dos_find f;
        for (bool ok = dos_find_first(filespec, &f); ok; ok = dos_find_next(&f))
            got.push_back(f.name);
        return got;
    }
};

TEST_F(DosFindTest, WildcardsRegularFilesOnlyInByteOrder) {
    for (const char* n : {"b.TXT", "A.txt", "c.doc", "README", "x.txt.bak", ".hidden.txt"})
        MakeFile(n);
    // This folder's name matches *.TXT, so its absence from the results shows that folders are
    // passed over.
    MakeDir("dir.txt");
    MakeDir("Sub");
    MakeFile("Sub/in.TXT", "12345");
    ASSERT_EQ(symlink("b.TXT", "link.txt"), 0);
    using V = std::vector<std::string>;
    // A name that starts with a dot is a name like any other.
    EXPECT_EQ(Find("*.TXT"), (V{".hidden.txt", "A.txt", "b.TXT", "link.txt"}));
    EXPECT_EQ(Find("?.txt"), (V{"A.txt", "b.TXT"}));
    // "*.*" also takes README, which has no dot. Byte order puts "." before capitals and capitals
    // before small letters.
    EXPECT_EQ(Find("*.*"),
              (V{".hidden.txt", "A.txt", "README", "b.TXT", "c.doc", "link.txt", "x.txt.bak"}));
    EXPECT_EQ(Find("*"), Find("*.*"));
    EXPECT_EQ(Find("readme.*"), (V{"README"}));
    // The folder part steers the search, but the name found comes back without it.
    EXPECT_EQ(Find("C:SUB\\*.txt"), (V{"in.TXT"}));
    EXPECT_EQ(Find(".*"), (V{".hidden.txt"}));
    EXPECT_EQ(Find("*.none"), V{});
    EXPECT_EQ(Find("nodir\\*.*"), V{});
    dos_find f;
    ASSERT_TRUE(dos_find_first("sub/IN.TXT", &f));
    EXPECT_EQ(f.size, 5u);
    // The search is left after its first match instead of being run to its end, so it is closed
    // here.
    dos_find_close(&f);
}

TEST(TextFormat, Conversions) {
    char out[64];
    // Each case formats into the shared buffer and the comma operator then yields it; got is a
    // std::string, so it keeps its own copy before the next case overwrites the buffer. With size
    // 6, "truncated" keeps 5 characters and the NUL.
    struct Case {
        std::string got, want;
    } cases[] = {
        {(text_format(out, 64, "%d%%", 100), out), "100%"},
        {(text_format(out, 64, "%8lu|", 123456ul), out), "  123456|"},
        {(text_format(out, 64, "%-4d|%04d|%d", 7, -7, -2147483647 - 1), out),
         "7   |-007|-2147483648"},
        {(text_format(out, 64, "%s=%.2s %c %x %X", "ab", "xyz", 'q', 255u, 255u), out),
         "ab=xy q ff FF"},
        {(text_format(out, 64, "%ld %lu %lx %04X", -5l, 4294967296ul, 0xabcdef01ul, 0xBEu), out),
         "-5 4294967296 abcdef01 00BE"},
        {(text_format(out, 6, "%s", "truncated"), out), "trunc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

} // namespace
