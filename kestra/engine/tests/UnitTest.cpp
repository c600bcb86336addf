// Parts of the engine that can be watched only from inside: the steps of the "we" wipe and
// the end of the program when memory runs out.
#include <gtest/gtest.h>

#include <array>
#include <new>
#include <vector>

#include "engine/Drawing.h"
#include "engine/Memory.h"

namespace {

TEST(ExplodeTest, GrowsFromACentredLineWithAcceleratingSteps) {
    ExplodeSteps e;
    StartExplode(e, 0, 0, 100, 20);
    std::vector<std::array<int, 4>> rects;
    while (NextExplodeStep(e))
        rects.push_back({e.cx - e.w, e.cx + e.w, e.cy - e.h, e.cy + e.h});
    ASSERT_GE(rects.size(), 2u);
    // Around the centre (50, 10) the half sizes are 41 by 1 in the first step and 43 by 3 in the
    // second, so the growth is checked as well as the start.
    EXPECT_EQ(rects.front(), (std::array<int, 4>{9, 91, 9, 11}));
    EXPECT_EQ(rects[1], (std::array<int, 4>{7, 93, 7, 13}));
    EXPECT_EQ(rects.back(), (std::array<int, 4>{0, 100, 0, 20}));
}

TEST(ExplodeTest, AnAreaTurnedInsideOutEndsAtOnce) {
    ExplodeSteps e;
    StartExplode(e, 100, 20, 0, 0);
    int steps = 0;
    // The cap of 1000 turns a sequence of steps that never ends into a failed test instead of a
    // hang.
    while (NextExplodeStep(e) && steps < 1000)
        steps++;
    EXPECT_EQ(steps, 1);
}

TEST(MemoryTest, ExhaustedHeapEndsWithRuntimeError203) {
    // The block runs in a child process, so neither the exit nor the installed handler touches
    // this one.
    EXPECT_EXIT(
        {
            InstallOutOfMemoryHandler();
            volatile size_t huge = size_t(1) << 62;
            char* p = new char[huge];
            p[0] = 1;
        },
        testing::ExitedWithCode(203), "");
}

TEST(MemoryTest, BlockMemoryThatCannotBeHadIsRefusedQuietly) {
    InstallOutOfMemoryHandler();
    EXPECT_EQ(TryAllocate(0), nullptr);
    EXPECT_EQ(TryAllocate(-5), nullptr);
    uint8_t* block = TryAllocate(40000);
    ASSERT_NE(block, nullptr);
    Release(block);
    EXPECT_EQ(block, nullptr);
    // The new-handler belongs to the whole process, so it is taken out again for later tests.
    std::set_new_handler(nullptr);
}

} // namespace
