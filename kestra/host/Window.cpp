// The SDL window: shows the screen on view at 4:3 whatever the mode (the original
// monitors did not show 640 x 350 or 320 x 200 with square pixels), turns the window's
// keyboard and mouse events into BIOS keystrokes and mouse states, and presents at most
// about 60 times a second, only when the page, the palette or the pointer changed.
#include "graphics/Kit.h"
#include "graphics/Screen.h"
#include "host/Cp437.h"
#include "host/HostState.h"
#include "host/KeyMap.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Picture = nullptr; // the screen at the mode's resolution
SDL_Texture* Sharp = nullptr;   // the same, enlarged by whole numbers
int PictureW = 0, PictureH = 0, SharpW = 0, SharpH = 0;
bool SharpWorks = true;

uint32_t SeenScreen = 0, SeenMouse = 0;
bool Dirty = true;
uint32_t LastPresent = 0;
constexpr uint32_t FrameMs = 16;

// The window size kestra chose last; a size the user gave the window is kept.
int ChosenW = 0, ChosenH = 0;
std::vector<uint8_t> Rgb;
std::vector<uint32_t> Argb;

// The 4:3 rectangle of the picture, centred in an area of w x h.
SDL_Rect PictureRect(int w, int h) {
    SDL_Rect r;
    if (w * 3 > h * 4) {
        r.h = h;
        r.w = h * 4 / 3;
    } else {
        r.w = w;
        r.h = w * 3 / 4;
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

// The window size for the mode: 4:3, at least 640 x 480 and at least as wide as the mode.
// The scale asked for is lowered while the window would not fit on the screen.
void NaturalSize(int* w, int* h) {
    int width = std::max(640, (ScreenWidth() + 3) / 4 * 4);
    int scale = Options.scale;
    SDL_Rect usable;
    int display = Window ? SDL_GetWindowDisplayIndex(Window) : 0;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) == 0)
        while (scale > 1 && (width * scale > usable.w || width * 3 / 4 * scale > usable.h))
            --scale;
    *w = width * scale;
    *h = width * 3 / 4 * scale;
}

void FitWindowToMode() {
    int w, h;
    NaturalSize(&w, &h);
    if (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) return;
    int cw, ch;
    SDL_GetWindowSize(Window, &cw, &ch);
    if (cw != ChosenW || ch != ChosenH || (cw == w && ch == h)) return;
    SDL_SetWindowSize(Window, w, h);
    ChosenW = w;
    ChosenH = h;
}

void UploadPicture() {
    int width, height;
    ComposeScreen(&Rgb, &width, &height);
    if (width != PictureW || height != PictureH) {
        if (Picture) SDL_DestroyTexture(Picture);
        Picture = nullptr;
        PictureW = width;
        PictureH = height;
        if (width > 0 && height > 0) {
            Picture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
            if (Picture) SDL_SetTextureScaleMode(Picture, SDL_ScaleModeNearest);
        }
        FitWindowToMode();
    }
    if (!Picture) return;
    Argb.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < Argb.size(); ++i)
        Argb[i] = 0xFF000000u | Rgb[i * 3] << 16 | Rgb[i * 3 + 1] << 8 | Rgb[i * 3 + 2];
    SDL_UpdateTexture(Picture, nullptr, Argb.data(), width * 4);
}

// Enlarging by whole numbers first (sharp pixels) and then smoothly down to the 4:3 area
// keeps lines of equal width while the odd ratios (350 rows to 480) stay even.
void DrawPicture(const SDL_Rect& dest) {
    if (!Picture) return;
    int kx = (dest.w + PictureW - 1) / PictureW, ky = (dest.h + PictureH - 1) / PictureH;
    if (SharpWorks && (kx > 1 || ky > 1)) {
        int w = std::min(PictureW * kx, 4096), h = std::min(PictureH * ky, 4096);
        if (!Sharp || w != SharpW || h != SharpH) {
            if (Sharp) SDL_DestroyTexture(Sharp);
            Sharp = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      w, h);
            SharpW = w;
            SharpH = h;
            if (Sharp) SDL_SetTextureScaleMode(Sharp, SDL_ScaleModeLinear);
        }
        if (Sharp && SDL_SetRenderTarget(Renderer, Sharp) == 0) {
            SDL_RenderCopy(Renderer, Picture, nullptr, nullptr);
            SDL_SetRenderTarget(Renderer, nullptr);
            SDL_RenderCopy(Renderer, Sharp, nullptr, &dest);
            return;
        }
        SharpWorks = false;
    }
    SDL_SetTextureScaleMode(Picture, SDL_ScaleModeLinear);
    SDL_RenderCopy(Renderer, Picture, nullptr, &dest);
    SDL_SetTextureScaleMode(Picture, SDL_ScaleModeNearest);
}

void Present() {
    SeenScreen = ScreenChangeCount();
    SeenMouse = MouseChangeCount();
    Dirty = false;
    LastPresent = SDL_GetTicks();
    UploadPicture();
    int w, h;
    SDL_GetRendererOutputSize(Renderer, &w, &h);
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    DrawPicture(PictureRect(w, h));
    SDL_RenderPresent(Renderer);
}

