// The clock: real milliseconds in the window, a virtual clock in a headless run. The
// virtual clock moves only through the program's own waits (by their length) and its
// polls that find no input (1 ms each), so a headless run takes no real time at all and
// gives the same result on every machine.
#include "host/Bios.h"
#include "host/HostState.h"

#include <chrono>
#include <thread>

namespace {

uint32_t VirtualMs = 0;
std::chrono::steady_clock::time_point Start;
std::chrono::steady_clock::time_point LastIdlePoll;
// An empty keyboard poll has been counted since the last mouse read: the mouse read that
// follows it belongs to the same poll of the program.
bool KeyboardPollCounted = false;

} // namespace

void StartClock() {
    Start = std::chrono::steady_clock::now();
    LastIdlePoll = Start;
    VirtualMs = 0;
}

uint32_t ClockMs() {
    if (Options.headless) return VirtualMs;
    auto elapsed = std::chrono::steady_clock::now() - Start;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void IdlePoll() {
    KeyboardPollCounted = true;
    if (Options.headless) {
        ++VirtualMs;
        return;
    }
    // A program waits for the user by polling in a loop; sleeping on the event queue
    // for what is left of the millisecond since the last empty poll keeps that loop from
    // taking a processor core while it still answers within a millisecond.
    auto now = std::chrono::steady_clock::now();
    if (now - LastIdlePoll < std::chrono::milliseconds(1)) {
        if (WindowIsOpen())
            WindowIdle(1);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    LastIdlePoll = std::chrono::steady_clock::now();
}

void MouseIdlePoll() {
    if (!KeyboardPollCounted) IdlePoll();
    KeyboardPollCounted = false;
}

void Delay(uint16_t ms) {
    if (Options.headless) {
        VirtualMs += ms;
        CheckInputEnded();
        return;
    }
    uint32_t end = ClockMs() + ms;
    for (;;) {
        if (WindowIsOpen()) WindowPump();
        int32_t left = static_cast<int32_t>(end - ClockMs());
        if (left <= 0) break;
        if (WindowIsOpen())
            WindowIdle(static_cast<uint32_t>(left));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }
}
