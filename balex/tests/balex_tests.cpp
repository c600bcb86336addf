// The builder run as a program (answers piped in): the archive's layout byte for byte,
// the output name, prompts, skipped files and failures.
#include "balex/tests/archive_fixture.h"
#include "balex/verto_image.h"

#include <filesystem>

namespace {

class BalexTest : public TempDirTest {
  protected:
    ProgramResult Balex(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), BinPath("balex"));
        ProgramOptions opt;
        opt.input = input;
        opt.file_size_limit = limit_;
        return RunProgram(args, opt);
    }
    Archive Parse(const std::string& name) {
        Archive a;
        EXPECT_TRUE(ParseArchive(ReadBytes(name), VertoImage().size(), &a)) << name;
        return a;
    }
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
    EXPECT_LE(image.size(), 40u * 1024u);
}

// Every archive runs on its own: a static program that needs no shared library.
TEST(ExtractorImage, IsStaticallyLinked) {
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
        if (stream.size() <= content.size()) {
            EXPECT_EQ(rec.header.method, METHOD_COMPRESSED) << names[i];
            EXPECT_EQ(rec.data, stream) << names[i];
        } else {
            EXPECT_EQ(rec.header.method, METHOD_STORED) << names[i];
            EXPECT_EQ(rec.data, content) << names[i];
        }
        uint32_t stamp = 0;
        int h = dos_open_read(names[i]);
        ASSERT_TRUE(dos_get_time(h, &stamp));
        dos_close(h);
        EXPECT_EQ(rec.header.time_stamp, stamp);
    }
    EXPECT_EQ(arc.header.total_bytes, total);
    // The empty file: a 31-byte stored record with check value 0.
    EXPECT_EQ(arc.records[1].header.record_length, 31u);
    EXPECT_EQ(arc.records[1].header.method, METHOD_STORED);
    EXPECT_EQ(arc.records[1].header.crc, 0);
    // The incompressible file is stored, its 12-character name with the NUL last.
    EXPECT_EQ(arc.records[3].header.method, METHOD_STORED);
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

TEST_F(BalexTest, UsageNoMatchAndDeclinedOverwrite) {
    ProgramResult r = Balex({"ONLY"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Contains(r.out, "How to use BALEX:"));
    EXPECT_FALSE(std::filesystem::exists("ONLY.EXE"));

    r = Balex({"*.none", "ARCH"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(std::filesystem::exists("ARCH.EXE")) << "no file taken: no archive";
    EXPECT_FALSE(Contains(r.out, "Total files"));

    MakeFile("ARCH.EXE", "keep me");
    MakeFile("a.txt", "a");
    r = Balex({"*.txt", "ARCH"}, "n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.out, "Output file [ ARCH.EXE ] already exists")) << r.out;
    EXPECT_EQ(ReadFile("ARCH.EXE"), "keep me");
}

TEST_F(BalexTest, UnrecordableFilesAreSkippedAndEmptyFilesGiveARatio) {
    MakeFile("a.txt", "");
    MakeFile("much-too-long-name.txt", "data");
    MakeFile("b.txt", "");
    MakeFile("huge.txt", "");
    ASSERT_EQ(truncate("huge.txt", 4294967297LL), 0); // sparse: 4 GiB and a byte
    ProgramResult r = Balex({"*.txt", "ARCH"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Name too long, skipped: much-too-long-name.txt")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Total files = 2")) << r.out;
    EXPECT_TRUE(Contains(r.out, "File too large, skipped: huge.txt")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Skipped files      = 2")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Output file is  100.00% of input files")) << r.out;
    Archive arc = Parse("ARCH.EXE");
    EXPECT_EQ(arc.records.size(), 2u);
    EXPECT_EQ(arc.header.total_bytes, 0u);
}

TEST_F(BalexTest, AFullDiskIsAWriteError) {
    MakeFile("big.txt", RandomBytes(200000, 3));
    limit_ = long(VertoImage().size()) + 5000;
    ProgramResult r = Balex({"*.txt", "ARCH"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Error writing to output file")) << r.out;
}

} // namespace
