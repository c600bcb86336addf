// The display in a web page: the screen on view drawn into the canvas (id "screen") at
// the mode's resolution, shown by the page at 4:3 with sharp pixels; the page's keyboard
// and mouse events come through a queue that the page fills (keystrokes, text and pointer
// moves) and that is emptied at every poll. The page asks WebKeystroke for the keystroke
// of each key it is given, so that keys map by the window's table (host/KeyMap.h).
#include "graphics/Screen.h"
#include "host/Cp437.h"
#include "host/Host.h"
#include "host/HostState.h"
#include "host/KeyMap.h"

#include <cstdint>
#include <emscripten.h>
#include <vector>

namespace {

bool Open = false;
uint32_t SeenScreen = 0, SeenMouse = 0;
bool Dirty = true;
uint32_t EventCount = 0;
std::vector<uint8_t> Rgb;
std::vector<uint8_t> Rgba;

// Events of the page, in the order they happened. Each is four numbers: the kind, then
// its values (see web/player.js).
enum : int {
    EventKey = 1,
    EventText = 2,
    EventMove = 3,
    EventButton = 4,
    EventBlur = 5,
    EventClose = 6,
    EventStop = 7
};

// The first event of the queue, left in it, with the page's time of it in ms.
EM_JS(int, PeekPageEvent, (int* out, double* time), {
    var queue = Module.kestraEvents;
    if (!queue || queue.length == 0) return 0;
    var e = queue[0];
    for (var i = 0; i < 4; i++)
        HEAP32[(out >> 2) + i] = e[i] | 0;
    HEAPF64[time >> 3] = e[4] || 0;
    return 1;
});

EM_JS(void, DropPageEvent, (), { Module.kestraEvents.shift(); });

EM_JS(void, DrawCanvas, (const uint8_t* rgba, int width, int height), {
    if (Module.kestraDraw)
        Module.kestraDraw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

void Present() {
    SeenScreen = ScreenChangeCount();
    SeenMouse = MouseChangeCount();
    Dirty = false;
    int width, height;
    ComposeScreen(&Rgb, &width, &height);
    if (width <= 0 || height <= 0) return;
    Rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        Rgba[i * 4] = Rgb[i * 3];
        Rgba[i * 4 + 1] = Rgb[i * 3 + 1];
        Rgba[i * 4 + 2] = Rgb[i * 3 + 2];
        Rgba[i * 4 + 3] = 255;
    }
    DrawCanvas(Rgba.data(), width, height);
}

bool Changed() {
    return Dirty || ScreenChangeCount() != SeenScreen || MouseChangeCount() != SeenMouse;
}

void TypeCharacter(uint32_t cp) {
    int c = UnicodeToCp437(cp);
    if (c >= 0) PushKeystroke(static_cast<uint8_t>(c), 0);
}

// The page hands its events over only when the program gives it a turn, every few
// milliseconds, so keys typed a few milliseconds apart can come together; natively the
// program sees the first alone, acts on it and, when it empties the keyboard buffer, drops
// only the keys typed before that. So a key is taken only once as much time has passed
// since the key before it was taken as passed between the two on the page; the events
// behind it wait with it.
double LastKeyPageMs = -1, LastKeyTakenMs = 0;

bool IsKey(const int* e) {
    return e[0] == EventKey || e[0] == EventText;
}

bool Due(const int* e, double pageMs) {
    if (!IsKey(e) || LastKeyPageMs < 0) return true;
    return emscripten_get_now() - LastKeyTakenMs >= pageMs - LastKeyPageMs;
}

void HandleEvent(const int* e) {
    ++EventCount;
    bool real = !ScriptActive(); // real input counts once the input file is used up
    switch (e[0]) {
    case EventKey:
        if (real) PushKeystroke(static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2]));
        break;
    case EventText:
        if (real) TypeCharacter(static_cast<uint32_t>(e[1]));
        break;
    case EventMove:
        // The pointer as millionths of the picture's width and height.
        if (real) MouseRealMove(e[1] / 1e6, e[2] / 1e6);
        break;
    case EventButton:
        if (real) MouseRealButton(static_cast<uint8_t>(e[1]), e[2] != 0);
        break;
    case EventBlur:
        // A button released while the page had no focus would stay down.
        MouseRealButton(7, false);
        Dirty = true;
        break;
    case EventClose: WindowClosedByUser(); break;
    case EventStop: HostExit(0); // the page plays another presentation
    default: break;
    }
}

} // namespace

bool WindowOpen() {
    Open = true;
    Present();
    return true;
}

void WindowClose() {
    if (!Open) return;
    if (Changed()) Present();
    Open = false;
}

bool WindowIsOpen() {
    return Open;
}

uint32_t WindowActivity() {
    return EventCount + ScreenChangeCount() + MouseChangeCount();
}

void WindowPump() {
    int e[4];
    double pageMs;
    while (Open && PeekPageEvent(e, &pageMs) && Due(e, pageMs)) {
        DropPageEvent();
        if (IsKey(e)) {
            LastKeyPageMs = pageMs;
            LastKeyTakenMs = emscripten_get_now();
        }
        HandleEvent(e);
    }
}

void WindowIdle(uint32_t ms) {
    // The browser shows the canvas only while the program sleeps: draw it now.
    if (Open && Changed()) Present();
    emscripten_sleep(ms);
    WindowPump();
}

// The keystroke of the key that the browser names key and code (KeyboardEvent's), with
// Shift (1), Ctrl (2) and Alt (4) in modifiers: the character, plus the extended code times
// 256; -1 for a key that gives none (a text key).
extern "C" EMSCRIPTEN_KEEPALIVE int WebKeystroke(const char* key, const char* code, int modifiers) {
    KeyPress press;
    uint8_t character, extended;
    if (!KeyOfPageName(key, code, &press)) return -1;
    press.shift = modifiers & 1;
    press.ctrl = modifiers & 2;
    press.alt = modifiers & 4;
    if (!KeystrokeOf(press, &character, &extended)) return -1;
    return character | extended << 8;
}

// The page cannot move the system's pointer; the program's own pointer moves, and the
// next move of the real mouse takes over from where that is.
void WindowWarpMouse(int, int) {}
