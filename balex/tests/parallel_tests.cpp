// One worker against many: balex writes the same archive byte for byte with the same
// screen, and an archive's extractor writes the same files with the same screens and
// questions in the same order, whatever the number of workers. (Plain lines show every
// message, question and percentage the window shows, in order.)
#include "balex/tests/archive_fixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the real programs with one worker and again with several, then compares what they print,
// how they end and which bytes they write, with the one-worker run as the reference. The number of
// workers travels in an environment variable set just around each run. The fixture fills src with
// a mixed folder, Balex packs it, Extract unpacks an archive into a folder of its own, and Screens
// removes the name that must differ between two runs. Two tests go another way: one kills an
// extractor's workers in the middle of a file, the other packs onto a disk with hardly any room to
// spare.
class ParallelTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        MakeDir("src");
        // Files of every kind and size, so that workers finish out of order.
        for (int i = 0; i < 30; i++) {
            std::string name = "file" + std::to_string(i) + (i % 3 ? ".txt" : ".bin");
            // The sizes jump about but are the same in every run: file0.bin is empty, file1.txt
            // has 28001 bytes, file13.txt 88013 and file23.txt only 23.
            size_t size = size_t((i * 7919) % 23) * 4000 + size_t(i);
            MakeFile("src/" + name,
                     i % 3 ? Words(size, unsigned(i)) : RandomBytes(size, unsigned(i)));
        }
        // Over thirty times the size of any numbered file, so other files can be finished while
        // this one is still being worked on.
        MakeFile("src/big.txt", Words(3000000, 99));
        MakeFile("src/empty", "");
        MakeFile("src/A long name.text", "aliased");
        MakeFile("src/FILE1.TXT", "a case twin of file1.txt");
        chmod("src/file4.txt", 0444);
    }
    // Runs inside src but writes one folder up, so that the archive never becomes part of the
    // input of a later run.
    ProgramResult Balex(int workers, const std::string& output) {
        setenv("BALEX_WORKERS", std::to_string(workers).c_str(), 1);
        ProgramResult r = RunProgram({BinPath("balex"), "*", "../" + output}, {"src", "", 60, -1});
        unsetenv("BALEX_WORKERS");
        return r;
    }
    // The archive's path is built from dir_ because the extractor runs inside dir, where the bare
    // name would not be found. The answers are the keys it reads, one letter for each question.
    ProgramResult Extract(int workers, const std::string& archive, const std::string& dir,
                          const std::string& answers, std::vector<std::string> options = {}) {
        setenv("VERTO_WORKERS", std::to_string(workers).c_str(), 1);
        ProgramResult r =
            RunProgram(UnpackCommand((dir_ / archive).string(), options), {dir, answers, 60, -1});
        unsetenv("VERTO_WORKERS");
        return r;
    }
    // The output with the destination, which names the folder, cut out.
    static std::string Screens(std::string out, const std::string& dir) {
        // Only the first occurrence is cut; output without the name is returned as it came.
        size_t at = out.find(dir);
        if (at != std::string::npos) out.erase(at, dir.size());
        return out;
    }
};

TEST_F(ParallelTest, BuilderWritesTheSameArchive) {
    ProgramResult one = Balex(1, "ONE");
    ASSERT_EQ(one.status, 0) << one.out;
    for (int workers : {2, 8}) {
        SCOPED_TRACE(workers);
        ProgramResult many = Balex(workers, "MANY");
        ASSERT_EQ(many.status, 0) << many.out;
        EXPECT_TRUE(ReadBytes("ONE.EXE") == ReadBytes("MANY.EXE"));
        EXPECT_EQ(Screens(one.out, "ONE.EXE"), Screens(many.out, "MANY.EXE"));
        // With the file gone, the run with 8 workers starts like the one with 2 and finds no
        // archive to ask about.
        fs::remove("MANY.EXE");
    }
    EXPECT_TRUE(Contains(one.out, "Stored as ALONGN~1.TEX: A long name.text")) << one.out;
    // A search backwards from position 0 can match only at the start, so this finds temporary
    // files left in the folder the archives were written to.
    for (auto& e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().rfind(".balex-", 0), std::string::npos) << e.path();
}

struct ExtractCase {
    const char* name;
    const char* answers;
    // Files that exist before, and a damaged record (by its index; -1 none).
    std::vector<std::string> existing;
    // Counts the records in the order ParseArchive returns them, from 0.
    int damaged;
    std::vector<std::string> options;
};

class ParallelExtractTest : public ParallelTest,
                            public ::testing::WithParamInterface<ExtractCase> {};

