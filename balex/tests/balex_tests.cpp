// The builder run as a program (answers piped in): the archive's layout byte for byte,
// the output name, prompts, skipped files and failures.
#include "balex/tests/archive_fixture.h"
#include "balex/verto_image.h"

#include <algorithm>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the builder as a separate program on files made in a temporary folder, then compares the
// archive, the exit status and the screen text with values the test works out itself. Balex()
// starts the program and Parse() splits its output behind the extractor image, so the tests can
// look at header fields, record data and names one at a time. The alias tests pack a whole table
// of names for each row, because a row's alias depends on the names taken before it. The last test
// takes folders through packing, listing, checking and extraction, and pairs records with source
// files by their common byte order.
class BalexTest : public TempDirTest {
  protected:
    // The program's path goes in front, so callers pass the builder's own arguments only. limit_
    // is read at each call, which lets one test run the builder with and without a limit.
    ProgramResult Balex(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), BinPath("balex"));
        ProgramOptions opt;
        opt.input = input;
        opt.file_size_limit = limit_;
        return RunProgram(args, opt);
    }
    // A function that returns a value cannot use ASSERT, so a bad layout is reported and the
    // records read up to that point are still returned. Tests that index the records therefore
    // assert their count first.
    Archive Parse(const std::string& name) {
        Archive a;
        EXPECT_TRUE(ParseArchive(ReadBytes(name), VertoImage().size(), &a)) << name;
        return a;
    }
    // The largest file the builder may write, in bytes; -1 sets no limit. googletest makes a new
    // fixture object for each test, so a limit does not carry over.
    long limit_ = -1;
};

TEST(ExtractorImage, EmbeddedImageIsTheBuiltExtractorAndKnowsItsSize) {
    const Bytes& image = VertoImage();
    ASSERT_EQ(image.size(), verto_image_size);
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(verto_image), verto_image_size), image);
    // The size word behind the mark is the image's own size.
    const char mark[] = {'V', 'e', 'R', 't', 'O', char(0xA5), 0x5A, char(0xC3)};
    size_t at = image.find(Bytes(mark, sizeof mark));
    ASSERT_NE(at, Bytes::npos);
    EXPECT_EQ(image.find(Bytes(mark, sizeof mark), at + 1), Bytes::npos);
    EXPECT_EQ(get_u32(reinterpret_cast<const uint8_t*>(image.data()) + at + sizeof mark),
              image.size());
    // Every archive's overhead: the budget of the extractor's options, its decoder built
    // for speed, reads that stop at the size a file had when it was opened, and files put
    // in place only through what was created (never a name someone swapped).
    EXPECT_LE(image.size(), 40960u);
}

// Every archive runs on its own: a static program that needs no shared library.
TEST(ExtractorImage, IsStaticallyLinked) {
    // The shell returns nonzero when either tool is missing, and the test is then skipped instead
    // of failing.
    if (system("command -v file >/dev/null && command -v ldd >/dev/null") != 0)
        GTEST_SKIP() << "file or ldd missing";
    ProgramResult f = RunProgram({"/bin/sh", "-c", "file -b " + BinPath("verto")});
    EXPECT_TRUE(Contains(f.out, "ELF")) << f.out;
    EXPECT_TRUE(Contains(f.out, "statically linked")) << f.out;
    ProgramResult l = RunProgram({"/bin/sh", "-c", "ldd " + BinPath("verto")});
    EXPECT_TRUE(Contains(l.out, "not a dynamic executable")) << l.out;
}

