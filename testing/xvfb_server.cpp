/*
 * Starts and stops a private X server and wraps the Xlib calls that window tests need.
 * StartXvfbServer forks, and the server reports its display number through a pipe, which also
 * tells the parent that it is ready. ConnectToXvfb opens that display, and the connection then
 * serves to find a window, copy its pixels or ask it to close. StopXvfbServer ends and reaps the
 * process.
 */
#include "testing/xvfb_server.h"

#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// How long a loaded machine may take to start the server.
constexpr int StartTimeoutMs = 30000;

// The display number the server writes to its descriptor 3 once it is ready.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, StartTimeoutMs) > 0) {
        char c;
        // A server that exits early closes the pipe, so read returns 0 and the number stays empty.
        // The timeout starts anew for each byte.
        if (read(fd, &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    return number;
}

} // namespace

bool StartXvfbServer(const char* screen, XvfbServer* server) {
    *server = XvfbServer{};
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl took effect would send no signal, so the child checks
        // for that itself.
        if (getppid() != parent) _exit(1);
        dup2(fds[1], 3);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when execlp fails. _exit skips the exit handlers and buffered output copied
        // from the test program.
        _exit(127);
    }
    // While the parent held this end open, it would never see the end of the pipe if the server
    // died.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    // Stored before the wait, so that StopXvfbServer can still end and reap the child after a
    // false return below.
    server->pid = pid;
    std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    if (number.empty()) return false;
    server->display = ":" + number;
    return true;
}

void StopXvfbServer(XvfbServer* server) {
    // kill with pid 0 would signal the test's own process group. The reset below makes a second
    // call do nothing.
    if (server->pid > 0) {
        kill(server->pid, SIGTERM);
        waitpid(server->pid, nullptr, 0);
    }
    *server = XvfbServer{};
}

Display* ConnectToXvfb(const XvfbServer& server) {
    if (server.display.empty()) return nullptr;
    Display* display = XOpenDisplay(server.display.c_str());
    // The handler is process-wide: it covers every connection, not just this one.
    if (display) XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return display;
}

::Window FindWindowNamed(Display* display, const char* title, int tries) {
    for (int i = 0; i < tries; ++i) {
        ::Window root = DefaultRootWindow(display), parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, root, &root, &parent, &children, &count);
        ::Window found = 0;
        for (unsigned k = 0; k < count && !found; ++k) {
            char* name = nullptr;
            XWindowAttributes a;
            // The window may vanish between these calls; each then fails and the window is passed
            // over.
            if (XFetchName(display, children[k], &name) && name && std::string(name) == title &&
                XGetWindowAttributes(display, children[k], &a) && a.map_state == IsViewable)
                found = children[k];
            if (name) XFree(name);
        }
        if (children) XFree(children);
        if (found) return found;
        // The pause bounds the search: 100 tries take at least 5 seconds when nothing is found.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

WindowPicture GrabWindow(Display* display, ::Window window) {
    WindowPicture c;
    XWindowAttributes a{};
    // XGetImage fails on a window that is not viewable, so that is checked first. One that goes
    // away in between gives a null image and the same empty picture.
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return c;
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return c;
    c.width = a.width;
    c.height = a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            c.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return c;
}

bool NearColour(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        // The parts become int before subtracting, so the difference can be negative. 0x102030 and
        // 0x102232 differ by 2 in two parts: tolerance 2 accepts them, 1 does not.
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -tolerance || d > tolerance) return false;
    }
    return true;
}

void SendCloseRequest(Display* display, ::Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    // Xlib buffers requests; without the flush the message could wait until some later call.
    XFlush(display);
}

bool LoadFakeInput(FakeInput* input) {
    // The handle is never closed, because the pointers stored below lead into the library.
    void* library = dlopen("libXtst.so.6", RTLD_NOW);
    if (!library) return false;
    input->key = reinterpret_cast<decltype(input->key)>(dlsym(library, "XTestFakeKeyEvent"));
    input->button =
        reinterpret_cast<decltype(input->button)>(dlsym(library, "XTestFakeButtonEvent"));
    input->motion =
        reinterpret_cast<decltype(input->motion)>(dlsym(library, "XTestFakeMotionEvent"));
    return input->key && input->button && input->motion;
}
