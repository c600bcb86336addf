// The clock: real milliseconds in the window, the virtual clock (VirtualClock.cpp) in a
// headless run. In the window, the polls that find no input sleep on the event queue.
#include "host/Bios.h"
#include "host/HostState.h"

#include <chrono>
#include <thread>

namespace {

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
    StartVirtualClock();
}

uint32_t ClockMs() {
    if (Options.headless) return VirtualClockMs();
    ++ClockReads;
    return RealMs();
}

void IdlePoll() {
    if (Options.headless) {
        RecordClockStep(1);
        AdvanceVirtualClock(1);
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
        RecordClockStep(ms);
        AdvanceVirtualClock(ms);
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