TEST_F(BalexTest, PacksMatchingFilesInTheExactLayout) {
    Bytes text = Repeat("The quick brown fox jumps over the lazy dog.\r\n", 300);
    Bytes noise = RandomBytes(3000, 7);
    MakeFile("Mixed.Txt", text);
    MakeFile("lower.txt", "a");
    MakeFile("EMPTY.TXT", "");
    MakeFile("TWELVECH.TXT", noise); // 12 characters: the name field ends with its NUL
    MakeFile("other.doc", "not packed");
    MakeFile("ARCH.EXE.TXT", "packed: only ARCH.EXE itself is skipped");
    chmod("lower.txt", 0444);

    // The pattern has to match without regard to case: *.TXT also finds Mixed.Txt and lower.txt.
    // With other.doc left out, five files remain.
    ProgramResult r = Balex({"*.TXT", "ARCH"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Total files = 5")) << r.out;

    Bytes a = ReadBytes("ARCH.EXE");
    EXPECT_EQ(a.substr(0, VertoImage().size()), VertoImage());
    struct stat st;
    ASSERT_EQ(stat("ARCH.EXE", &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    Archive arc = Parse("ARCH.EXE");
    EXPECT_EQ(arc.header.file_count, 5);
    EXPECT_EQ(arc.header.selector, 0);
    ASSERT_EQ(arc.records.size(), 5u);
    // Byte order of the names, as the search reports them.
    const char* names[] = {"ARCH.EXE.TXT", "EMPTY.TXT", "Mixed.Txt", "TWELVECH.TXT", "lower.txt"};
    uint32_t total = 0;
    for (size_t i = 0; i < 5; i++) {
        const Record& rec = arc.records[i];
        EXPECT_STREQ(rec.header.name, names[i]);
        Bytes content = ReadFile(names[i]);
        total += uint32_t(content.size());
        EXPECT_EQ(rec.header.file_size, content.size());
        EXPECT_EQ(rec.header.crc, Crc(content)) << names[i];
        Bytes stream = Compress(content);
        // The same choice as in MakeRecord: a stream of equal length still counts as compressed,
        // and only a longer one gives way to the plain bytes.
        if (stream.size() <= content.size()) {
            EXPECT_EQ(rec.header.method, METHOD_COMPRESSED) << names[i];
            EXPECT_EQ(rec.data, stream) << names[i];
        } else {
            EXPECT_EQ(rec.header.method, METHOD_STORED) << names[i];
            EXPECT_EQ(rec.data, content) << names[i];
        }
        // The expected stamp is read from the source file through the DOS layer, so the test needs
        // no time conversion of its own.
        uint32_t stamp = 0;
        int h = dos_open_read(names[i]);
        ASSERT_TRUE(dos_get_time(h, &stamp));
        dos_close(h);
        EXPECT_EQ(rec.header.time_stamp, stamp);
    }
    // The header holds the sum of the unpacked sizes: 39 + 0 + 13800 + 3000 + 1 = 16840 bytes, in
    // record order.
    EXPECT_EQ(arc.header.total_bytes, total);
    // The empty file: a 31-byte stored record with check value 0.
    EXPECT_EQ(arc.records[1].header.record_length, 31u);
    EXPECT_EQ(arc.records[1].header.method, METHOD_STORED);
    EXPECT_EQ(arc.records[1].header.crc, 0);
    // The incompressible file is stored, its 12-character name with the NUL last.
    EXPECT_EQ(arc.records[3].header.method, METHOD_STORED);
    // The name is compared in the raw archive bytes, because a string compare on the unpacked
    // header would not show what the 13th byte of the field is. The expected value takes 13 bytes
    // of the literal, its closing NUL included.
    const uint8_t* field =
        reinterpret_cast<const uint8_t*>(a.data()) + arc.records[3].offset + RECORD_NAME_OFFSET;
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(field), 13), Bytes("TWELVECH.TXT", 13));
    EXPECT_EQ(arc.records[2].header.method, METHOD_COMPRESSED);
    EXPECT_EQ(arc.records[4].header.attributes, DOS_ARCHIVE | DOS_READ_ONLY);
    EXPECT_EQ(arc.records[2].header.attributes, DOS_ARCHIVE);
}

TEST_F(BalexTest, NeverPacksTheArchiveOrItself) {
    MakeFile("a.dat", "aaaa");
    MakeFile("Arch.exe", "old archive"); // taken over, not packed
    std::filesystem::copy_file(BinPath("balex"), "balex");
    // The builder is started from its copy in the packed folder, so the running program is itself
    // among the files there. Balex() would start the one in the program folder instead.
    ProgramResult r = RunProgram({"./balex", "*.*", "arch"}, {".", "y", 20, -1});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "already exists")) << r.out;
    Archive arc = Parse("Arch.exe"); // the existing name in its own case
    ASSERT_EQ(arc.records.size(), 1u);
    EXPECT_STREQ(arc.records[0].header.name, "a.dat");
    EXPECT_FALSE(std::filesystem::exists("arch.EXE"));
}

