// Screens that wait long: the export pictures each when its waits have run out and goes on
// with the others, and the check agrees that nothing is missing.
#include "testing/headless_kestra.h"

namespace {

class SlowScreenTest : public HeadlessTest {};

TEST_F(SlowScreenTest, AScreenWhoseWaitsAddUpPastAMinuteIsPicturedThenAndTheOthersFollow) {
    // Drawn before the waits, and after them (never reached by the picture).
    Write("SLOW", Script({"RF0 0 99 99", "D20000", "D20000", "D20000", "D20000", "RF200 0 299 99",
                          "j0 0 100 100 NEXT"}));
    Write("NEXT", Script({"O9", "RF0 0 49 49", "U"}));
    Write("SHOW.CFG", "SLOW\r\nNEXT\r\n");
    RunResult run = Kestra("SHOW.CFG", "", "--export out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("exported 2 screens"), std::string::npos) << run.out;
    EXPECT_TRUE(Exists("out/index.html"));
    EXPECT_NE(Read("out/slow.html").find("waits a minute and more"), std::string::npos);
    EXPECT_TRUE(Exists("out/next.html"));
    Shot slow = ReadShot(Path("out/slow.png"));
    ASSERT_TRUE(slow.Loaded());
    EXPECT_GT(slow.LitInRow(10, 0, 60), 0);
    EXPECT_EQ(slow.LitInRow(10, 330, 450), 0);

    RunResult check = Kestra("SHOW.CFG", "", "--check");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("0 missing"), std::string::npos) << check.out;
}

} // namespace
