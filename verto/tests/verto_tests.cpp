// The extractor run in front of archives that balex built (answers piped in): files come
// back with their bytes, time stamps and read-only attribute; the prompts for existing
// files and corrupted data; nothing the user had is lost on a failure.
#include "balex/tests/archive_fixture.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class VertoTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        MakeDir("src");
        MakeDir("out");
        text_ = Repeat("line of text, line of text\r\n", 500);
        MakeFile("src/Text.txt", text_);
        MakeFile("src/RO.TXT", "read only");
        MakeFile("src/empty.txt", "");
        MakeFile("src/noise.bin", RandomBytes(4000, 11));
        chmod("src/RO.TXT", 0444);
        // 2019-03-04 05:06:07: comes back as :06 (two-second steps).
        struct timespec t[2] = {{0, UTIME_OMIT}, {0, 0}};
        t[1].tv_sec =
            dos_time_to_unix(uint32_t((5 << 11 | 6 << 5 | 3) | (4 | 3 << 5 | 39 << 9) << 16)) + 1;
        utimensat(AT_FDCWD, "src/Text.txt", t, 0);
        ProgramResult r = RunProgram({BinPath("balex"), "*.*", "../ARCH"}, {"src", "", 20, -1});
        ASSERT_EQ(r.status, 0) << r.out;
        archive_ = ReadBytes("ARCH.EXE");
    }
    ProgramResult Extract(const std::string& answers, const Bytes* archive = nullptr) {
        if (archive) WriteBytes("ARCH.EXE", *archive);
        chmod("ARCH.EXE", 0755);
        return RunProgram({(dir_ / "ARCH.EXE").string()}, {"out", answers, 20, -1});
    }
    // Offset of the first data byte of the record of that name.
    size_t DataOffset(const char* name) {
        Archive a;
        EXPECT_TRUE(ParseArchive(archive_, VertoImage().size(), &a));
        for (const Record& r : a.records)
            if (std::string(r.header.name) == name) return r.offset + RECORD_HEADER_SIZE;
        ADD_FAILURE() << name;
        return 0;
    }
    Bytes text_, archive_;
};

TEST_F(VertoTest, RecreatesFilesWithTimeAndAttributes) {
    ProgramResult r = Extract("y");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Total files : 4")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Decompressing Text.txt")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Writing noise.bin")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Decompressed 4 files")) << r.out;
    for (const char* n : {"Text.txt", "RO.TXT", "empty.txt", "noise.bin"})
        EXPECT_EQ(ReadFile(std::string("out/") + n), ReadFile(std::string("src/") + n)) << n;
    struct stat st;
    ASSERT_EQ(stat("out/Text.txt", &st), 0);
    EXPECT_EQ(st.st_mtime % 2, 0);
    struct stat src;
    ASSERT_EQ(stat("src/Text.txt", &src), 0);
    EXPECT_EQ(st.st_mtime, src.st_mtime - 1);
    ASSERT_EQ(stat("out/RO.TXT", &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    ASSERT_EQ(stat("out/empty.txt", &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u);
}

TEST_F(VertoTest, StartScreenShowsTheHeaderNotTheRecords) {
    Bytes a = archive_;
    a.replace(VertoImage().size(), ARCHIVE_HEADER_SIZE, PackHeader(123456, 77));
    ProgramResult r = Extract("n", &a);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.out, "Total files : 77")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Total bytes : 123456")) << r.out;
    // The folder as Linux names it.
    EXPECT_TRUE(Contains(r.out, "Destination : " + fs::canonical("out").string() + "\n")) << r.out;
    EXPECT_TRUE(fs::is_empty("out")) << "declined: nothing written";
}

TEST_F(VertoTest, OverwritePrompt) {
    MakeFile("out/text.TXT", "mine"); // another case: the same DOS name
    MakeFile("target", "not to be touched");
    ASSERT_EQ(symlink("../target", "out/RO.TXT"), 0);
    // Start, then: RO.TXT exists (a link) -> Y; Text.txt exists -> N.
    ProgramResult r = Extract("yyn");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Text.txt already exists")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Decompressed 3 files")) << r.out;
    EXPECT_TRUE(ReadFile("out/text.TXT") == "mine");
    EXPECT_FALSE(fs::exists("out/Text.txt"));
    EXPECT_FALSE(fs::is_symlink("out/RO.TXT"));
    EXPECT_EQ(ReadFile("out/RO.TXT"), "read only");
    EXPECT_EQ(ReadFile("target"), "not to be touched");
}

