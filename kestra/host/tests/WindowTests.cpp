// The SDL window under a virtual X server of the test's own: the picture at 4:3 in the
// mode's colours, the close button, the keyboard, and the processor time taken while the
// program waits for a key. Every test is skipped when Xvfb cannot be started.
#include "RunProgram.h"

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool, ...) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

pid_t ServerPid = 0;
std::string DisplayName;

// Starts Xvfb on a display number it chooses itself (-displayfd).
// The server ends with the test program, however that ends.
bool StartServer() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t parent = getpid();
    ServerPid = fork();
    if (ServerPid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        dup2(fds[1], 3);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (ServerPid < 0) {
        close(fds[0]);
        ServerPid = 0;
        return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) return false;
    DisplayName = ":" + number;
    return true;
}

class WindowRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!StartServer()) DisplayName.clear();
    }
    static void TearDownTestSuite() {
        if (ServerPid > 0) {
            kill(ServerPid, SIGTERM);
            waitpid(ServerPid, nullptr, 0);
        }
        ServerPid = 0;
    }
    void SetUp() override {
        if (DisplayName.empty()) GTEST_SKIP() << "Xvfb could not be started";
        display = XOpenDisplay(DisplayName.c_str());
        if (!display) GTEST_SKIP() << "cannot connect to " << DisplayName;
        // Windows come and go while the program starts (a request about one that has just
        // gone fails); Xlib's own handler would end the test program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    // The test's server; no sound device; the system's graphics libraries keep memory to
    // the end, which is no fault of the program's (in sanitizer builds).
    static std::vector<std::string> Environment() {
        return {"DISPLAY=" + DisplayName, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"};
    }

    // The driver in a window on the test's server, running while the test looks at it.
    std::future<ProgramResult> Start(std::vector<std::string> words) {
        std::vector<std::string> argv = {HOST_DRIVER};
        argv.insert(argv.end(), words.begin(), words.end());
        std::vector<std::string> env = Environment();
        return std::async(std::launch::async, [argv, env] { return RunProgram(argv, env); });
    }

    // The program's window once it is on the screen.
    ::Window FindWindow() {
        for (int tries = 0; tries < 200; ++tries) {
            ::Window root = DefaultRootWindow(display), parent, *children = nullptr;
            unsigned count = 0;
            XQueryTree(display, root, &root, &parent, &children, &count);
            ::Window found = 0;
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes a;
                if (XFetchName(display, children[i], &name) && name &&
                    std::string(name) == "KESTRA" &&
                    XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                    found = children[i];
                if (name) XFree(name);
            }
            if (children) XFree(children);
            if (found) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    struct Capture {
        int width = 0, height = 0;
        std::vector<uint32_t> rgb; // 0xRRGGBB
        uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    };

    Capture Grab(::Window window) {
        Capture c;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return c;
        XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) return c;
        c.width = a.width;
        c.height = a.height;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                unsigned long p = XGetPixel(image, x, y);
                c.rgb.push_back(static_cast<uint32_t>(p & 0xFFFFFF));
            }
        XDestroyImage(image);
        return c;
    }

    // Grabs until the sample point shows the colour (the first frames may be black).
    Capture GrabWhen(::Window window, int x, int y, uint32_t colour) {
        Capture c;
        for (int tries = 0; tries < 100; ++tries) {
            c = Grab(window);
            if (c.width > x && c.height > y && Near(c.At(x, y), colour)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return c;
    }

    // What the window manager's close button sends.
    void Close(::Window window) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &e);
        XFlush(display);
    }

    // Real input through the server's test extension, loaded when the test needs it.
    bool LoadFakeInput() {
        void* library = dlopen("libXtst.so.6", RTLD_NOW);
        if (!library) return false;
        fakeKey = reinterpret_cast<FakeKey>(dlsym(library, "XTestFakeKeyEvent"));
        fakeButton = reinterpret_cast<FakeButton>(dlsym(library, "XTestFakeButtonEvent"));
        fakeMotion = reinterpret_cast<FakeMotion>(dlsym(library, "XTestFakeMotionEvent"));
        return fakeKey && fakeButton && fakeMotion;
    }
    void Key(KeySym key, KeySym modifier = 0) {
        KeyCode code = XKeysymToKeycode(display, key);
        KeyCode mod = modifier ? XKeysymToKeycode(display, modifier) : 0;
        if (mod) fakeKey(display, mod, True, 0);
        fakeKey(display, code, True, 0);
        fakeKey(display, code, False, 0);
        if (mod) fakeKey(display, mod, False, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Moves the pointer to (x, y) of the window.
    void Point(::Window window, int x, int y) {
        int rx, ry;
        ::Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
        fakeMotion(display, -1, rx, ry, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    void Button(unsigned button, bool press) {
        fakeButton(display, button, press, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    using FakeKey = int (*)(Display*, unsigned, int, unsigned long);
    using FakeButton = int (*)(Display*, unsigned, int, unsigned long);
    using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
    FakeKey fakeKey = nullptr;
    FakeButton fakeButton = nullptr;
    FakeMotion fakeMotion = nullptr;

    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d < -8 || d > 8) return false;
        }
        return true;
    }

    Display* display = nullptr;
};

std::string Hex(uint32_t c) {
    char text[8];
    snprintf(text, sizeof text, "%06x", c);
    return text;
}

TEST_F(WindowRun, PictureFillsA4To3WindowInTheModesColours) {
    struct Case {
        const char* mode;
        const char* scale;
        int width, height;   // of the window
        uint32_t colours[4]; // the four quarters of the test picture
    };
    const Case cases[] = {
        {"16", "1", 640, 480, {0x0000aa, 0x00aa00, 0xaa0000, 0xffff55}},
        {"19", "1", 640, 480, {0xff0000, 0x00ff00, 0x0000ff, 0xffff00}},
        {"16", "2", 1280, 960, {0x0000aa, 0x00aa00, 0xaa0000, 0xffff55}},
        {"27", "1", 1024, 768, {0x0000aa, 0x00aa00, 0xaa0000, 0xffff55}},
        // Twice 1024 x 768 does not fit on the 1600 x 1200 screen: the scale comes down.
        {"27", "2", 1024, 768, {0x0000aa, 0x00aa00, 0xaa0000, 0xffff55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " scale " + c.scale);
        auto run = Start({"--scale", c.scale, "show", c.mode, "20000"});
        ::Window window = FindWindow();
        ASSERT_NE(window, 0u);
        int w = c.width, h = c.height;
        Capture shot = GrabWhen(window, w / 4, h / 4, c.colours[0]);
        ASSERT_EQ(shot.width, w);
        ASSERT_EQ(shot.height, h);
        // The quarters meet in the middle of the window whatever the mode's shape: the
        // picture is stretched to 4:3 (350 or 200 rows to 480).
        int inX[2] = {w / 2 - 5 * w / 640, w / 2 + 4 * w / 640};
        int inY[2] = {h / 2 - 5 * h / 480, h / 2 + 4 * h / 480};
        int farX[2] = {2, w - 3}, farY[2] = {2, h - 3};
        for (int q = 0; q < 4; ++q) {
            int qx = q % 2, qy = q / 2;
            EXPECT_TRUE(Near(shot.At(inX[qx], inY[qy]), c.colours[q]))
                << "quarter " << q << " near the centre: " << Hex(shot.At(inX[qx], inY[qy]));
            EXPECT_TRUE(Near(shot.At(farX[qx], farY[qy]), c.colours[q]))
                << "quarter " << q << " in its corner: " << Hex(shot.At(farX[qx], farY[qy]));
        }
        Close(window);
        ProgramResult result = run.get();
        EXPECT_EQ(result.status, 0) << result.err;
    }
}

TEST_F(WindowRun, ClosingTheWindowCallsTheCloseHandler) {
    auto run = Start({"show", "16", "20000"});
    ::Window window = FindWindow();
    ASSERT_NE(window, 0u);
    Close(window);
    ProgramResult result = run.get();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("shown\n", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("\nclosed\n"), std::string::npos) << result.out;
    EXPECT_LT(result.wallSeconds, 15);
}

TEST_F(WindowRun, KeysAndMouseBecomeBiosCodesAndMouseStates) {
    if (!LoadFakeInput()) GTEST_SKIP() << "the X test extension library is missing";
    std::string folder = MakeTempFolder();
    std::vector<std::string> argv = {HOST_DRIVER, "show", "16", "20000"};
    std::vector<std::string> env = Environment();
    auto run = std::async(std::launch::async, [&] { return RunProgram(argv, env, 30, folder); });
    ::Window window = FindWindow();
    ASSERT_NE(window, 0u);
    GrabWhen(window, 160, 120, 0x0000aa);
    // The centre of the 640 x 480 window is (320, 175) of mode 16.
    Point(window, 320, 240);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    Key(XK_a);
    Key(XK_Return);
    Key(XK_F1);
    Key(XK_Left, XK_Control_L);
    Key(XK_F5, XK_Control_L); // the screen into the current folder, not to the program
    Button(1, true);
    Button(1, false);
    Point(window, 639, 479);
    Button(3, true);
    Button(3, false);
    // The program moves the mouse: the system's pointer follows.
    Key(XK_w);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::Window root, child;
    int rootX, rootY, winX = -1, winY = -1;
    unsigned mask;
    XQueryPointer(display, window, &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    EXPECT_EQ(winX, 100); // (100, 50) of 640 x 350 in 640 x 480
    EXPECT_EQ(winY, 69);
    // Alt+Enter switches to full screen and back (which the server without a window
    // manager does not show); the program never sees it.
    Key(XK_Return, XK_Alt_L);
    Key(XK_Return, XK_Alt_L);
    Close(window);
    ProgramResult result = run.get();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find("key 13\nkey 13\n"), std::string::npos)
        << "Alt+Enter reached the program";
    const char* expected[] = {"key 97\n",
                              "key 13\n",
                              "key 0\nkey 59\n",
                              "key 0\nkey 115\n",
                              "mouse 320 175 1\nmouse 320 175 0\n",
                              "mouse 639 349 2\nmouse 639 349 0\n",
                              "key 119\nmouse 100 50 0\n"};
    size_t at = 0;
    for (const char* e : expected) {
        size_t found = result.out.find(e, at);
        EXPECT_NE(found, std::string::npos) << e << " in order in\n" << result.out;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(result.out.find("key 98\n"), std::string::npos) << "Ctrl+F5 reached the program";
    EXPECT_TRUE(std::filesystem::exists(folder + "/kestra_000.png")) << result.err;
    EXPECT_EQ(result.err, "kestra: screen written to kestra_000.png\n");
}

TEST_F(WindowRun, SpeakerPlaysASquareWaveOfTheTone) {
    // SDL's "disk" sound device writes the samples to a file instead of a sound card.
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/input.txt", "key s\nwait 500\nkey n\nwait 200\nkey q\n");
    std::vector<std::string> env = Environment();
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + folder + "/sound.raw");
    ProgramResult result =
        RunProgram({HOST_DRIVER, "--input", folder + "/input.txt", "trace"}, env);
    ASSERT_EQ(result.status, 0) << result.err;
    std::ifstream file(folder + "/sound.raw", std::ios::binary);
    std::vector<int16_t> samples;
    int16_t sample;
    while (file.read(reinterpret_cast<char*>(&sample), 2))
        samples.push_back(sample);
    // Runs of equal non-zero samples are the half waves: 44100 / 880 = 50.1 samples each.
    std::vector<int> runs;
    int length = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i] != 0 && samples[i] == samples[i - 1]) {
            ++length;
            continue;
        }
        if (samples[i - 1] != 0 && length > 0) runs.push_back(length + 1);
        length = 0;
    }
    ASSERT_GT(runs.size(), 200u) << "half waves in " << samples.size() << " samples";
    std::sort(runs.begin(), runs.end());
    int median = runs[runs.size() / 2];
    EXPECT_GE(median, 49);
    EXPECT_LE(median, 51);
    EXPECT_LT(runs.size(), 600u); // about 440 half waves in half a second, then silence
}

TEST_F(WindowRun, WaitingForAKeyTakesAlmostNoProcessorTime) {
    // The driver polls for keys and the mouse, as kestra's input service does; the time
    // of a run that ends at once is taken off (start-up, window, first frame).
    ProgramResult start = Start({"show", "16", "1"}).get();
    ProgramResult result = Start({"show", "16", "6000"}).get();
    ASSERT_EQ(start.status, 0) << start.err;
    ASSERT_EQ(result.status, 0) << result.err;
    double share =
        (result.cpuSeconds - start.cpuSeconds) / (result.wallSeconds - start.wallSeconds);
    printf("processor time while waiting for a key: %.1f%% of one core\n", share * 100);
    RecordProperty("cpu_percent", std::to_string(share * 100));
    EXPECT_LT(share, 0.2);
}

} // namespace
