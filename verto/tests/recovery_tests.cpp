// Archives as they are found: cut short anywhere, or with a header that does not count
// what the records hold. Every whole record still comes out, and the run says what is
// wrong and ends with status 1.
#include "balex/tests/archive_fixture.h"

#include <algorithm>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RecoveryTest : public TempDirTest {
  protected:
    ProgramResult Verto(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), BinPath("verto"));
        return RunProgram(args, {".", input, 20, -1});
    }
};

std::string Content(int i) {
    return i % 3 == 2 ? RandomBytes(100 + size_t(i) * 37, unsigned(i))
                      : Words(300 + size_t(i) * 53, unsigned(i));
}

// Cut at every record boundary and inside every record of a 20-file archive: the whole
// records are extracted, the cut one is not, and the run fails.
TEST_F(RecoveryTest, CutArchivesGiveEveryWholeRecord) {
    Bytes records;
    std::vector<size_t> starts;
    uint32_t total = 0;
    for (int i = 0; i < 20; i++) {
        starts.push_back(VertoImage().size() + ARCHIVE_HEADER_SIZE + records.size());
        records += MakeRecord("f" + std::to_string(i) + ".txt", Content(i));
        total += uint32_t(Content(i).size());
    }
    Bytes archive = VertoImage() + PackHeader(total, 20) + records;
    starts.push_back(archive.size());
    for (int k = 0; k < 20; k++) {
        for (size_t cut : {starts[k], (starts[k] + starts[k + 1]) / 2}) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + ", record " + std::to_string(k));
            fs::remove_all("out");
            WriteBytes("CUT.EXE", archive.substr(0, cut));
            ProgramResult r = Verto({"--yes", "--quiet", "--target", "out", "CUT.EXE"});
            EXPECT_EQ(r.status, 1) << r.out;
            for (int i = 0; i < 20; i++)
                EXPECT_EQ(fs::exists("out/f" + std::to_string(i) + ".txt"), i < k) << i;
            for (int i = 0; i < k; i++)
                EXPECT_EQ(ReadFile("out/f" + std::to_string(i) + ".txt"), Content(i)) << i;
            if (cut == starts[k] && k > 0) {
                EXPECT_TRUE(
                    Contains(r.out, "Archive is incomplete: " + std::to_string(k) + " of 20 files"))
                    << r.out;
            }
            r = Verto({"--list", "CUT.EXE"});
            EXPECT_EQ(r.status, 1) << r.out;
        }
    }
}

struct HeaderCase {
    const char* name;
    uint32_t total_bytes;
    uint16_t file_count;
    const char* expect;
};

class HeaderTest : public RecoveryTest, public ::testing::WithParamInterface<HeaderCase> {};

