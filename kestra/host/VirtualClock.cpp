// The clock of a headless run, the same in every build: a virtual clock that moves only
// through the program's own waits (by their length) and its polls that find no input
// (1 ms each), so a headless run takes no real time at all and gives the same result on
// every machine.
//
// Beside it a headless run keeps a work clock: the time the script interpreter would have
// taken for its lines and screen starts. Only the guards that end a run without input read
// it; were it added to the visible clock, every wait and tone of a presentation would come
// a little later than its script says.
#include <algorithm>
#include <cstdint>

#include "host/Bios.h"
#include "host/HostState.h"

namespace {

uint32_t VirtualMs = 0;
uint64_t WorkDone = 0;
uint32_t ScreensStarted = 0;
// A line of a screen script and the start of a screen (opening and reading its file) on
// the machines the presentations were made for: about a millisecond, about ten. Any cost
// ends a loop; these end a screen that jumps to itself after some 5,000 rounds (60 s), or
// 55,000 while input waits (10 minutes), a fraction of a second of real time.
constexpr uint32_t LineCostMs = 1;
constexpr uint32_t ScreenStartCostMs = 10;
// Drawing: a point traced or a pixel filled takes the renderer well under a nanosecond;
// charged at this rate, a run's work clock runs ahead of the processor time it takes.
constexpr uint64_t DrawStepsPerWorkMs = 100000;
uint64_t DrawStepsCharged = 0;
uint64_t DrawStepsOver = 0; // counted, not yet a whole millisecond

void ChargeWork(uint32_t ms) {
    if (!Options.headless) return;
    WorkDone += ms;
    CheckInputEnded();
}

} // namespace

void StartVirtualClock() {
    VirtualMs = 0;
    WorkDone = 0;
}

uint32_t VirtualClockMs() {
    return VirtualMs;
}

void AdvanceVirtualClock(uint32_t ms) {
    VirtualMs += ms;
}

uint64_t WorkMs() {
    return WorkDone;
}

void ChargeScriptLine(uint64_t drawSteps) {
    if (drawSteps > DrawStepsCharged) DrawStepsOver += drawSteps - DrawStepsCharged;
    DrawStepsCharged = drawSteps;
    const uint64_t drawMs = DrawStepsOver / DrawStepsPerWorkMs;
    DrawStepsOver %= DrawStepsPerWorkMs;
    ChargeWork(LineCostMs + static_cast<uint32_t>(std::min<uint64_t>(drawMs, UINT32_MAX)));
}

uint32_t ScreenStarts() {
    return ScreensStarted;
}

void ChargeScreenStart() {
    ++ScreensStarted;
    ChargeWork(ScreenStartCostMs);
}
