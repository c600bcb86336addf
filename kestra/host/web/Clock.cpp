// The clock in the browser: the page's millisecond clock, or the virtual clock of a
// headless run (VirtualClock.cpp). The program's waits are where the page gets its turn: the
// program runs until it waits, and a wait gives control back to the browser through Asyncify
// (WindowIdle), which draws the canvas and delivers the page's events.
//
// A program that waits for the user polls in a loop. The browser's timers are coarse
// (a few milliseconds each), so the polls are not slept one by one: they may run up to
// SleepAheadMs ahead of one poll a millisecond (one in 5 ms once all is quiet), and then
// one sleep catches up. Work that does not poll still gives the page a turn at least
// every TurnMs.
#include "host/Bios.h"
#include "host/HostState.h"

#include <algorithm>
#include <emscripten.h>

namespace {

double StartMs = 0;
double PollDue = 0;    // page time the polls so far would have taken natively
double QuietSince = 0; // page time of the last activity
uint32_t LastActivity = 0;
double LastTurn = 0; // page time of the last turn the page had

constexpr double SleepAheadMs = 8;
constexpr double TurnMs = 30;

double Now() {
    return emscripten_get_now();
}

// The page's turn: a sleep of ms, or a turn of no length when too long has passed.
void GiveTurn(double ms) {
    LastTurn = Now();
    WindowIdle(static_cast<uint32_t>(ms));
    LastTurn = Now();
}

void TurnWhenDue() {
    if (Now() - LastTurn >= TurnMs) GiveTurn(0);
}

} // namespace

void StartClock() {
    StartMs = Now();
    PollDue = QuietSince = LastTurn = StartMs;
    StartVirtualClock();
}

uint32_t ClockMs() {
    if (Options.headless) return VirtualClockMs();
    return static_cast<uint32_t>(Now() - StartMs);
}

void IdlePoll() {
    if (Options.headless) {
        AdvanceVirtualClock(1);
        TurnWhenDue();
        return;
    }
    double now = Now();
    uint32_t activity = WindowActivity();
    if (activity != LastActivity) {
        LastActivity = activity;
        QuietSince = now;
    }
    double gap = now - QuietSince > 500 ? 5 : 1;
    // A poll after a long stretch of other work does not owe the time it missed.
    PollDue = std::max(PollDue, now - SleepAheadMs) + gap;
    if (PollDue - now >= SleepAheadMs)
        GiveTurn(PollDue - now);
    else
        TurnWhenDue();
}

void Delay(uint16_t ms) {
    if (Options.headless) {
        AdvanceVirtualClock(ms);
        TurnWhenDue();
        CheckInputEnded();
        return;
    }
    if (ms == 0) {
        // Delay(0) keeps the display alive: the window's events and its picture.
        WindowPump();
        TurnWhenDue();
        return;
    }
    double end = Now() + ms;
    for (;;) {
        WindowPump();
        double left = end - Now();
        if (left <= 0) break;
        GiveTurn(left);
    }
    PollDue = std::max(PollDue, Now());
}