bool Changed() {
    return Dirty || ScreenChangeCount() != SeenScreen || MouseChangeCount() != SeenMouse;
}

void PresentWhenDue() {
    if (Changed() && SDL_GetTicks() - LastPresent >= FrameMs) Present();
}

// Ctrl+F5: the screen on view into the current folder, under the first free name.
void WriteScreenFile() {
    for (int n = 0; n < 1000; ++n) {
        char name[32];
        snprintf(name, sizeof name, "kestra_%03d.png", n);
        if (access(name, F_OK) == 0) continue;
        if (WriteScreenPng(name)) fprintf(stderr, "kestra: screen written to %s\n", name);
        return;
    }
}

void ToggleFullscreen() {
    bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Dirty = true;
}

// The key of the PC keyboard that an SDL key without text stands for (text keys arrive as
// SDL_TEXTINPUT); false for a key that has none.
bool PcKeyOf(SDL_Keycode k, KeyPress* press) {
    static constexpr struct {
        SDL_Keycode sdl;
        PcKey key;
    } Keys[] = {
        {SDLK_RETURN, PcKey::Enter},
        {SDLK_KP_ENTER, PcKey::Enter},
        {SDLK_ESCAPE, PcKey::Escape},
        {SDLK_BACKSPACE, PcKey::Backspace},
        {SDLK_TAB, PcKey::Tab},
        {SDLK_HOME, PcKey::Home},
        {SDLK_UP, PcKey::Up},
        {SDLK_PAGEUP, PcKey::PageUp},
        {SDLK_LEFT, PcKey::Left},
        {SDLK_RIGHT, PcKey::Right},
        {SDLK_END, PcKey::End},
        {SDLK_DOWN, PcKey::Down},
        {SDLK_PAGEDOWN, PcKey::PageDown},
        {SDLK_INSERT, PcKey::Insert},
        {SDLK_DELETE, PcKey::Delete},
    };
    for (const auto& key : Keys)
        if (key.sdl == k) {
            press->key = key.key;
            return true;
        }
    if (k >= SDLK_F1 && k <= SDLK_F12) {
        *press = {PcKey::Function, static_cast<int>(k - SDLK_F1) + 1};
        return true;
    }
    if (k >= SDLK_a && k <= SDLK_z) {
        *press = {PcKey::Letter, static_cast<int>(k - SDLK_a)};
        return true;
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        *press = {PcKey::Digit, static_cast<int>(k - SDLK_0)};
        return true;
    }
    return false;
}

// The keypad without Num Lock moves like the grey keys.
SDL_Keycode GreyKeyOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_KP_7: return SDLK_HOME;
    case SDLK_KP_8: return SDLK_UP;
    case SDLK_KP_9: return SDLK_PAGEUP;
    case SDLK_KP_4: return SDLK_LEFT;
    case SDLK_KP_6: return SDLK_RIGHT;
    case SDLK_KP_1: return SDLK_END;
    case SDLK_KP_2: return SDLK_DOWN;
    case SDLK_KP_3: return SDLK_PAGEDOWN;
    case SDLK_KP_0: return SDLK_INSERT;
    case SDLK_KP_PERIOD: return SDLK_DELETE;
    default: return k;
    }
}

// The keystroke of a key that gives no text, by the keyboard's table (host/KeyMap.h).
bool KeystrokeOf(const SDL_Keysym& key, uint8_t* character, uint8_t* extended) {
    SDL_Keymod mods = static_cast<SDL_Keymod>(key.mod);
    KeyPress press;
    if (!PcKeyOf((mods & KMOD_NUM) ? key.sym : GreyKeyOf(key.sym), &press)) return false;
    press.shift = mods & KMOD_SHIFT;
    press.ctrl = mods & KMOD_CTRL;
    press.alt = mods & KMOD_ALT;
    press.altGraph = (mods & KMOD_RALT) && !(mods & KMOD_LALT);
    return KeystrokeOf(press, character, extended);
}

void TypeText(const char* utf8) {
    SDL_Keymod mods = SDL_GetModState();
    // Ctrl and Alt combinations were taken as keys already.
    if (((mods & KMOD_CTRL) && !(mods & KMOD_ALT)) || ((mods & KMOD_LALT) && !(mods & KMOD_CTRL)))
        return;
    std::string_view text(utf8);
    while (!text.empty()) {
        uint32_t cp;
        bool raw;
        int length = DecodeUtf8(text, &cp, &raw);
        int c = raw ? -1 : UnicodeToCp437(cp);
        if (c >= 0) PushKeystroke(static_cast<uint8_t>(c), 0);
        text.remove_prefix(length);
    }
}

// A window that changes its size or place under a pointer that stays put moves the
// pointer within the picture, and SDL reports that as motion (the window grown under the
// pointer is entered): no move of the user's. Such motion is left out until the pointer
// has moved on the screen.
bool WindowChanged = false;
int ScreenX = 0, ScreenY = 0; // where the pointer stood on the screen then