TEST_F(VertoTest, CorruptedData) {
    struct Case {
        const char* name;
        const char* answers;
        bool kept;
        const char* end;
    } cases[] = {
        // Kept at the user's word, the run still fails: what was packed did not come back.
        {"Text.txt", "yy", true, "Decompressed 4 files"},
        {"noise.bin", "yy", true, "Decompressed 4 files"},
        {"Text.txt", "yn", false, "Decompressed 1 files"},
    };
    for (const Case& c : cases) {
        fs::remove_all("out");
        MakeDir("out");
        Bytes a = archive_;
        a[DataOffset(c.name) + 40] ^= 0x10;
        ProgramResult r = Extract(c.answers, &a);
        EXPECT_EQ(r.status, 1) << c.name << r.out;
        EXPECT_TRUE(Contains(r.out, std::string("Corrupted data in ") + c.name)) << r.out;
        EXPECT_EQ(fs::exists(std::string("out/") + c.name), c.kept) << c.name;
        // N stops: the records after it are not extracted (the end screen still counts).
        EXPECT_TRUE(Contains(r.out, c.end)) << c.name << r.out;
    }
}

// `yes | ./ARCH.EXE` keeps a damaged file and says so by its status; --yes never keeps
// one: it stops there.
TEST_F(VertoTest, AnsweringEverythingWithYes) {
    Bytes a = archive_;
    a[DataOffset("Text.txt") + 40] ^= 0x10;
    WriteBytes("ARCH.EXE", a);
    chmod("ARCH.EXE", 0755);
    ProgramResult piped =
        RunProgram({"/bin/sh", "-c", "yes | " + (dir_ / "ARCH.EXE").string()}, {"out", "", 20, -1});
    EXPECT_EQ(piped.status, 1) << piped.out;
    EXPECT_TRUE(fs::exists("out/Text.txt"));
    fs::remove_all("out");
    MakeDir("out");
    ProgramResult r = RunProgram({(dir_ / "ARCH.EXE").string(), "--yes"}, {"out", "", 20, -1});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Corrupted data in Text.txt")) << r.out;
    EXPECT_FALSE(fs::exists("out/Text.txt"));
    EXPECT_FALSE(fs::exists("out/noise.bin")) << "the walk stops at the damaged file";
    for (auto& e : fs::directory_iterator("out"))
        EXPECT_EQ(e.path().filename(), "RO.TXT") << "only the file before it is there";
}

// A full disk after Y to the overwrite question: the old file stays whole, no cut file and
// no temporary file is left, and the failure is said for that file.
TEST_F(VertoTest, AFullDiskKeepsTheOldFile) {
    MakeFile("out/Text.txt", "the user's own text");
    ProgramOptions opt{"out", "yy", 20, 4000};
    ProgramResult r = RunProgram({(dir_ / "ARCH.EXE").string()}, opt);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Error writing to output file: Text.txt")) << r.out;
    EXPECT_EQ(ReadFile("out/Text.txt"), "the user's own text");
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator("out"))
        names.push_back(e.path().filename().string());
    // RO.TXT came first and is whole; the walk ended at Text.txt.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"RO.TXT", "Text.txt"}));
    EXPECT_EQ(ReadFile("out/RO.TXT"), "read only");
}

// A new file past the size limit is a write error that the run reports, also without
// screens: nothing is left under its name or a temporary one.
TEST_F(VertoTest, AFullDiskOnANewFileIsAWriteError) {
    ProgramOptions opt{"out", "", 20, 4000};
    ProgramResult r = RunProgram({(dir_ / "ARCH.EXE").string(), "--yes", "--quiet"}, opt);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Error writing to output file: Text.txt")) << r.out;
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator("out"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"RO.TXT"}));
}

TEST_F(VertoTest, ABareExtractorReportsTheMissingArchive) {
    ProgramResult r = RunProgram({BinPath("verto")}, {"out", "y", 20, -1});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "No archive behind this program")) << r.out;
    r = RunProgram({BinPath("verto"), "--list"}, {"out", "", 20, -1});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "No archive behind this program")) << r.out;
}

} // namespace
