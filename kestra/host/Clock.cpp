// The clock: real milliseconds in the window, a virtual clock in a headless run. The
// virtual clock moves only through the program's own waits (by their length) and its
// polls that find no input (1 ms each), so a headless run takes no real time at all and
// gives the same result on every machine.
//
// Beside it a headless run keeps a work clock: the time the script interpreter would have
// taken for its lines and screen starts. Only the guards that end a run without input read
// it; were it added to the visible clock, every wait and tone of a presentation would come
// a little later than its script says.
#include "host/Bios.h"
#include "host/HostState.h"

#include <chrono>
#include <thread>

namespace {

uint32_t VirtualMs = 0;
uint64_t WorkDone = 0;
// A line of a screen script and the start of a screen (opening and reading its file) on
// the machines the presentations were made for: about a millisecond, about ten. Any cost
// ends a loop; these end a screen that jumps to itself after some 5,000 rounds (60 s), or
// 55,000 while input waits (10 minutes), a fraction of a second of real time.
constexpr uint32_t LineCostMs = 1;
constexpr uint32_t ScreenStartCostMs = 10;

std::chrono::steady_clock::time_point Start;
std::chrono::steady_clock::time_point LastIdlePoll;
// What the program did between two polls that found nothing (window only).
uint32_t Delays = 0, ClockReads = 0;
uint32_t SeenActivity = 0, SeenDelays = 0, SeenClockReads = 0;

// The least time from one empty poll to the next, by what happened in between: while
// something moves (the screen, the pointer, the window's events, the program's own
// waits) the polls come a millisecond apart, so that an animation or a loop paced by
// waits keeps its speed; a program that watches the clock is woken every 10 ms; when
// nothing at all happened the next poll would see the same, so it sleeps on the event
// queue until input comes (at most a second).
constexpr uint32_t BusyGapMs = 1, ClockGapMs = 10, QuietGapMs = 1000;

void ChargeWork(uint32_t ms) {
    if (!Options.headless) return;
    WorkDone += ms;
    CheckInputEnded();
}

uint32_t RealMs() {
    auto elapsed = std::chrono::steady_clock::now() - Start;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

uint32_t IdleGapMs() {
    if (!WindowIsOpen()) return BusyGapMs; // closed: the program is about to end
    if (WindowActivity() != SeenActivity || Delays != SeenDelays) return BusyGapMs;
    return ClockReads != SeenClockReads ? ClockGapMs : QuietGapMs;
}

} // namespace

void StartClock() {
    Start = std::chrono::steady_clock::now();
    LastIdlePoll = Start;
    VirtualMs = 0;
    WorkDone = 0;
}

uint64_t WorkMs() {
    return WorkDone;
}

void ChargeScriptLine() {
    ChargeWork(LineCostMs);
}

void ChargeScreenStart() {
    ChargeWork(ScreenStartCostMs);
}

uint32_t ClockMs() {
    if (Options.headless) return VirtualMs;
    ++ClockReads;
    return RealMs();
}

void IdlePoll() {
    if (Options.headless) {
        ++VirtualMs;
        return;
    }
    // A program waits for the user by polling in a loop; sleeping on the event queue
    // between its polls keeps that loop from taking a processor core, and input wakes
    // the sleep at once, so the program still answers without delay.
    SpeakerRest();
    using namespace std::chrono;
    auto gap = milliseconds(IdleGapMs());
    auto since = steady_clock::now() - LastIdlePoll;
    if (since < gap) {
        auto left = duration_cast<microseconds>(gap - since).count();
        uint32_t ms = static_cast<uint32_t>((left + 999) / 1000);
        if (WindowIsOpen())
            WindowIdle(ms);
        else
            std::this_thread::sleep_for(milliseconds(ms));
    }
    LastIdlePoll = steady_clock::now();
    SeenActivity = WindowIsOpen() ? WindowActivity() : 0;
    SeenDelays = Delays;
    SeenClockReads = ClockReads;
}

void Delay(uint16_t ms) {
    if (Options.headless) {
        VirtualMs += ms;
        CheckInputEnded();
        return;
    }
    ++Delays;
    SpeakerRest();
    uint32_t end = RealMs() + ms;
    for (;;) {
        if (WindowIsOpen()) WindowPump();
        int32_t left = static_cast<int32_t>(end - RealMs());
        if (left <= 0) break;
        if (WindowIsOpen())
            WindowIdle(static_cast<uint32_t>(left));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }
}