TEST_F(BalexTest, OutputNames) {
    MakeDir("A.B");
    MakeFile("x.txt", "x");
    // Only the last extension of the file part is replaced: two.x.y becomes two.x.EXE, and the dot
    // in the folder A.B is left alone. Backslash and slash both separate folders, and a.b finds
    // the existing A.B.
    struct Case {
        const char* arg;
        const char* file;
    } cases[] = {
        {"OUT.DAT", "OUT.EXE"}, {"A.B\\OUT", "A.B/OUT.EXE"}, {"a.b/two.x.y", "A.B/two.x.EXE"}};
    for (const Case& c : cases) {
        ProgramResult r = Balex({"x.txt", c.arg});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(std::filesystem::exists(c.file)) << c.arg;
    }
}

TEST_F(BalexTest, UsageHelpAndDeclinedOverwrite) {
    ProgramResult r = Balex({"ONLY"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Contains(r.out, "How to use BALEX:"));
    EXPECT_FALSE(Contains(r.out, "short alias"));
    EXPECT_FALSE(std::filesystem::exists("ONLY.EXE"));
    r = Balex({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.out, "How to use BALEX:"));
    EXPECT_TRUE(Contains(r.out, "are stored\nunder a DOS short alias such as README~1.GZ"))
        << r.out;
    EXPECT_TRUE(Contains(r.out, "Exit status: 0 done;")) << r.out;

    MakeFile("ARCH.EXE", "keep me");
    MakeFile("a.txt", "a");
    r = Balex({"*.txt", "ARCH"}, "n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.out, "Output file [ ARCH.EXE ] already exists")) << r.out;
    EXPECT_EQ(ReadFile("ARCH.EXE"), "keep me");
}

// The archive is written under a temporary name and takes the output's name only when it
// is complete: a mistyped filespec or a failure leaves the old archive as it was, and no
// temporary file behind.
TEST_F(BalexTest, NothingLostOnAFailure) {
    MakeFile("ARCH.EXE", "the old archive");
    MakeFile("big.txt", RandomBytes(200000, 3));
    // The answer "y" agrees to the overwrite, so the old archive survives because of how the
    // output is written and not because the question was declined.
    ProgramResult r = Balex({"*.none", "ARCH"}, "y");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "No files found")) << r.out;
    EXPECT_FALSE(Contains(r.out, "Total files"));
    EXPECT_EQ(ReadFile("ARCH.EXE"), "the old archive");

    // The limit leaves room for the extractor image and 5000 bytes more. 200000 random bytes do
    // not compress into that, so writing fails among the records, after the image.
    limit_ = long(VertoImage().size()) + 5000; // a full disk
    r = Balex({"*.txt", "ARCH"}, "y");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Error writing to output file")) << r.out;
    EXPECT_EQ(ReadFile("ARCH.EXE"), "the old archive");
    // The whole folder is compared, so a leftover file of any name is noticed. It is sorted first
    // because a directory iterator promises no order.
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ARCH.EXE", "big.txt"}));

    limit_ = -1;
    r = Balex({"*.txt", "ARCH"}, "y");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Parse("ARCH.EXE").records.size(), 1u);
    struct stat st;
    ASSERT_EQ(stat("ARCH.EXE", &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
}

// A file whose name the record cannot hold is stored under a DOS short alias, reported and
// counted; a file too large for the archive is skipped and counted, and the run fails: the
// archive does not hold what was asked for.
TEST_F(BalexTest, AliasesAndSkippedFilesAndARatioOfEmptyFiles) {
    MakeFile("a.txt", "");
    MakeFile("much-too-long-name.txt", "");
    MakeFile("b.txt", "");
    MakeFile("huge.txt", "");
    ASSERT_EQ(truncate("huge.txt", 4294967297LL), 0); // sparse: 4 GiB and a byte
    ProgramResult r = Balex({"*.txt", "ARCH"});
    ASSERT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Stored as MUCH-T~1.TXT: much-too-long-name.txt")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Total files = 3")) << r.out;
    EXPECT_TRUE(Contains(r.out, "File too large, skipped: huge.txt")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Skipped files      = 1")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Renamed files = 1")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Output file is  100.00% of input files")) << r.out;
    Archive arc = Parse("ARCH.EXE");
    ASSERT_EQ(arc.records.size(), 3u);
    EXPECT_STREQ(arc.records[2].header.name, "MUCH-T~1.TXT");
    EXPECT_EQ(arc.header.total_bytes, 0u);
}

