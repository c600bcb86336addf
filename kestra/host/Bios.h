// What kestra asks of the PC's BIOS and DOS timer: the keyboard buffer, the millisecond
// delay, the PC speaker and a clock. Behind it sit the SDL window or the headless run with
// its virtual clock and scripted input; kestra's subsystems never see which.
#pragma once

#include <cstdint>

// True when a keystroke waits in the keyboard buffer. Takes scripted input events and
// pumps the window when the buffer is empty, so every poll keeps the screen on view.
bool KeyPressed();
// The next character from the keyboard buffer, waiting for one when it is empty. A key
// without a character (arrows, function keys, ...) gives 0 and then its extended code.
uint8_t ReadKey();
// Waits ms milliseconds (on the virtual clock when headless).
void Delay(uint16_t ms);
// PC speaker: a square wave of hz hertz until NoSound.
void Sound(uint16_t hz);
void NoSound();
// Milliseconds since start (virtual when headless).
uint32_t ClockMs();