// Five records of 30 bytes each behind a header that counts otherwise: every record is
// extracted, listed and checked, and every way of reading the archive fails and says so.
TEST_P(HeaderTest, HeaderThatDisagreesWithTheRecords) {
    Bytes records;
    for (int i = 0; i < 5; i++)
        records += MakeRecord("r" + std::to_string(i), Repeat("x", 30));
    const HeaderCase& c = GetParam();
    WriteBytes("A.EXE", DosProgram(18168) + PackHeader(c.total_bytes, c.file_count) + records);
    for (std::vector<std::string> args : {std::vector<std::string>{"--check", "A.EXE"},
                                          {"--list", "A.EXE"},
                                          {"--yes", "--target", "out", "A.EXE"}}) {
        SCOPED_TRACE(args[0]);
        ProgramResult r = Verto(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(Contains(r.out, c.expect)) << r.out;
    }
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(ReadFile("out/r" + std::to_string(i)), Repeat("x", 30));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderTest,
    ::testing::Values(
        HeaderCase{"FewerFiles", 150, 1, "The archive header counts 1 file, 5 were found"},
        HeaderCase{"FewerFilesAndBytes", 5, 1, "The archive header counts 1 file, 5 were found"},
        HeaderCase{"NeverFinished", 0, 0, "The archive header counts 0 files, 5 were found"},
        HeaderCase{"FewerBytes", 149, 5, "The archive header counts 149 bytes, 150 were found"},
        HeaderCase{"MoreBytes", 151, 5, "Archive is incomplete: 150 of 151 bytes"},
        HeaderCase{"MoreFiles", 150, 6, "Archive is incomplete: 5 of 6 files"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the extractor says: a failure on a line of its own after the percentage, names and
// paths with their control bytes as '?', and no ratio for an archive of no bytes.
TEST_F(RecoveryTest, MessagesSayWhatIsThere) {
    WriteBytes("A.EXE",
               VertoImage() + PackHeader(40000, 1) + MakeRecord("big.txt", Words(40000, 3)));
    chmod("A.EXE", 0755);
    MakeDir("out");
    ProgramResult r = RunProgram({(dir_ / "A.EXE").string()}, {"out", "y", 20, 5000});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "complete\nError writing to output file: big.txt")) << r.out;
    r = Verto({"--list", "new\nline"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Unable to open new?line\n")) << r.out;
    WriteBytes("EMPTY.EXE", DosProgram(18168) + PackHeader(0, 0));
    r = Verto({"--list", "EMPTY.EXE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(Contains(r.out, "%")) << r.out;
    EXPECT_TRUE(Contains(r.out, "0 files")) << r.out;
}

// The temporary files of a killed run go with the next run into that folder, said in one
// line; a running process's file stays.
TEST_F(RecoveryTest, TemporaryFilesOfEndedRunsAreRemoved) {
    WriteBytes("A.EXE", VertoImage() + PackHeader(3, 1) + MakeRecord("a.txt", "abc"));
    MakeDir("out");
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    std::string d = std::to_string(dead), alive = std::to_string(getpid());
    for (const std::string& n : {".verto-" + d + "-1.tmp", ".verto-" + d + "-2048.tmp",
                                 ".verto-" + alive + "-1.tmp", ".balex-" + d + "-1.tmp"})
        MakeFile("out/" + n, "left");
    ProgramResult r = Verto({"--yes", "--target", "out", "A.EXE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "Removed 2 temporary file(s) of ended runs\n")) << r.out;
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator("out"))
        names.push_back(e.path().filename().string());
    std::vector<std::string> kept = {".verto-" + alive + "-1.tmp", ".balex-" + d + "-1.tmp",
                                     "a.txt"};
    std::sort(names.begin(), names.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names, kept);
}

// On a nearly full disk the workers give what one worker gives: the same files, messages
// and status. The small disk is a tmpfs in a mount namespace of its own.
TEST_F(RecoveryTest, ANearlyFullDiskGivesWhatOneWorkerGives) {
    Bytes records;
    for (int i = 0; i < 11; i++)
        records +=
            MakeRecord("f" + std::to_string(i + 10) + ".bin", RandomBytes(200000, unsigned(i)));
    WriteBytes("A.EXE", VertoImage() + PackHeader(2200000, 11) + records);
    MakeDir("small");
    auto run = [&](int workers) {
        std::string script =
            "mount -t tmpfs -o size=700k tmpfs small && VERTO_WORKERS=" + std::to_string(workers) +
            " " + BinPath("verto") + " --yes --target small A.EXE; echo status $?; ls -A small";
        return RunProgram({"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script}, {".", "", 30, -1});
    };
    ProgramResult one = run(1);
    if (!Contains(one.out, "status ")) GTEST_SKIP() << "no mount namespace here: " << one.out;
    EXPECT_TRUE(Contains(one.out, "Error writing to output file: f13.bin")) << one.out;
    EXPECT_TRUE(Contains(one.out, "status 1\nf10.bin\nf11.bin\nf12.bin\n")) << one.out;
    for (int workers : {2, 4, 8})
        EXPECT_EQ(run(workers).out, one.out) << workers << " workers";
}

} // namespace