// One row: the suffix of the test's name, the file's name on disk, which is also its content, and
// the name expected in the record.
struct AliasCase {
    const char* test;
    const char* name;
    const char* stored;
};

class AliasTest : public BalexTest, public ::testing::WithParamInterface<AliasCase> {};

// Every name next to the others of the table, packed together in byte order of the names.
TEST_P(AliasTest, StoredUnder) {
    // The table is defined further down. The test packs all of its rows, since the numbers depend
    // on the neighbours: README.source.gz gets ~2 because README.Debian.gz has already taken
    // README~1.GZ.
    extern const AliasCase alias_cases[];
    extern const size_t alias_case_count;
    MakeDir("src");
    for (size_t i = 0; i < alias_case_count; i++)
        MakeFile(std::string("src/") + alias_cases[i].name, alias_cases[i].name);
    ProgramResult r = RunProgram({BinPath("balex"), "*", "../ARCH"}, {"src", "", 20, -1});
    ASSERT_EQ(r.status, 0) << r.out;
    const AliasCase& c = GetParam();
    Archive arc = Parse("ARCH.EXE");
    // Each file contains its own name, so the data identifies the record whatever it is called.
    // This relies on such short contents being stored plain, their compressed stream being longer.
    bool found = false;
    for (const Record& rec : arc.records)
        if (rec.data == c.name) {
            found = true;
            EXPECT_STREQ(rec.header.name, c.stored);
        }
    EXPECT_TRUE(found) << "every file is in the archive";
    // The notice, where the screen's code page shows the alias as it is.
    bool renamed = std::string(c.name) != c.stored;
    // Where char is signed, bytes above 127 are negative, so a UTF-8 alias fails this test and its
    // notice is not checked.
    bool ascii = std::all_of(c.stored, c.stored + strlen(c.stored), [](char ch) { return ch > 0; });
    if (ascii) {
        EXPECT_EQ(Contains(r.out, std::string("Stored as ") + c.stored + ": "), renamed) << r.out;
    }
    // Counts the rows whose stored name differs from the name on disk: 13 of 17. A new row that
    // gets an alias has to raise it.
    EXPECT_TRUE(Contains(r.out, "Renamed files = 13")) << r.out;
    // It comes back under the name it was stored under.
    MakeDir("out");
    r = RunProgram({(dir_ / "ARCH.EXE").string(), "--yes", "--quiet"}, {"out", "", 20, -1});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadFile(std::string("out/") + c.stored), c.name);
}

