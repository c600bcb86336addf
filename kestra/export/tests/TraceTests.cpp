// The trace of a run (--trace): what it says for each executed line, and the walk of the
// export held to it: every target a screen's run told or took is one the walk reports, and
// every target the walk reports is one the run told, for the demo and generated scripts.
#include <cstdio>
#include <filesystem>

#include "TraceCheck.h"
#include "testing/child_process.h"
#include "testing/headless_kestra.h"

namespace fs = std::filesystem;

namespace {

class TraceTest : public HeadlessTest {
  protected:
    std::string Trace(const std::string& first, const std::string& input, int status = 0) {
        RunResult r = Kestra(first, input, "--trace trace.txt");
        EXPECT_EQ(r.status, status) << r.err;
        return Read("trace.txt");
    }
    // Each screen of the trace against the walk, in the run's folder. The walk runs in a
    // child of its own: the export takes the presentation's folder once per process.
    void ExpectWalkAgrees(const std::string& trace, bool lastWhole) {
        ChildResult walk = RunForked([&] {
            folder->Enter();
            std::vector<ScreenTrace> screens = ParseTrace(trace);
            for (size_t i = 0; i < screens.size(); i++)
                std::fputs(WalkDisagrees(screens[i], lastWhole || i + 1 < screens.size()).c_str(),
                           stdout);
            return 0;
        });
        EXPECT_EQ(walk.status, 0) << walk.err;
        EXPECT_EQ(walk.out, "") << trace;
    }
};

TEST_F(TraceTest, TellsEveryExecutedLineWithItsPlaceAndTheLinks) {
    Write("A", Script({"O4", "S440 10", "S0 10", "; ends the tune", "ti10 10 DEFAULT", "hello",
                       "I B", "P1 1", "J D", "RF1 1 2 2", "mo  4", "m16"}));
    Write("B", Script({"y\x1f"
                       "C",
                       "j1 2 3"}));
    Write("C", Script({"u"}));
    EXPECT_EQ(Trace("A", "key Esc\n"), "screen A\n"
                                       "A:1: O\n"
                                       "A:2: S\n"
                                       "A:3: S\n"
                                       "A:5: ti\n"
                                       "A:7: I -> B\n"
                                       "B:1: y -> C\n"
                                       "B:2: j -> \n"
                                       "B:3: comment\n"
                                       "A:8: P\n"
                                       "A:9: J -> D (taken)\n"
                                       "A:10: RF\n"
                                       "A:11: mo\n"
                                       "A:12: m\n"
                                       "A:13: comment\n"
                                       "B:1: hot-spot -> C (taken)\n"
                                       "screen C\n"
                                       "C:1: u\n"
                                       "C:2: comment\n");
}

TEST_F(TraceTest, AnAnswerTellsItsTargetAndWhetherItIsTaken) {
    Write("A", Script({"Yx320 100 5  RED", "DEFAULT", "B", "Yx320 100 5  BLUE", "DEFAULT", "C", "x",
                       "u"}));
    Write("C", Script({"u"}));
    EXPECT_EQ(Trace("A", "text blue\nkey Enter\n"), "screen A\n"
                                                    "A:1: Yx -> B\n"
                                                    "A:4: Yx -> C (taken)\n"
                                                    "A:7: x\n"
                                                    "A:8: u\n"
                                                    "A:9: comment\n"
                                                    "screen C\n"
                                                    "C:1: u\n"
                                                    "C:2: comment\n");
}

// A line may hold NULs after a name: the name ends at the first, as the file system reads
// it, in the run, in its trace and in the walk.
TEST_F(TraceTest, ANameEndsAtItsFirstNul) {
    Write("A", std::string("J B\0\0\0\r\n", 8));
    Write("B", Script({"u"}));
    std::string trace = Trace("A", "key Esc\n");
    EXPECT_EQ(trace, "screen A\n"
                     "A:1: J -> B (taken)\n"
                     "A:2: comment\n"
                     "screen B\n"
                     "B:1: u\n"
                     "B:2: comment\n");
    ExpectWalkAgrees(trace, true);
}

// The lines replayed by "l" come again with their numbers, up to the "l" line, until a key.
// (The LF after the last CR is one more line, a comment.)
TEST_F(TraceTest, TheLoopsReplaysKeepTheirLineNumbers) {
    Write("A", Script({"; blink", "D1", "l", "u"}));
    std::string trace = Trace("A", "wait 5\nkey Esc\n");
    std::string lines;
    for (size_t at = trace.find("A:"); at != std::string::npos; at = trace.find("A:", at + 1))
        lines += trace[at + 2];
    EXPECT_TRUE(lines.size() > 4 && lines.find_first_not_of("123") == lines.size() - 2 &&
                lines.substr(lines.size() - 5) == "12345")
        << trace;
}

TEST_F(TraceTest, TheWalkAgreesWithTheDemosRuns) {
    for (const fs::directory_entry& e : fs::directory_iterator(DEMO_DIR))
        fs::copy(e.path(), dir + "/" + e.path().filename().string(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const char* input : {DEMO_INPUTS "/auto.input", DEMO_INPUTS "/tests/walk.input",
                              DEMO_INPUTS "/tests/first.input"}) {
        SCOPED_TRACE(input);
        RunResult r = Kestra("SHOW.CFG", ReadFile(input), "--trace trace.txt");
        std::string trace = Read("trace.txt");
        ASSERT_GT(ParseTrace(trace).size(), 2u) << r.err;
        ExpectWalkAgrees(trace, r.status == 0);
    }
}

TEST_F(TraceTest, TheWalkAgreesWithRunsOfGeneratedScripts) {
    const std::vector<std::string> names = {"A", "B", "C", "D", "STOP"};
    const std::string input = RunInput();
    for (unsigned seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (int f = 0; f < 3; f++)
            Write(names[f], RandomScript(seed * 3 + f, names));
        RunResult r = Kestra("A", input, "--trace trace.txt");
        ExpectWalkAgrees(Read("trace.txt"), r.status == 0);
        if (HasFailure()) return; // the folder is kept with the seed's files
    }
}

} // namespace
