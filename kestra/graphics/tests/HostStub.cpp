// Local stand-in for the host's BIOS delay and mouse operations, so that the kit's tests
// run without a display. Weak: the real host library wins wherever it is linked in.
#include "graphics/Kit.h"
#include "host/Bios.h"

uint32_t StubDelayTotal = 0;

__attribute__((weak)) void Delay(uint16_t ms) {
    StubDelayTotal += ms;
}
__attribute__((weak)) int16_t MouseInit() {
    return -1;
}
__attribute__((weak)) void MouseRelease() {}
__attribute__((weak)) void MouseShowCursor(int16_t) {}
__attribute__((weak)) void MouseMoveTo(int16_t, int16_t) {}
__attribute__((weak)) void MouseGetState(int16_t* x, int16_t* y, int16_t* buttons) {
    *x = *y = *buttons = 0;
}
