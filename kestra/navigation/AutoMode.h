// The automatic demonstration: the screens of the list one after another, each for a
// typed number of seconds, in a loop until the user presses a key or clicks.
#pragma once

#include <cstdint>

// Polls per screen (seconds x 50; one poll and an 18 ms pause make about 1/50 s), and
// the polls left for the screen on display.
extern int32_t AutoTicks;
extern int32_t AutoCountdown;

// The Auto command of the bar; leaves MenuChoice on Auto.
void AutoCommand();
// Asks how long each screen is to stay; sets AutoTicks (15 s when no number is typed).
void AskAutoDelay();
// The timed loop, starting with the screen after the current one.
void RunAutoMode();
// The automatic mode without a viewer, for a recording: each screen of the list in turn
// for seconds, then screen 1 once more.
void RunDemonstration(int32_t seconds);