TEST_P(ParallelExtractTest, SameFilesScreensAndQuestions) {
    ASSERT_EQ(Balex(4, "ARCH").status, 0);
    const ExtractCase& c = GetParam();
    if (c.damaged >= 0) {
        Bytes a = ReadBytes("ARCH.EXE");
        Archive parsed;
        ASSERT_TRUE(ParseArchive(a, VertoImage().size(), &parsed));
        const Record& rec = parsed.records[size_t(c.damaged)];
        // Changes a byte in the middle of the packed data and leaves the record's header whole, so
        // the archive can still be walked. The XOR with a value other than 0 is sure to change the
        // byte. The record chosen must hold data, or the change would land behind its header.
        a[rec.offset + RECORD_HEADER_SIZE + rec.data.size() / 2] ^= 0x24;
        WriteBytes("ARCH.EXE", a);
    }
    std::map<std::string, std::string> first;
    std::string first_screens;
    // 1 has to stay first: its round fills first and first_screens, and the later rounds are
    // compared with them.
    for (int workers : {1, 3, 8}) {
        SCOPED_TRACE(workers);
        std::string dir = "out" + std::to_string(workers);
        MakeDir(dir);
        for (const std::string& n : c.existing) {
            MakeFile(dir + "/" + n, "the user's own " + n);
            // One fixed access and modification time, so that the files already there are alike in
            // all three folders.
            struct timespec t[2] = {{1000000000, 0}, {1000000000, 0}};
            utimensat(AT_FDCWD, (dir + "/" + n).c_str(), t, 0);
        }
        ProgramResult r = Extract(workers, "ARCH.EXE", dir, c.answers, c.options);
        // The exit status is joined to the text, so one comparison covers both.
        std::string screens = Screens(r.out, dir) + "\nstatus " + std::to_string(r.status);
        std::map<std::string, std::string> files = FolderEntries(dir);
        if (workers == 1) {
            first = files;
            first_screens = screens;
            continue;
        }
        EXPECT_EQ(screens, first_screens);
        EXPECT_TRUE(files == first) << "the files differ";
    }
    // Three runs that all wrote nothing would agree as well.
    EXPECT_FALSE(first.empty());
    if (!c.existing.empty() && c.options.empty()) {
        EXPECT_TRUE(Contains(first_screens, "already exists")) << first_screens;
    }
    if (c.damaged >= 0) {
        EXPECT_TRUE(Contains(first_screens, "Corrupted data in ")) << first_screens;
    }
}

