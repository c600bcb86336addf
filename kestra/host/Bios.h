// What kestra asks of the PC's BIOS and DOS timer: the keyboard buffer, the millisecond
// delay, the PC speaker and a clock. Behind it sit the SDL window or the headless run with
// its virtual clock and scripted input; kestra's subsystems never see which.
//
// Scripted input (--input) is delivered only when the program asks for input (KeyPressed,
// ReadKey, MouseGetState) and nothing is pending: one keystroke or mouse event at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/Platform.h"

// True when a keystroke waits in the keyboard buffer. A request for input: takes the next
// scripted event when the buffer is empty and pumps the window, so every poll keeps the
// screen on view. A poll that finds nothing moves the virtual clock on by 1 ms (headless)
// or sleeps on the window's events (a millisecond while anything moves, until input comes
// when nothing changed since the last poll), so that a polling loop does not keep a
// processor busy.
bool KeyPressed();
// The next character from the keyboard buffer, waiting for one when it is empty. A key
// without a character (arrows, function keys, ...) gives 0 and then its extended code.
uint8_t ReadKey();
// Throws away every keystroke waiting in the buffer (also the second half of an extended
// key). Not a request for input: no scripted event is taken.
void ClearKeyboardBuffer();
// Brackets the wait for released buttons that comes before the keyboard buffer is
// emptied. A user's next key or click comes later than that wait, so scripted events are
// not taken during it, except while a scripted button is held (its release must come).
void BeginInputFlush();
void EndInputFlush();
// Delay(ms), the millisecond wait, is declared with the kit's other needs from the machine.
// PC speaker: a square wave of hz hertz until NoSound (0 Hz is silence).
void Sound(uint16_t hz);
void NoSound();
// Milliseconds since start (virtual when headless).
uint32_t ClockMs();
// The script interpreter executed a line, or a screen started. A headless run counts this
// work (1 ms a line, 10 ms a screen start, and 1 ms for every DrawStepsPerWorkMs points
// and pixels the line's drawing cost, drawSteps being the kit's work count) toward the
// guards that end it when no input comes or none is asked for, so that a script that
// loops without waiting (a screen that jumps to itself) ends too, and within a bounded
// multiple of its time whatever it draws; the clock the program sees does not move.
// Nothing in a window.
void ChargeScriptLine(uint64_t drawSteps);
void ChargeScreenStart();
// The trace of the run (--trace FILE): whether one is kept, and one line of it.
bool TraceWanted();
void WriteTraceLine(std::string_view line);
