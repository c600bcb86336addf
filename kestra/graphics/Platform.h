// What the kit needs from the machine beneath it: a millisecond delay (the dissolve waits
// between its steps) and the mouse driver, whose operations the kit hands on to the
// programs. kestra's host layer implements these; the kit's own tests link a small fake.
#pragma once

#include <cstdint>

// Waits ms milliseconds (headless: the virtual clock moves on by ms at once).
void Delay(uint16_t ms);

// Number of buttons, or -1 when there is no mouse; the pointer starts hidden.
int16_t MouseInit();
void MouseRelease();                // before a mode change
void MouseShowCursor(int16_t show); // 1 or 0
void MouseMoveTo(int16_t x, int16_t y);
// buttons: bit 0 left, bit 1 right, bit 2 middle.
void MouseGetState(int16_t* x, int16_t* y, int16_t* buttons);