// In the cases without options the first letter answers the question whether to start, the others
// what comes up later. The names become part of the test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelExtractTest,
    ::testing::Values(ExtractCase{"Everything", "y", {}, -1, {}},
                      ExtractCase{"Overwrites",
                                  "ynyny",
                                  {"file1.txt", "file10.txt", "big.txt", "file7.txt", "empty"},
                                  -1,
                                  {}},
                      ExtractCase{"DamagedKept", "yy", {}, 12, {}},
                      ExtractCase{"DamagedStops", "yn", {}, 12, {}},
                      ExtractCase{"DamagedAfterAQuestion", "yyn", {"file12.bin"}, 20, {}},
                      ExtractCase{"Yes", "", {"file5.txt"}, 7, {"--yes"}},
                      ExtractCase{"Quiet", "ny", {"file5.txt", "file6.txt"}, -1, {"--quiet"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Hostile records in the middle: refused names, a name twice in two cases, a cut end.
TEST_F(ParallelTest, HostileArchivesTheSameWay) {
    // a.txt and A.TXT count as one name to the extractor, so the second of them leads to an
    // overwrite question.
    Bytes records = MakeRecord("a.txt", Words(20000, 1)) + MakeRecord("../evil", "no") +
                    MakeRecord("b.txt", Words(30000, 2)) + MakeRecord("A.TXT", "second a") +
                    MakeRecord("c\x1b.txt", "no") + MakeRecord("d.txt", Words(40000, 3));
    Bytes whole = VertoImage() + PackHeader(99, 9) + records;
    // The shorter archive loses its last 100 bytes, which belong to the record of d.txt at the
    // end.
    for (size_t cut : {whole.size(), whole.size() - 100}) {
        SCOPED_TRACE(cut);
        WriteBytes("H.EXE", whole.substr(0, cut));
        chmod("H.EXE", 0755);
        std::string screens[2];
        std::map<std::string, std::string> files[2];
        for (int i = 0; i < 2; i++) {
            std::string dir = "h" + std::to_string(cut) + "_" + std::to_string(i);
            MakeDir(dir);
            ProgramResult r = Extract(i ? 6 : 1, "H.EXE", dir, "yyyyyy");
            EXPECT_EQ(r.status, 1) << r.out;
            screens[i] = Screens(r.out, dir);
            files[i] = FolderEntries(dir);
        }
        EXPECT_EQ(screens[0], screens[1]);
        EXPECT_TRUE(files[0] == files[1]);
        EXPECT_TRUE(Contains(screens[0], "Unsafe file name in archive: ../evil")) << screens[0];
        EXPECT_TRUE(Contains(screens[0], "A.TXT already exists")) << screens[0];
    }
}

// A worker killed from outside costs time, not the file: the run says so, the extractor
// writes the file itself, and nothing else is left behind.
TEST_F(ParallelTest, AKilledWorkerCostsTimeNotItsFile) {
    MakeFile("big.txt", Words(30000000, 5));
    ASSERT_EQ(RunProgram({BinPath("balex"), "big.txt", "BIG"}, {".", "", 120, -1}).status, 0);
    MakeDir("out");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // Started by hand because the test needs the process number while the extractor is still
    // running.
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        if (chdir("out") != 0) _exit(126);
        setenv("VERTO_WORKERS", "2", 1);
        // The alarm outlasts execl, so an extractor that hangs is ended after 60 seconds and
        // WIFEXITED below fails.
        alarm(60);
        execl((dir_ / "BIG.EXE").c_str(), "BIG.EXE", "--yes", "--quiet", nullptr);
        _exit(127);
    }
    // While this process kept its writing end open, the read loop below would never see the end of
    // the output.
    close(out[1]);
    // The file being written, found through the extractor's handles: it may have no name.
    const std::string handles = "/proc/" + std::to_string(pid) + "/fd";
    // Gives the size of the first matching regular file the extractor has open, or -1. An unnamed
    // file shows up under a link target beginning with "#", and stat on the handle's path reaches
    // it all the same.
    auto temp_size = [&handles] {
        std::error_code error;
        for (auto& e : fs::directory_iterator(handles, error)) {
            std::string target = fs::read_symlink(e.path(), error).filename().string();
            struct stat st;
            if ((target.rfind(".verto-", 0) == 0 || target.rfind("#", 0) == 0) &&
                stat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
                return long(st.st_size);
        }
        return -1L;
    };
    // Waits for 1,000,000 of the 30,000,000 bytes, so that the kill comes in the middle of the
    // file; gives up after 20000 looks.
    for (int i = 0; i < 20000 && temp_size() < 1000000; i++)
        usleep(1000);
    ASSERT_GT(temp_size(), 0) << "the worker never started";
    std::string p = std::to_string(pid);
    std::istringstream children(ReadFile("/proc/" + p + "/task/" + p + "/children"));
    int killed = 0;
    for (pid_t child; children >> child; killed++)
        kill(child, SIGKILL);
    // Without a worker killed, the rest of the test would prove nothing.
    EXPECT_GT(killed, 0);
    std::string text;
    char buf[512];
    // The output is read to its end before waitpid: an extractor blocked on a full pipe would
    // never exit.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_TRUE(Contains(text, "An extraction worker ended unexpectedly")) << text;
    EXPECT_TRUE(ReadFile("out/big.txt") == ReadFile("big.txt"));
    // The one entry allowed is big.txt itself, so a leftover temporary file fails here.
    EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 1);
}

// On a disk that just holds the archive, the workers (whose long streams wait in
// temporary files) give what one worker gives: the same archive, messages and status. The small
// disk is a tmpfs in a mount namespace of its own.
class FullDiskTest : public TempDirTest {};

TEST_F(FullDiskTest, ADiskThatJustHoldsTheArchiveIsEnough) {
    std::string dir = ".";
    fs::create_directories(dir + "/in");
    fs::create_directories(dir + "/small");
    // Random bytes hardly shrink, so the archive is about as large as its input and a second copy
    // of it would not fit on the small disk.
    for (int i = 0; i < 8; i++)
        WriteBytes(dir + "/in/f" + std::to_string(i) + ".bin", RandomBytes(150000, unsigned(i)));
    setenv("BALEX_WORKERS", "1", 1);
    ProgramResult r = RunProgram({BinPath("balex"), "in/*", "ONE"}, {dir, "", 30, -1});
    unsetenv("BALEX_WORKERS");
    ASSERT_EQ(r.status, 0) << r.out;
    size_t size = ReadBytes(dir + "/ONE.EXE").size();
    auto run = [&](int workers) {
        // Leaves 4097 to 8192 bytes beyond the archive: a size of 1250000 gives 307 blocks of
        // 4096, 1257472 bytes. The listing at the end includes hidden names, so a file left behind
        // changes the output.
        std::string script = "mount -t tmpfs -o size=" + std::to_string((size / 4096 + 2) * 4096) +
                             " tmpfs small && BALEX_WORKERS=" + std::to_string(workers) + " " +
                             BinPath("balex") +
                             " 'in/*' small/ARCH; echo status $?; cmp small/ARCH.EXE ONE.EXE && "
                             "echo same; ls -A small";
        // The namespaces let an ordinary user mount, and the mount goes away with the shell, so
        // each run begins with an empty disk.
        return RunProgram({"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script}, {dir, "", 60, -1});
    };
    ProgramResult one = run(1);
    // If unshare cannot start the shell, no status line is printed and the test is skipped, not
    // failed.
    if (!Contains(one.out, "status ")) GTEST_SKIP() << "no mount namespace here: " << one.out;
    EXPECT_TRUE(Contains(one.out, "status 0\nsame\nARCH.EXE\n")) << one.out;
    for (int workers : {2, 4})
        EXPECT_EQ(run(workers).out, one.out) << workers << " workers";
}

} // namespace
