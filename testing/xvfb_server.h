// Window tests under a virtual X server of the test's own: Xvfb on a display number it
// chooses itself (-displayfd), so that tests running at the same time never share one,
// and the X11 calls such tests make (the program's window, its picture, real input).
//
// Include it after <gtest/gtest.h>: Xlib's macros (None, Bool, ...) would break its
// headers.
#pragma once

#include <X11/Xlib.h>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct XvfbServer {
    pid_t pid = 0;
    std::string display; // ":N"
};

// Starts Xvfb with one screen of the given size ("1600x1200x24"). The server ends with the
// test program, however that ends. False when it cannot be started.
bool StartXvfbServer(const char* screen, XvfbServer* server);
void StopXvfbServer(XvfbServer* server);

// A connection to the server. Windows come and go while a program starts (a request about
// one that has just gone fails), so failed requests are ignored: Xlib's own handler would
// end the test program. Null when the server cannot be reached.
Display* ConnectToXvfb(const XvfbServer& server);

// The mapped top-level window with that title, looked for every 50 ms, at most tries
// times; 0 when none comes.
::Window FindWindowNamed(Display* display, const char* title, int tries);

// What a window shows, 0xRRGGBB a pixel; empty while it is not mapped.
struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    // 0x123456, a colour no test draws, outside the picture.
    uint32_t At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? rgb[static_cast<size_t>(y) * width + x]
                                                           : 0x123456;
    }
};
WindowPicture GrabWindow(Display* display, ::Window window);

// Whether two 0xRRGGBB colours differ by at most tolerance in each part.
bool NearColour(uint32_t a, uint32_t b, int tolerance);

// What the window manager's close button sends.
void SendCloseRequest(Display* display, ::Window window);

// Real input through the server's test extension (libXtst, loaded when a test needs it).
struct FakeInput {
    int (*key)(Display*, unsigned code, int press, unsigned long delay) = nullptr;
    int (*button)(Display*, unsigned button, int press, unsigned long delay) = nullptr;
    int (*motion)(Display*, int screen, int x, int y, unsigned long delay) = nullptr;
};
// False when the library or one of its calls is missing.
bool LoadFakeInput(FakeInput* input);
