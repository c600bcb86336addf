// The kit's tests run without a host: the delay returns at once and there is no mouse.
#include "graphics/Platform.h"

void Delay(uint16_t) {}
int16_t MouseInit() {
    return -1;
}
void MouseRelease() {}
void MouseShowCursor(int16_t) {}
void MouseMoveTo(int16_t, int16_t) {}
void MouseGetState(int16_t* x, int16_t* y, int16_t* buttons) {
    *x = *y = *buttons = 0;
}
