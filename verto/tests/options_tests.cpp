// The extractor's options, on archives that balex built and on archives in the DOS
// layout behind a DOS program image (which no Linux system can run): listing, checking,
// the header, extracting into another folder, quietly or answering Y; and the refusal of
// files that are not archives.
#include "balex/tests/archive_fixture.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Length in bytes of the DOS program image put in front of the header and records. The
// UnknownImage case uses the same length filled with zeros, where the kind printed is only an
// assumed one, so this length matters even without a recognisable image.
constexpr size_t DOS_EXTRACTOR = 18168;

// Each test gets a freshly built archive of four files: a text, random bytes that are read-only,
// an empty file and a CSV. Expected values are taken from parsed_ or from the files in src, so a
// change of packed sizes does not break the tests.
class OptionsTest : public TempDirTest {
  protected:
    // The base's SetUp comes first, since the relative paths here belong in its folder. A failing
    // ASSERT in SetUp keeps the test's body from running, so no test works with a half-built
    // archive.
    void SetUp() override {
        TempDirTest::SetUp();
        MakeDir("src");
        MakeFile("src/text.txt", Words(12000, 4));
        MakeFile("src/noise.bin", RandomBytes(3000, 5));
        MakeFile("src/empty", "");
        std::string records;
        // Regular but not constant lines: i = 1 gives "919;name;31.50;2024-01-02", as 7919 % 1000
        // is 919 and 31 % 97 is 31.
        for (int i = 0; i < 300; i++)
            records += std::to_string(i * 7919 % 1000) + ";name;" + std::to_string(i * 31 % 97) +
                       ".50;2024-01-02\n";
        MakeFile("src/records.csv", records);
        // Write permission goes only after the content is written. This file is the one that makes
        // the listing's read-only column show "R--A".
        chmod("src/noise.bin", 0444);
        // balex runs inside src, so "../ARCH" puts ARCH.EXE beside src and the archive does not
        // take itself in. The pattern "*.*" has to match "empty" too, though it has no dot: the
        // tests count 4 files.
        ProgramResult r = RunProgram({BinPath("balex"), "*.*", "../ARCH"}, {"src", "", 20, -1});
        ASSERT_EQ(r.status, 0) << r.out;
        archive_ = ReadBytes("ARCH.EXE");
        // Parsing starts right behind the extractor's image, where the archive header lies.
        ASSERT_TRUE(ParseArchive(archive_, VertoImage().size(), &parsed_));
    }
    // verto (the bare extractor) with arguments; answers on stdin.
    ProgramResult Verto(std::vector<std::string> args, const std::string& input = "",
                        const std::string& dir = ".") {
        // args is a copy, so putting the program's path in front leaves the caller's list as it
        // was.
        args.insert(args.begin(), BinPath("verto"));
        return RunProgram(args, {dir, input, 20, -1});
    }
    // The archive's header and records behind another program image.
    Bytes Behind(const Bytes& image) { return image + archive_.substr(VertoImage().size()); }
    // The whole of ARCH.EXE, image included. Tests that need damage change a copy.
    Bytes archive_;
    // Record offsets count from the first byte of archive_, image included, and point at the
    // record's header; its data begins RECORD_HEADER_SIZE later. They do not hold for an archive
    // made by Behind with an image of another length.
    Archive parsed_;
};

