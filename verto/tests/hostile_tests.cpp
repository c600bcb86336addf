// Damaged and hostile archives through the extractor built with the ordinary toolchain
// (so that these runs are checked by the sanitizers): no crash, no hang, and nothing
// written outside the current directory.
#include "balex/tests/archive_fixture.h"

#include <filesystem>
#include <set>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

class HostileTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // A sanitizer report must not pass for the extractor's own status 1.
        setenv("ASAN_OPTIONS", "exitcode=86:detect_leaks=1", 1);
        setenv("UBSAN_OPTIONS", "halt_on_error=1:exitcode=87:print_stacktrace=1", 1);
        MakeDir("work");
        MakeFile("outside.txt", "x");
        before_ = Listing();
    }
    // Every entry under the test directory except the working directory's contents.
    std::set<std::string> Listing() {
        std::set<std::string> s;
        for (auto& e : fs::recursive_directory_iterator(dir_))
            if (e.path().parent_path() != dir_ / "work") s.insert(e.path().string());
        return s;
    }
    // Runs the extractor on the archive (header at offset 0) in work/ and checks the run
    // was clean. Returns the result.
    ProgramResult Run(const Bytes& archive, const std::string& answers = Repeat("y", 64)) {
        WriteBytes("work/arc", archive);
        ProgramResult r =
            RunProgram({BinPath("verto_check"), "arc", "0"}, {"work", answers, 30, -1});
        EXPECT_FALSE(r.timed_out);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << r.out;
        EXPECT_FALSE(Contains(r.out, "runtime error")) << r.out;
        EXPECT_EQ(Listing(), before_) << "written outside the current directory";
        for (auto& e : fs::directory_iterator("work")) {
            if (e.path().filename() == "arc") continue;
            EXPECT_TRUE(e.is_regular_file() && !e.is_symlink()) << e.path();
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
            fs::remove(e.path());
        }
        return r;
    }
    Bytes SmallArchive() {
        Bytes recs = MakeRecord("a.txt", Repeat("abcabcabd", 40)) + MakeRecord("e", "") +
                     MakeRecord("s.bin", RandomBytes(20, 5)) + MakeRecord("b.txt", "bbbbbbbbbbbb");
        return PackHeader(400, 4) + recs;
    }
    std::set<std::string> before_;
};

TEST_F(HostileTest, UnsafeNamesAreRefused) {
    Bytes recs;
    for (const char* n : {"../evil", "/vrt_abs", "a\\b", "", ".", "..", "C:evil", "sub/x"})
        recs += MakeRecord(n, "bad");
    recs += MakeRecord("good.txt", "good");
    recs += MakeRecord("e\x1b]0;x\n", "control bytes are shown, not obeyed");
    ProgramResult r = Run(PackHeader(7, 10) + recs);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.out, "Writing e?]0;x?")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Unsafe file name in archive: ../evil")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Unsafe file name in archive: /vrt_abs")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Decompressed 2 files")) << r.out;
    EXPECT_FALSE(fs::exists("/vrt_abs"));
    EXPECT_FALSE(fs::exists("evil"));
}

TEST_F(HostileTest, TruncatedAtEveryOffset) {
    Bytes a = SmallArchive();
    ProgramResult whole = Run(a);
    EXPECT_EQ(whole.status, 0) << whole.out;
    EXPECT_TRUE(Contains(whole.out, "Decompressed 4 files")) << whole.out;
    Archive parsed;
    ASSERT_TRUE(ParseArchive(a, 0, &parsed));
    std::set<size_t> boundaries;
    for (const Record& r : parsed.records)
        boundaries.insert(r.offset);
    for (size_t n = 0; n < a.size(); n++) {
        SCOPED_TRACE(n);
        ProgramResult r = Run(a.substr(0, n));
        // Cut inside a record: the walk stops with a failure or the file is reported. Cut
        // between records, it is a shorter archive.
        if (n >= ARCHIVE_HEADER_SIZE) {
            EXPECT_EQ(r.status, boundaries.count(n) ? 0 : 1) << r.out;
        }
    }
}

TEST_F(HostileTest, DamagedLengthsAndSizes) {
    Bytes good = MakeRecord("ok.txt", Repeat("ok ", 100));
    auto with = [&](uint32_t record_length, uint32_t file_size, uint16_t method) {
        Bytes r = MakeRecord("x.txt", Repeat("xyz", 50));
        uint8_t* p = reinterpret_cast<uint8_t*>(r.data());
        put_u32(p, record_length);
        put_u32(p + RECORD_SIZE_OFFSET, file_size);
        put_u16(p + 12, method);
        return r;
    };
    uint32_t real = uint32_t(MakeRecord("x.txt", Repeat("xyz", 50)).size());
    struct Case {
        Bytes record;
        int status;
        const char* expect;
    } cases[] = {
        {with(0, 150, 0), 1, "Decompressed 1 files"},               // no endless loop
        {with(30, 150, 0), 1, "Decompressed 1 files"},              // below the smallest record
        {with(0xFFFFFFF0u, 150, 0), 1, "Decompressed 2 files"},     // past the end
        {with(real, 0xFFFFFFFFu, 0), 0, "Corrupted data in x.txt"}, // huge size (kept: Y)
        {with(real, 0xFFFFFFFFu, 1), 0, "Corrupted data in x.txt"},
        {with(real, 10, 0), 0, "Corrupted data in x.txt"}, // more output than the size
        {with(real, 150, 7), 0, "Decompressed 3 files"},   // other methods: decoded
    };
    for (const Case& c : cases) {
        ProgramResult r = Run(PackHeader(1, 3) + good + c.record + good);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(Contains(r.out, c.expect)) << r.out;
    }
}

TEST_F(HostileTest, RandomHeadersAndData) {
    Bytes a = SmallArchive();
    for (unsigned seed = 1; seed <= 150; seed++) {
        SCOPED_TRACE(seed);
        Bytes b = a;
        Bytes noise = RandomBytes(64, seed);
        // Overwrite a stretch of header or data bytes, or everything after the header.
        size_t at = noise[0] % b.size();
        size_t n = 1 + uint8_t(noise[1]) % 40;
        for (size_t i = 0; i < n && at + i < b.size(); i++)
            b[at + i] = noise[2 + i];
        if (seed % 10 == 0) b = PackHeader(5, 5) + RandomBytes(300 + seed, seed);
        Run(b, seed % 3 ? Repeat("y", 64) : Repeat("n", 64));
    }
}

} // namespace
