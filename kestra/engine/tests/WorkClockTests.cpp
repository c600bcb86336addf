// The headless clock of work charges a line by the drawing it did: a screen that jumps to
// itself drawing ellipses far larger than the page ends, without input, after far fewer
// rounds than one that draws a dot, so that no script keeps a headless run going for
// longer than a small multiple of its minute.
#include "testing/headless_kestra.h"

#include <sstream>

namespace {

class WorkClockTest : public HeadlessTest {
  protected:
    // The lines the run executed before it ended for want of input.
    long LinesRun(const std::string& ellipse) {
        Write("S0", Script({"T255", ellipse.c_str(), "J S0"}));
        RunResult r = Kestra("S0", "", "--trace trace.txt");
        EXPECT_EQ(r.status, 3) << r.err;
        std::istringstream trace(Read("trace.txt"));
        long lines = 0;
        for (std::string line; std::getline(trace, line);)
            lines += line.rfind("S0:", 0) == 0;
        return lines;
    }
};

TEST_F(WorkClockTest, HugeDrawingEndsARunSooner) {
    const long dot = LinesRun("E320 175 1 1");
    // 255 rings of an ellipse 65,535 pixels tall, traced row by row from its top far
    // above the page.
    const long huge = LinesRun("E320 175 1 32767");
    EXPECT_GT(dot, 10000);
    EXPECT_LT(huge * 4, dot) << huge << " lines against " << dot;
}

} // namespace