void NoteWindowChange() {
    WindowChanged = true;
    SDL_GetGlobalMouseState(&ScreenX, &ScreenY);
}

bool UserMovedPointer() {
    if (!WindowChanged) return true;
    int x, y;
    SDL_GetGlobalMouseState(&x, &y);
    if (x == ScreenX && y == ScreenY) return false;
    WindowChanged = false;
    return true;
}

void MouseMoved(int x, int y) {
    int w, h;
    SDL_GetWindowSize(Window, &w, &h);
    SDL_Rect r = PictureRect(w, h);
    if (r.w <= 0 || r.h <= 0) return;
    MouseRealMove((x - r.x + 0.5) / r.w, (y - r.y + 0.5) / r.h);
}

uint8_t ButtonBit(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

uint32_t EventCount = 0;

void HandleEvent(const SDL_Event& e) {
    ++EventCount;
    bool real = !ScriptActive(); // real input counts once the input file is used up
    switch (e.type) {
    case SDL_QUIT: WindowClosedByUser(); break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) WindowClosedByUser();
        // A button released while another window had the focus would stay down.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) MouseRealButton(7, false);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_MOVED)
            NoteWindowChange();
        Dirty = true;
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = e.key.keysym;
        if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)) {
            if (!e.key.repeat) ToggleFullscreen();
            break;
        }
        if (key.sym == SDLK_F5 && (key.mod & KMOD_CTRL)) {
            if (!e.key.repeat) WriteScreenFile();
            break;
        }
        uint8_t character, extended;
        if (real && KeystrokeOf(key, &character, &extended)) PushKeystroke(character, extended);
        break;
    }
    case SDL_TEXTINPUT:
        if (real) TypeText(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        if (real && UserMovedPointer()) MouseMoved(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (real) {
            MouseMoved(e.button.x, e.button.y);
            MouseRealButton(ButtonBit(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    default: break;
    }
}

} // namespace

// Without a display SDL falls back to drivers that show nothing; such a "window" counts
// as none unless the user asked for that driver by name.
static bool ShowsNothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                   SDL_strcmp(driver, "evdev") == 0);
    return invisible && !(asked && SDL_strcasecmp(asked, driver) == 0);
}

bool WindowOpen() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "kestra: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    if (ShowsNothing()) {
        fprintf(stderr, "kestra: cannot open a window: no display (use --headless to run "
                        "without one)\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    int w, h;
    NaturalSize(&w, &h);
    // The picture is made in software already; SDL's software renderer only scales it into
    // the window's own framebuffer (shared memory under X11). An OpenGL renderer would load
    // a graphics stack of some hundred megabytes, itself drawing in software on a machine
    // without a graphics processor, for the same few frames. SDL_RENDER_DRIVER and
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still choose otherwise.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | (Options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    Window =
        SDL_CreateWindow("KESTRA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (Window) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (Window && !Renderer) Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (!Renderer) {
        fprintf(stderr, "kestra: cannot open a window: %s\n", SDL_GetError());
        if (Window) SDL_DestroyWindow(Window);
        Window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    ChosenW = w;
    ChosenH = h;
    // The program draws its own pointer; the system's stays away from the picture while a
    // mouse is in use.
    SDL_ShowCursor(Options.noMouse ? SDL_ENABLE : SDL_DISABLE);
    SDL_StartTextInput();
    Present();
    return true;
}

// The window is only hidden; it goes when the program ends, which follows at once. While
// SDL waits for events it wakes itself with a message to the window sent on a second
// connection to the X server; a window destroyed before the server has read that message
// makes the message fail, and Xlib ends the program with an error when SDL closes that
// connection.
void WindowClose() {
    if (!Window) return;
    SDL_HideWindow(Window);
    Window = nullptr;
}

bool WindowIsOpen() {
    return Window != nullptr;
}

uint32_t WindowActivity() {
    return EventCount + ScreenChangeCount() + MouseChangeCount();
}

void WindowPump() {
    if (!Window) return;
    SDL_Event e;
    while (Window && SDL_PollEvent(&e))
        HandleEvent(e);
    if (Window) PresentWhenDue();
}

void WindowIdle(uint32_t ms) {
    if (!Window) return;
    // Wake up in time for a frame that is waiting to be presented.
    if (Changed()) {
        uint32_t since = SDL_GetTicks() - LastPresent;
        ms = std::min(ms, since >= FrameMs ? 0 : FrameMs - since);
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) HandleEvent(e);
    // The next poll or the caller's loop pumps the rest of the queue.
}

void WindowWarpMouse(int x, int y) {
    if (!Window || SDL_GetMouseFocus() != Window) return;
    int w, h;
    SDL_GetWindowSize(Window, &w, &h);
    SDL_Rect r = PictureRect(w, h);
    int columns = GetMaxX() + 1, rows = GetMaxY() + 1;
    if (columns <= 0 || rows <= 0) return;
    SDL_WarpMouseInWindow(Window, r.x + static_cast<int>((x + 0.5) * r.w / columns),
                          r.y + static_cast<int>((y + 0.5) * r.h / rows));
}
