// The mouse driver: one pointer in the current mode's coordinates (character cells in the
// text modes), the buttons as they are held, and the pointer the display draws over the
// picture while it is shown. Scripted events drive it first; in the window the real mouse
// takes over once the input file is used up.
#include "graphics/Kit.h"
#include "host/HostState.h"

#include <algorithm>
#include <cmath>

namespace {

// The three-button mouse that the programs check for with MouseInit.
constexpr int16_t ButtonCount = 3;

bool Installed = false; // between MouseInit and MouseRelease
bool Shown = false;
int PointerX = 0, PointerY = 0;
uint8_t PressedButtons = 0; // held by a scripted `press`
uint8_t ClickButtons = 0;   // a scripted click: down for one poll, then up for one
uint32_t ClickPoll = 0;     // the poll that took it
uint8_t RealButtons = 0;    // held on the real mouse
// Buttons that went down since the last read: a click shorter than the time between two
// reads is still seen once.
uint8_t RealClicks = 0;
uint32_t Changes = 0;

void Place(int x, int y) {
    x = std::clamp(x, 0, std::max<int>(0, GetMaxX()));
    y = std::clamp(y, 0, std::max<int>(0, GetMaxY()));
    if (x == PointerX && y == PointerY) return;
    PointerX = x;
    PointerY = y;
    ++Changes;
}

} // namespace

int16_t MouseInit() {
    if (Options.noMouse) return -1;
    // A reset of the driver: pointer hidden, in the centre of the mode's screen.
    Installed = true;
    Shown = false;
    PointerX = PointerY = -1;
    Place((GetMaxX() + 1) / 2, (GetMaxY() + 1) / 2);
    ++Changes;
    // The system's pointer (hidden over the picture) goes along, so that moving the real
    // mouse starts from here.
    if (!ScriptActive()) WindowWarpMouse(PointerX, PointerY);
    return ButtonCount;
}

void MouseRelease() {
    Installed = false;
    Shown = false;
    ++Changes;
}

void MouseShowCursor(int16_t show) {
    if (Shown == (show != 0)) return;
    Shown = show != 0;
    ++Changes;
}

void MouseMoveTo(int16_t x, int16_t y) {
    Place(x, y);
    if (!ScriptActive()) WindowWarpMouse(PointerX, PointerY);
}

void MouseGetState(int16_t* x, int16_t* y, int16_t* buttons) {
    BeginMouseRead();
    *x = static_cast<int16_t>(PointerX);
    *y = static_cast<int16_t>(PointerY);
    uint8_t click = MouseClickPending() && CurrentPoll() == ClickPoll ? ClickButtons : 0;
    *buttons = PressedButtons | click | RealButtons | RealClicks;
    RealClicks = 0;
}

void MouseScriptMove(int x, int y) {
    Place(x, y);
}

void MouseScriptClick(uint8_t buttons) {
    ClickButtons = buttons;
    ClickPoll = CurrentPoll();
}

void MouseScriptPress(uint8_t buttons) {
    PressedButtons |= buttons;
}

void MouseScriptRelease() {
    PressedButtons = 0;
}

bool MouseScriptHeld() {
    return PressedButtons != 0;
}

bool MouseClickPending() {
    if (ClickButtons != 0 && CurrentPoll() - ClickPoll > 1) ClickButtons = 0;
    return ClickButtons != 0;
}

void MouseRealMove(double fx, double fy) {
    Place(static_cast<int>(std::floor(fx * (GetMaxX() + 1))),
          static_cast<int>(std::floor(fy * (GetMaxY() + 1))));
}

void MouseRealButton(uint8_t button, bool down) {
    if (down) {
        RealButtons |= button;
        RealClicks |= button;
    } else {
        RealButtons &= ~button;
    }
}

bool MouseCursorAt(int* x, int* y) {
    *x = PointerX;
    *y = PointerY;
    return Installed && Shown;
}

uint32_t MouseChangeCount() {
    return Changes;
}