// In very.long.name.with.dots.tar.gz the last dot gives GZ, the other dots are dropped, and "~1"
// leaves 6 of 8 bytes: VERYLO~1.GZ. In Utf8Long those 6 bytes hold two characters of 3 bytes each.
// NothingValid has no usable character, so FILE takes its place. A row with the same start as
// another can shift that one's number.
const AliasCase alias_cases[] = {
    {"Kept", "kept.TXT", "kept.TXT"},
    {"TwelveBytes", "TWELVECH.TXT", "TWELVECH.TXT"},
    {"Blanks", "my file.txt", "my file.txt"},
    {"Utf8Short", "caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
    {"Long", "README.Debian.gz", "README~1.GZ"},
    {"LongSameStart", "README.source.gz", "README~2.GZ"},
    {"ThirteenBytes", "THIRTEEN.TEXT", "THIRTE~1.TEX"},
    {"CaseTwin", "kept.txt", "KEPT~1.TXT"}, // after kept.TXT in byte order
    {"Backslash", "back\\slash.txt", "BACKSL~1.TXT"},
    {"DriveColon", "c:olon", "COLON~1"},
    {"Wildcards", "a*b?.txt", "AB~1.TXT"},
    {"ControlByte", "tab\tname", "TABNAM~1"},
    {"Escape", "\x1b[31mred", "31MRED~1"},
    {"ManyDots", "very.long.name.with.dots.tar.gz", "VERYLO~1.GZ"},
    {"NoExtension", "noext_long_name", "NOEXT_~1"},
    {"Utf8Long", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae.txt",
     "\xe6\x97\xa5\xe6\x9c\xac~1.TXT"},
    {"NothingValid", "+++,,,;;;===.txt", "FILE~1.TXT"},
};
const size_t alias_case_count = sizeof alias_cases / sizeof alias_cases[0];

// googletest allows no dots or blanks in test names, so the suffix comes from the row's test field
// and not from the file name.
INSTANTIATE_TEST_SUITE_P(Names, AliasTest, ::testing::ValuesIn(alias_cases),
                         [](const auto& info) { return std::string(info.param.test); });

// Names that start with a dot are matched by * and *.* and stored under an alias; an alias
// never takes the name of another file being packed, even one packed after it.
TEST_F(BalexTest, DotFilesAndAliasesThatAvoidRealNames) {
    struct Case {
        std::vector<std::string> names;
        const char* pattern;             // the wildcard given to balex
        std::vector<std::string> stored; // in the order of the names
    } cases[] = {
        {{".gitignore", ".htaccess", "index.htm"}, "*.*", {"GITIGN~1", "HTACCE~1", "index.htm"}},
        {{".gitignore", ".htaccess", "index.htm"}, "*", {"GITIGN~1", "HTACCE~1", "index.htm"}},
        {{"README.Debian.gz", "README.commands.gz", "README~1.GZ"},
         "*",
         {"README~2.GZ", "README~3.GZ", "README~1.GZ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + (" " + c.names[0]));
        std::filesystem::remove_all("src");
        std::filesystem::remove_all("out");
        MakeDir("src");
        for (const std::string& n : c.names)
            MakeFile("src/" + n, "the bytes of " + n);
        ProgramResult r =
            RunProgram({BinPath("balex"), c.pattern, "../ARCH"}, {"src", "y", 20, -1});
        ASSERT_EQ(r.status, 0) << r.out;
        Archive arc = Parse("ARCH.EXE");
        ASSERT_EQ(arc.records.size(), c.names.size()) << r.out;
        r = RunProgram({BinPath("verto"), "--yes", "--quiet", "--target", "out", "ARCH.EXE"});
        ASSERT_EQ(r.status, 0) << r.out;
        for (size_t i = 0; i < c.names.size(); i++)
            EXPECT_EQ(ReadFile("out/" + c.stored[i]), "the bytes of " + c.names[i]) << c.stored[i];
    }
}

// An archive that cannot be created says why, and nothing of it is left.
TEST_F(BalexTest, AnOutputThatCannotBeCreatedSaysWhy) {
    MakeFile("a.txt", "a");
    MakeFile("file", "not a folder");
    for (auto [out, expect] :
         {std::pair<const char*, const char*>{"file/OUT",
                                              "Unable to create file/OUT.EXE: Not a directory"},
          {"missing/OUT", "Unable to create missing/OUT.EXE: No such file or directory"}}) {
        ProgramResult r = Balex({"a.txt", out});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(Contains(r.out, expect)) << r.out;
    }
}

// The temporary files of killed runs go with the next run in that folder, said in one line;
// those of runs still going, and other files, stay.
TEST_F(BalexTest, TemporaryFilesOfEndedRunsAreRemoved) {
    MakeDir("out");
    MakeFile("a.txt", "a");
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    std::string d = std::to_string(dead), alive = std::to_string(getpid());
    for (std::string n :
         {".balex-" + d + "-1.tmp", ".balex-" + d + "-27.tmp", ".balex-" + alive + "-1.tmp",
          ".verto-" + d + "-1.tmp", ".balex-" + d + "-1.tmp.keep", "balex-" + d + "-1.tmp"})
        MakeFile("out/" + n, "left");
    ProgramResult r = Balex({"a.txt", "out/ARCH"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Removed 2 temporary files of ended runs")) << r.out;
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator("out"))
        names.push_back(e.path().filename().string());
    std::vector<std::string> kept = {".balex-" + alive + "-1.tmp", ".balex-" + d + "-1.tmp.keep",
                                     ".verto-" + d + "-1.tmp", "ARCH.EXE", "balex-" + d + "-1.tmp"};
    std::sort(names.begin(), names.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names, kept);
}

// Real folders: every file comes back byte for byte under the name it was stored under, and
// the extractor's list and check agree with what was packed.
TEST_F(BalexTest, RealFolders) {
    MakeDir("mixed");
    for (const char* n :
         {"Notes.TXT", "notes.txt", "NOTES.txt", "a file with blanks.md", "back\\slash",
          "\xc3\xbc"
          "ber-gr\xc3\xb6\xc3\x9f"
          "e.txt",
          "x.tar.gz"})
        MakeFile(std::string("mixed/") + n, Words(3000, unsigned(strlen(n))) + n);
    struct Folder {
        std::string path;
    } folders[] = {{"/usr/share/doc/bash"}, {(dir_ / "mixed").string()}};
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.path);
        if (!std::filesystem::is_directory(f.path)) continue;
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(f.path))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        ProgramResult r = Balex({f.path + "/*", "ARCH"}, "y");
        ASSERT_EQ(r.status, 0) << r.out;
        Archive arc = Parse("ARCH.EXE");
        ASSERT_EQ(arc.records.size(), names.size());
        r = RunProgram({BinPath("verto"), "--list", "ARCH.EXE"});
        ASSERT_EQ(r.status, 0) << r.out;
        for (const Record& rec : arc.records)
            EXPECT_TRUE(Contains(r.out, std::string(rec.header.name) + " ")) << rec.header.name;
        EXPECT_TRUE(Contains(r.out, std::to_string(names.size()) + " files")) << r.out;
        r = RunProgram({BinPath("verto"), "--check", "ARCH.EXE"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(
            Contains(r.out, "Checked " + std::to_string(names.size()) + " files: all intact"));
        std::filesystem::remove_all("out");
        r = RunProgram({BinPath("verto"), "--yes", "--quiet", "--target", "out", "ARCH.EXE"});
        ASSERT_EQ(r.status, 0) << r.out;
        for (size_t i = 0; i < names.size(); i++)
            EXPECT_EQ(ReadFile("out/" + std::string(arc.records[i].header.name)),
                      ReadFile(f.path + "/" + names[i]))
                << names[i];
        std::filesystem::remove("ARCH.EXE");
    }
}

} // namespace
