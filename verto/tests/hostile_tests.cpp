// Damaged and hostile archives through the extractor built with the ordinary toolchain
// (so that these runs are checked by the sanitizers): no crash, no hang, and nothing
// written outside the current directory.
#include "balex/tests/archive_fixture.h"
#include "verto/verto.h"

#include <filesystem>
#include <set>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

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
        return PackHeader(360 + 20 + 12, 4) + recs;
    }
    std::set<std::string> before_;
};

TEST_F(HostileTest, UnsafeNamesAreRefused) {
    Bytes recs;
    for (const char* n : {"../evil", "/vrt_abs", "a\\b", "", ".", "..", "C:evil", "sub/x",
                          "e\x1b]0;x\n", "cr\rname", "del\x7f"})
        recs += MakeRecord(n, "bad");
    recs += MakeRecord("good.txt", "good");
    // A name field of 13 bytes without its NUL.
    Bytes unended = MakeRecord("placeholder", "bad");
    std::memcpy(&unended[RECORD_NAME_OFFSET], "THIRTEENBYTES", 13);
    recs += unended;
    ProgramResult r = Run(PackHeader(7, 13) + recs);
    EXPECT_EQ(r.status, 1);
    for (const char* shown : {"../evil", "/vrt_abs", "e?]0;x?", "cr?name", "del?", "THIRTEENBYTES"})
        EXPECT_TRUE(Contains(r.out, std::string("Unsafe file name in archive: ") + shown))
            << shown << "\n"
            << r.out;
    EXPECT_FALSE(Contains(r.out, "\x1b]0;")) << "a name is shown, never obeyed";
    EXPECT_TRUE(Contains(r.out, "Decompressed 1 files")) << r.out;
    EXPECT_FALSE(fs::exists("/vrt_abs"));
    EXPECT_FALSE(fs::exists("evil"));
}

// Cut anywhere, the archive extracts what is there and says that it is incomplete.
TEST_F(HostileTest, TruncatedAtEveryOffset) {
    Bytes a = SmallArchive();
    ProgramResult whole = Run(a);
    EXPECT_EQ(whole.status, 0) << whole.out;
    EXPECT_TRUE(Contains(whole.out, "Decompressed 4 files")) << whole.out;
    Archive parsed;
    ASSERT_TRUE(ParseArchive(a, 0, &parsed));
    for (size_t n = 0; n < a.size(); n++) {
        SCOPED_TRACE(n);
        ProgramResult r = Run(a.substr(0, n));
        EXPECT_EQ(r.status, 1) << r.out;
        for (size_t k = 1; k < parsed.records.size(); k++)
            if (n == parsed.records[k].offset) {
                EXPECT_TRUE(
                    Contains(r.out, "Archive is incomplete: " + std::to_string(k) + " of 4 files"))
                    << r.out;
                EXPECT_TRUE(Contains(r.out, "Decompressed " + std::to_string(k) + " files"))
                    << r.out;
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
        {with(0, 150, 0), 1, "Damaged record 2 in archive"},  // no endless loop
        {with(30, 150, 0), 1, "Damaged record 2 in archive"}, // below the smallest record
        {with(0xFFFFFFF0u, 150, 0), 1, "Archive is incomplete: 1 of 3 files"}, // past the end
        {with(real, 0xFFFFFFFFu, 0), 1, "Corrupted data in x.txt"}, // huge size (kept: Y)
        {with(real, 0xFFFFFFFFu, 1), 1, "Corrupted data in x.txt"},
        {with(real, 10, 0), 1, "Corrupted data in x.txt"}, // more output than the size
        {with(real, 150, 7), 0, "Decompressed 3 files"},   // other methods: decoded
    };
    for (const Case& c : cases) {
        ProgramResult r = Run(PackHeader(750, 3) + good + c.record + good);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(Contains(r.out, c.expect)) << r.out;
    }
}

// Every failure says what failed and for which file.
TEST_F(HostileTest, FailuresSaySo) {
    Bytes a = MakeRecord("a.txt", Repeat("abcabcabd", 40));
    Bytes c = MakeRecord("c.txt", Repeat("cccd", 40));
    Bytes damaged_stream = c;
    damaged_stream[RECORD_HEADER_SIZE + 1] ^= 0xFF; // the stream's magic
    struct Case {
        const char* name;
        Bytes archive;
        const char* expect;
    } cases[] = {
        {"selector", PackHeader(1, 1, 0xFFFF) + a,
         "Archive header names an unknown window selector: 65535"},
        {"stream header", PackHeader(1, 2) + a + damaged_stream, "Damaged stream header in c.txt"},
        {"more files counted", PackHeader(1, 5) + a + c, "Archive is incomplete: 2 of 5 files"},
        {"more bytes counted", PackHeader(100000, 2) + a + c,
         "Archive is incomplete: 520 of 100000 bytes"},
        {"no header", Bytes("abc"), "No archive behind this program"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ProgramResult r = Run(k.archive);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(Contains(r.out, k.expect)) << r.out;
    }
    // A file that cannot be created: a folder holds its name (and stays).
    MakeDir("work/c.txt");
    WriteBytes("work/arc", PackHeader(1, 2) + a + c);
    ProgramResult r = RunProgram({BinPath("verto_check"), "arc", "0"}, {"work", "yy", 30, -1});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Unable to create c.txt")) << r.out;
    EXPECT_TRUE(fs::is_directory("work/c.txt"));
    int entries = 0;
    for (auto& e : fs::directory_iterator("work"))
        entries += e.path().filename() != "arc";
    EXPECT_EQ(entries, 2) << "a.txt and the folder, no temporary file";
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
        // The options read the same archives: listing and checking.
        for (const char* option : {"--list", "--check", "--info"}) {
            ProgramResult r = RunProgram({BinPath("verto_check"), "--at", "0", option, "arc"},
                                         {"work", "", 30, -1});
            EXPECT_TRUE(r.status == 0 || r.status == 1) << option << " " << r.status << r.out;
        }
    }
}

// The extractor run again and again in one process (as a fuzzer does) never runs out of
// file handles, on whichever path it ends.
TEST_F(HostileTest, HandlesAreClosedOnEveryPath) {
    struct Case {
        const char* name;
        Bytes archive;
    } cases[] = {
        {"no header", Bytes("abc")},
        {"selector refused", PackHeader(1, 1, 0xFFFF) + MakeRecord("a", "a")},
        {"declined", SmallArchive()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("work/arc", c.archive);
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir("work") != 0) _exit(2);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            close(null);
            struct rlimit limit = {12, 12};
            setrlimit(RLIMIT_NOFILE, &limit);
            for (int i = 0; i < 100; i++)
                verto_run("arc", "arc", 0);
            int fd = open("arc", O_RDONLY);
            _exit(fd >= 0 ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

} // namespace