// A newline at the end of the text adds no empty line, so back() is the last line printed, which
// the listing tests take as the total.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(OptionsTest, ListShowsEveryRecord) {
    ProgramResult r = Verto({"--list", "ARCH.EXE"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines = Lines(r.out);
    // One title line, one line for each record, one line of totals.
    ASSERT_EQ(lines.size(), parsed_.records.size() + 2) << r.out;
    EXPECT_EQ(lines[0].substr(0, 4), "Name");
    uint64_t size = 0, packed = 0;
    for (size_t i = 0; i < parsed_.records.size(); i++) {
        const file_record& h = parsed_.records[i].header;
        // The stamp is in DOS form, time in the low 16 bits and date in the high 16. A date of
        // 0x5822 is 22562: >> 9 gives 44, so 2024; >> 5 & 15 gives month 1; & 31 gives day 2.
        // Seconds are kept halved, so 29 means 58. The shifts bind tighter than the &.
        unsigned t = h.time_stamp & 0xFFFF, d = h.time_stamp >> 16;
        char expected[160];
        snprintf(expected, sizeof expected,
                 "%-13s %10u  %-6s %10zu  %04u-%02u-%02u %02u:%02u:%02u  %s", h.name, h.file_size,
                 h.method == METHOD_STORED ? "stored" : "packed", parsed_.records[i].data.size(),
                 (d >> 9) + 1980, d >> 5 & 15, d & 31, t >> 11, t >> 5 & 63, (t & 31) * 2,
                 h.attributes & DOS_READ_ONLY ? "R--A" : "---A");
        EXPECT_EQ(lines[i + 1], expected);
        size += h.file_size;
        packed += parsed_.records[i].data.size();
    }
    std::string total = lines.back();
    EXPECT_TRUE(Contains(total, "4 files")) << total;
    // The blanks on both sides keep the number from being found inside a longer one, as 3000 would
    // be in 13000.
    EXPECT_TRUE(Contains(total, " " + std::to_string(size) + " ")) << total;
    EXPECT_TRUE(Contains(total, " " + std::to_string(packed) + " ")) << total;
}

TEST_F(OptionsTest, InfoShowsTheHeader) {
    ProgramResult r = Verto({"--info", "ARCH.EXE"});
    ASSERT_EQ(r.status, 0) << r.out;
    // The image's length is also the header's position, and the header takes 8 bytes, hence s + 8
    // for the first record.
    size_t s = VertoImage().size();
    EXPECT_TRUE(Contains(r.out, "Files         : 4\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Total bytes   : " + std::to_string(parsed_.header.total_bytes)));
    EXPECT_TRUE(Contains(r.out, "Selector      : 0 (window 32768 bytes)")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Header at     : " + std::to_string(s) + "\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Records from  : " + std::to_string(s + 8) + "\n")) << r.out;
}

// A damaged byte in any file's data is found, and nothing is written. (The stream's first
// byte, a tag, is never read, and the bits that fill its last word after the end symbol
// mean nothing: damage there changes no file.)
TEST_F(OptionsTest, CheckFindsADamagedByteInEveryFile) {
    ProgramResult r = Verto({"--check", "ARCH.EXE"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Checked 4 files: all intact")) << r.out;
    for (const Record& rec : parsed_.records) {
        size_t n = rec.data.size();
        // The empty file has no data byte to damage.
        if (n == 0) continue;
        // For n = 3000 these are bytes 1, 5, 1000, 1500 and 2996. Byte 0 is left out as the unread
        // tag, and n - 4 stays short of the final fill bits. The casts give the braced list one
        // type, without which the loop would not compile.
        for (size_t at : {size_t(1), size_t(5), n / 3, n / 2, n - 4}) {
            SCOPED_TRACE(std::string(rec.header.name) + " at " + std::to_string(at));
            // A fresh copy each time, so that just one byte is wrong and the count below stays at
            // 1.
            Bytes a = archive_;
            // Exclusive-or with a nonzero value changes the byte whatever it held, so the damage
            // is real for each position.
            a[rec.offset + RECORD_HEADER_SIZE + at] ^= 0x40;
            WriteBytes("BAD.EXE", a);
            r = Verto({"--check", "BAD.EXE"});
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_TRUE(Contains(r.out, std::string(" in ") + rec.header.name)) << r.out;
            // The count is still 4: a corrupted record does not end the check of the others.
            EXPECT_TRUE(Contains(r.out, "Checked 4 files: 1 corrupted")) << r.out;
        }
    }
    // The iterator does not go down into src, so this looks at the working folder's own entries,
    // where a file extracted by mistake would appear.
    for (auto& e : fs::directory_iterator("."))
        EXPECT_TRUE(e.path().filename() == "ARCH.EXE" || e.path().filename() == "BAD.EXE" ||
                    e.path().filename() == "src")
            << e.path();
}

TEST_F(OptionsTest, TargetFolderIsCreated) {
    ProgramResult r = Verto({"--target", "deep/er/out", "--yes", "ARCH.EXE"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Destination : deep/er/out\n")) << r.out;
    for (const char* n : {"text.txt", "noise.bin", "empty", "records.csv"})
        EXPECT_EQ(ReadFile(std::string("deep/er/out/") + n), ReadFile(std::string("src/") + n));
    // The archive run as a program takes the options too; --target= joins the value.
    r = RunProgram({(dir_ / "ARCH.EXE").string(), "--quiet", "--target=again"});
    EXPECT_EQ(r.status, 0) << r.out;
    // Neither --yes nor an answer is given, yet nothing is printed: the folder is new, so there is
    // no existing file to ask about.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile("again/text.txt"), ReadFile("src/text.txt"));
}

TEST_F(OptionsTest, QuietTellsOnlyProblems) {
    MakeDir("out");
    MakeFile("out/text.txt", "mine");
    // Without --yes, the question for the existing file is still asked, as a line.
    ProgramResult r = Verto({"--quiet", "--target", "out", "ARCH.EXE"}, "n");
    // Declining to overwrite is the user's choice and not a failure, so the status stays 0.
    EXPECT_EQ(r.status, 0) << r.out;
    // Compared whole, so the three files that were extracted must have left no line.
    EXPECT_EQ(r.out, "text.txt already exists. Overwrite [Y/N]\n");
    EXPECT_EQ(ReadFile("out/text.txt"), "mine");
    Bytes a = archive_;
    const Record& rec = parsed_.records.back();
    // The last record must hold more than 20 data bytes, or this index would fall outside its
    // data.
    a[rec.offset + RECORD_HEADER_SIZE + 20] ^= 1;
    WriteBytes("BAD.EXE", a);
    // The first run left its files in out, so --yes is needed here to keep overwrite questions out
    // of the compared output.
    r = Verto({"--quiet", "--yes", "--target", "out", "BAD.EXE"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, std::string("Corrupted data in ") + rec.header.name + "\n");
    // Checking gives the same line and status as extracting did.
    r = Verto({"--quiet", "--check", "BAD.EXE"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, std::string("Corrupted data in ") + rec.header.name + "\n");
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
// The text in expect need only occur somewhere in the output.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* expect;
};

// Deriving from OptionsTest builds ARCH.EXE and src anew for each case, which the arguments below
// refer to.
class ArgumentsTest : public OptionsTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentsTest, StatusAndText) {
    ProgramResult r = Verto(GetParam().args);
    EXPECT_EQ(r.status, GetParam().status) << r.out;
    EXPECT_TRUE(Contains(r.out, GetParam().expect)) << r.out;
    // Without --target the files would land in the working folder, so text.txt there would show an
    // extraction; the one in src does not count.
    EXPECT_FALSE(fs::exists("text.txt")) << "nothing extracted";
}

// Status 2 stands for arguments that cannot be understood, status 1 for an archive or NAME that
// fails. A --target with no value after it is reported as an unknown argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentsTest,
    ::testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, "[--target DIR] [-p|--stdout]"},
        ArgumentCase{"Unknown", {"--frobnicate", "ARCH.EXE"}, 2, "unknown argument: --frobnicate"},
        ArgumentCase{"ShortOption", {"-l", "ARCH.EXE"}, 2, "Usage: "},
        ArgumentCase{"NameMatchingNothing",
                     {"--list", "ARCH.EXE", "*.none"},
                     1,
                     "No file in the archive matches *.none"},
        ArgumentCase{"TargetWithoutFolder", {"ARCH.EXE", "--target"}, 2, "unknown argument"},
        ArgumentCase{"Missing", {"--list", "NONE.EXE"}, 1, "Unable to open NONE.EXE"},
        ArgumentCase{"Folder", {"--list", "src"}, 1, "Not an archive: src"},
        ArgumentCase{
            "NotAnArchive", {"--check", "src/text.txt"}, 1, "Not an archive: src/text.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// NAMEs select the records, as DOS wildcards, for extraction, --list, --names and --check
// alike; a NAME that matches nothing is said and fails the run.
TEST_F(OptionsTest, NamesSelectTheFiles) {
    // The upper-case patterns must find text.txt and empty, so case is ignored in matching.
    ProgramResult r = Verto({"--yes", "--quiet", "--target", "out", "ARCH.EXE", "*.TXT", "EMPTY"});
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator("out"))
        names.push_back(e.path().filename().string());
    // A directory iterator gives entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty", "text.txt"}));
    r = Verto({"--names", "ARCH.EXE", "*.csv", "n*"});
    EXPECT_EQ(r.status, 0) << r.out;
    // noise.bin comes first although its pattern was given last: the order is the archive's, not
    // that of the NAMEs.
    EXPECT_EQ(r.out, "noise.bin\nrecords.csv\n");
    // An archive run as a program takes every argument that is no option as a NAME.
    r = RunProgram({(dir_ / "ARCH.EXE").string(), "--names", "*.csv", "n*"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "noise.bin\nrecords.csv\n");
    r = Verto({"--list", "ARCH.EXE", "text.*"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Lines(r.out).size(), 3u) << r.out;
    EXPECT_TRUE(Contains(Lines(r.out).back(), "1 files")) << r.out;
    r = Verto({"--check", "ARCH.EXE", "*.bin", "none.*"});
    // One pattern matched and its file is intact, but the other matched nothing, and that alone
    // makes the status 1.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Checked 1 files: all intact")) << r.out;
    EXPECT_TRUE(Contains(r.out, "No file in the archive matches none.*")) << r.out;
}

// --stdout: the named files' bytes, checked, on standard output; nothing in the folder.
TEST_F(OptionsTest, StdoutGivesTheBytesAndWritesNothing) {
    ProgramResult r = Verto({"-p", "ARCH.EXE", "records.csv", "text.txt"});
    // The output is file content here, so a failure message shows only its first 200 bytes.
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 200);
    // In the archive's order.
    EXPECT_EQ(r.out, ReadFile("src/records.csv") + ReadFile("src/text.txt"));
    Bytes a = archive_;
    const Record& rec = parsed_.records.back();
    a[rec.offset + RECORD_HEADER_SIZE + 20] ^= 1;
    WriteBytes("BAD.EXE", a);
    r = Verto({"--stdout", "BAD.EXE", rec.header.name});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.out, std::string("Corrupted data in ") + rec.header.name)) << r.out;
    for (auto& e : fs::directory_iterator("."))
        EXPECT_TRUE(e.path().filename() == "ARCH.EXE" || e.path().filename() == "BAD.EXE" ||
                    e.path().filename() == "src")
            << e.path();
}

// --no-overwrite: no existing file is replaced, none asked about, each said on a line.
TEST_F(OptionsTest, NoOverwriteKeepsEveryExistingFile) {
    MakeDir("out");
    MakeFile("out/text.txt", "mine");
    // The name differs from the record's only in case. On a file system that tells case apart, a
    // plain lookup of "empty" would miss it and create a second file.
    MakeFile("out/EMPTY", "mine too");
    // The "y" on standard input would allow overwriting if a question were asked, so the kept
    // contents below show that no answer was taken.
    ProgramResult r = Verto({"-n", "--target", "out", "ARCH.EXE"}, "y");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(Contains(r.out, "Overwrite")) << r.out;
    EXPECT_TRUE(Contains(r.out, "text.txt exists, not replaced\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "empty exists, not replaced\n")) << r.out;
    EXPECT_EQ(ReadFile("out/text.txt"), "mine");
    EXPECT_EQ(ReadFile("out/EMPTY"), "mine too");
    EXPECT_EQ(ReadFile("out/records.csv"), ReadFile("src/records.csv"));
}

// --list --verbose: each record's check value, ratio and start besides.
TEST_F(OptionsTest, VerboseListShowsCheckValuesRatiosAndStarts) {
    ProgramResult r = Verto({"--list", "--verbose", "ARCH.EXE"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), parsed_.records.size() + 2) << r.out;
    for (size_t i = 0; i < parsed_.records.size(); i++) {
        const Record& rec = parsed_.records[i];
        char more[64] = "";
        // An empty file has no ratio, and the division by its size must not happen. "%6s" of an
        // empty text fills the same six columns as "%5zu%%". The ratio is cut, not rounded: 5000
        // of 12000 bytes gives 41.
        if (rec.header.file_size)
            snprintf(more, sizeof more, "  %04X %5zu%% %10zu", rec.header.crc,
                     rec.data.size() * 100 / rec.header.file_size, rec.offset);
        else
            snprintf(more, sizeof more, "  %04X %6s %10zu", rec.header.crc, "", rec.offset);
        // Only the line's end is compared, as the plain listing's test covers the columns before
        // it. The length test must come first: with a shorter line the subtraction would wrap
        // round and substr would throw.
        EXPECT_TRUE(lines[i + 1].size() > strlen(more) &&
                    lines[i + 1].substr(lines[i + 1].size() - strlen(more)) == more)
            << lines[i + 1] << "\n"
            << more;
    }
}

// Archives written for DOS: the same header and records behind an 18,168-byte DOS program.
TEST_F(OptionsTest, OldStyleArchive) {
    WriteBytes("OLD.EXE", Behind(DosProgram(DOS_EXTRACTOR)));
    ProgramResult r = Verto({"--info", "OLD.EXE"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Program image : 18168 bytes (DOS program)")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Header at     : 18168\n")) << r.out;
    r = Verto({"--list", "OLD.EXE"});
    ASSERT_EQ(r.status, 0) << r.out;
    // Four records with the title and the total.
    EXPECT_EQ(Lines(r.out).size(), 6u) << r.out;
    EXPECT_TRUE(Contains(r.out, "records.csv")) << r.out;
    r = Verto({"--check", "OLD.EXE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Checked 4 files: all intact")) << r.out;
    r = Verto({"--target", "OLD", "OLD.EXE"}, "y");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Decompressed 4 files")) << r.out;
    for (const char* n : {"text.txt", "noise.bin", "empty", "records.csv"})
        EXPECT_EQ(ReadFile(std::string("OLD/") + n), ReadFile(std::string("src/") + n)) << n;
}

struct ImageCase {
    const char* name;
    // A function rather than the bytes themselves, so that images are built or read when the test
    // runs and not while the cases are being registered. Only lambdas without captures convert to
    // this pointer.
    Bytes (*image)();
    const char* kind; // nullptr: refused
};

class ImageTest : public OptionsTest, public ::testing::WithParamInterface<ImageCase> {};

// The header is found behind whatever program image holds it, and nowhere else.
TEST_P(ImageTest, HeaderBehindTheImage) {
    Bytes image = GetParam().image();
    bool archive = GetParam().kind != nullptr;
    // A refused case is written as it is, with no header or records behind it.
    WriteBytes("X.EXE", archive ? Behind(image) : image);
    ProgramResult r = Verto({"--info", "X.EXE"});
    if (!archive) {
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(r.out, "Not an archive: X.EXE\n");
        return;
    }
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Header at     : " + std::to_string(image.size()) + "\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, GetParam().kind)) << r.out;
    // Checking the data as well shows that the records, not just the header, are found behind this
    // image.
    r = Verto({"--check", "--quiet", "X.EXE"});
    EXPECT_EQ(r.status, 0) << r.out;
}

// A DOS header gives its size as 512-byte pages and the bytes used in the last one. 20001 is 39
// full pages and 33 bytes; 1024 is two full pages, where the last-page count is 0 and must be read
// as a full page. The plain programs are valid images with nothing behind them, and "MZ" ends
// before a header could be complete.
INSTANTIATE_TEST_SUITE_P(
    Images, ImageTest,
    ::testing::Values(
        ImageCase{"DosExtractor", [] { return DosProgram(DOS_EXTRACTOR); }, "(DOS program)"},
        ImageCase{"LargerDosProgram", [] { return DosProgram(20001); }, "(DOS program)"},
        ImageCase{"WholePages", [] { return DosProgram(1024); }, "(DOS program)"},
        ImageCase{"OurExtractor", [] { return VertoImage(); }, "(ELF extractor)"},
        ImageCase{"UnknownImage", [] { return Bytes(DOS_EXTRACTOR, '\0'); }, "(assumed"},
        ImageCase{"PlainDosProgram", [] { return DosProgram(30000); }, nullptr},
        ImageCase{"PlainElfProgram", [] { return ReadBytes("/bin/true"); }, nullptr},
        ImageCase{"RandomFile", [] { return RandomBytes(50000, 9); }, nullptr},
        ImageCase{"ShortFile", [] { return Bytes("MZ"); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A destination without room for the files: said at the start, and the user may go on,
// into a real full disk. The small file system is a tmpfs in a mount namespace of its own.
TEST_F(OptionsTest, TooLittleSpaceIsSaid) {
    MakeDir("small");
    MakeFile("big.txt", Words(200000, 8));
    ASSERT_EQ(RunProgram({BinPath("balex"), "big.txt", "BIG"}).status, 0);
    // Each call mounts a new, empty 64 KB disk that goes away with its process, so the two runs do
    // not affect each other. The exec makes the status verto's own, and the && keeps verto from
    // running on the ordinary disk when the mount fails.
    auto in_small_disk = [&](const std::string& args, const std::string& input) {
        std::string script = "mount -t tmpfs -o size=64k tmpfs small && exec " + BinPath("verto") +
                             " " + args + " BIG.EXE";
        return RunProgram({"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script},
                          {".", input, 20, -1});
    };
    ProgramResult r = in_small_disk("--target small", "n");
    // A failed run without the extractor's "Start expanding" means that the mount was not allowed,
    // so the test is skipped rather than failed.
    if (r.status != 0 && !Contains(r.out, "Start expanding"))
        GTEST_SKIP() << "no mount namespace here: " << r.out;
    EXPECT_TRUE(Contains(r.out, "Not enough space: 64 KB free")) << r.out;
    // With --yes nobody is asked, so the run goes on past the warning until a write really fails.
    // Both messages must appear despite --quiet; 65536 is 64 * 1024.
    r = in_small_disk("--quiet --yes --target small", "");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Not enough space in small:")) << r.out;
    EXPECT_TRUE(Contains(r.out, "bytes needed, 65536 free")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Error writing to output file: big.txt")) << r.out;
}

} // namespace
