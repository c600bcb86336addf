// A presentation in a real window, under a virtual X server of the test's own: the bar
// drawn over the screens, commands chosen by real keys and mouse clicks, Quit, and the
// window's close button. Every test is skipped when Xvfb cannot be started.
//
// NAVIGATION_WINDOW_SHOTS=DIR keeps PNG pictures of what the window showed.
#include "RunProgram.h"

#include <gtest/gtest.h>
#include <png.h>
// After the test framework: Xlib's macros (None, Bool, ...) would break its headers.
#include "testing/xvfb_server.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

XvfbServer Server;

// Mode 16 (640 x 350) shown in a window of 640 x 480.
int WindowY(int y) {
    return y * 480 / 350;
}

constexpr uint32_t WhiteRgb = 0xffffff, BlackRgb = 0x000000;
// The colours the three screens fill their upper part with (EGA 1, 2 and 4).
constexpr uint32_t ScreenColour[] = {0, 0x0000aa, 0x00aa00, 0xaa0000};

class NavigationWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!StartXvfbServer("1280x1024x24", &Server)) Server.display.clear();
    }
    static void TearDownTestSuite() { StopXvfbServer(&Server); }
    void SetUp() override {
        if (Server.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
        display = ConnectToXvfb(Server);
        if (!display) GTEST_SKIP() << "cannot connect to " << Server.display;
        if (!LoadFakeInput(&fake)) GTEST_SKIP() << "the X test extension library is missing";
        folder = MakeTempFolder();
        const char* colours[] = {"", "O1", "O2", "O4"};
        for (int k = 1; k <= 3; k++)
            WriteFile(folder + "/S" + std::to_string(k),
                      std::string(colours[k]) + "\r\nRF0 0 639 300\r\n");
        WriteFile(folder + "/SHOW.CFG", "S1\r\nS2\r\nS3\r\n");
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
        if (!folder.empty() && !HasFailure()) std::filesystem::remove_all(folder);
    }

    std::future<ProgramResult> StartKestra(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {KESTRA_BIN, "--scale", "1"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = {"DISPLAY=" + Server.display, "SDL_AUDIODRIVER=dummy",
                                        "SDL_VIDEODRIVER=x11",
                                        "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"};
        std::string where = folder;
        return std::async(std::launch::async,
                          [argv, env, where] { return RunProgram(argv, env, 60, where); });
    }

    ::Window FindWindow() { return FindWindowNamed(display, "KESTRA", 200); }

    using Capture = WindowPicture;

    Capture Grab() { return GrabWindow(display, window); }

    // The window once every (mode x, mode y, colour) holds, or the last picture.
    Capture GrabWhen(const std::vector<std::tuple<int, int, uint32_t>>& points) {
        Capture c;
        for (int tries = 0; tries < 100; ++tries) {
            c = Grab();
            bool all = c.width > 0;
            for (auto [x, y, colour] : points)
                all = all && Near(c.At(x, WindowY(y)), colour);
            if (all) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return c;
    }

    // A point inside cell n of the bar, clear of its label.
    static std::tuple<int, int, uint32_t> Cell(int n, bool highlighted) {
        return {(n - 1) * 80 + 6, 338, highlighted ? WhiteRgb : BlackRgb};
    }
    static std::tuple<int, int, uint32_t> Screen(int k) { return {320, 150, ScreenColour[k]}; }

    void Keep(const Capture& c, const std::string& name) {
        const char* dir = std::getenv("NAVIGATION_WINDOW_SHOTS");
        if (!dir || c.width == 0) return;
        std::vector<uint8_t> bytes;
        for (uint32_t p : c.rgb) {
            bytes.push_back(uint8_t(p >> 16));
            bytes.push_back(uint8_t(p >> 8));
            bytes.push_back(uint8_t(p));
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(c.width);
        image.height = png_uint_32(c.height);
        image.format = PNG_FORMAT_RGB;
        std::string path = std::string(dir) + "/" + name + ".png";
        png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr);
    }

    void Key(KeySym key) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        KeyCode code = XKeysymToKeycode(display, key);
        fake.key(display, code, True, 0);
        fake.key(display, code, False, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A left click at (x, y) of the mode.
    void Click(int x, int y, unsigned button = 1) {
        int rx, ry;
        ::Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, WindowY(y), &rx, &ry,
                              &child);
        fake.motion(display, -1, rx, ry, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fake.button(display, button, True, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fake.button(display, button, False, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    void CloseWindow() { SendCloseRequest(display, window); }

    static bool Near(uint32_t a, uint32_t b) { return NearColour(a, b, 24); }
    ::testing::AssertionResult Shows(const Capture& c,
                                     const std::vector<std::tuple<int, int, uint32_t>>& points) {
        for (auto [x, y, colour] : points) {
            uint32_t seen = c.At(x, WindowY(y));
            if (!Near(seen, colour)) {
                char text[80];
                snprintf(text, sizeof text, "(%d, %d) of the mode is %06x, not %06x", x, y, seen,
                         colour);
                return ::testing::AssertionFailure() << text;
            }
        }
        return ::testing::AssertionSuccess();
    }

    FakeInput fake;
    Display* display = nullptr;
    ::Window window = 0;
    std::string folder;
};

TEST_F(NavigationWindow, BarChosenByKeysAndClicks) {
    auto run = StartKestra({"SHOW.CFG"});
    window = FindWindow();
    ASSERT_NE(window, 0u);
    Capture first = GrabWhen({Screen(1), Cell(3, true), Cell(2, false)});
    Keep(first, "first");
    EXPECT_TRUE(Shows(first, {Screen(1), Cell(1, false), Cell(3, true), Cell(8, false)}));
    // The bar's frame and separators are white, the gap inside them black.
    EXPECT_TRUE(Shows(first, {{2, 349 - 1, BlackRgb}, {400, 334, WhiteRgb}}));

    Key(XK_Right);
    Capture right = GrabWhen({Cell(4, true), Cell(3, false)});
    Keep(right, "right");
    EXPECT_TRUE(Shows(right, {Screen(1), Cell(3, false), Cell(4, true)}));

    Key(XK_n); // Next: screen 2, Next highlighted again
    Capture second = GrabWhen({Screen(2), Cell(3, true)});
    Keep(second, "second");
    EXPECT_TRUE(Shows(second, {Screen(2), Cell(3, true), Cell(4, false)}));

    // A click high on the screen in the column of Back.
    Click(120, 60);
    Capture back = GrabWhen({Screen(1), Cell(2, true)});
    Keep(back, "back");
    EXPECT_TRUE(Shows(back, {Screen(1), Cell(2, true), Cell(3, false)}));

    // A click on Next in the bar itself.
    Click(200, 345);
    Capture next = GrabWhen({Screen(2), Cell(3, true)});
    EXPECT_TRUE(Shows(next, {Screen(2), Cell(3, true)}));

    Key(XK_Escape);
    Capture question = GrabWhen({{320, 175, WhiteRgb}});
    Keep(question, "question");
    EXPECT_TRUE(Shows(question, {{273, 183, WhiteRgb}, {265, 175, ScreenColour[2]}}));
    Key(XK_y);
    ProgramResult result = run.get();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("KESTRA presentation runtime"), std::string::npos);
    std::ifstream resume(folder + "/resume", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(resume)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "2\r\n");
}

// A window that grows under a pointer that stays put is no move of the pointer: the
// highlight stays where it was, not in the column the pointer now stands over; a real
// move then takes it to the pointer's column.
TEST_F(NavigationWindow, AResizeIsNoPointerMove) {
    auto run = StartKestra({"SHOW.CFG"});
    window = FindWindow();
    ASSERT_NE(window, 0u);
    GrabWhen({Screen(1), Cell(3, true)});
    // The system's pointer leaves the window on its right: the highlight follows to Quit.
    int left, top;
    ::Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    fake.motion(display, -1, left + 700, top + 240, 0);
    XSync(display, False);
    ASSERT_TRUE(Shows(GrabWhen({Cell(8, true)}), {Cell(8, true), Cell(3, false)}));
    // Twice the size, at the screen's corner: the pointer is now over the window.
    XMoveResizeWindow(display, window, 0, 0, 1280, 960);
    XSync(display, False);
    const int under = (left + 700) / 2 / 80 + 1; // the cell under the pointer now
    auto cellAtDouble = [](int n, bool highlighted) {
        return std::tuple<int, int, uint32_t>{((n - 1) * 80 + 6) * 2, 338 * 2 * 480 / 350,
                                              highlighted ? WhiteRgb : BlackRgb};
    };
    Capture grown;
    for (int tries = 0; tries < 100; ++tries) {
        grown = Grab();
        if (grown.width == 1280) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(grown.width, 1280);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    grown = Grab();
    Keep(grown, "grown");
    ASSERT_NE(under, 8);
    for (auto [n, highlighted] : {std::pair{8, true}, {under, false}}) {
        auto [x, y, colour] = cellAtDouble(n, highlighted);
        EXPECT_TRUE(Near(grown.At(x, y), colour)) << "cell " << n;
    }
    // A real move to the column of cell 2.
    fake.motion(display, -1, 2 * 100, 480, 0);
    XSync(display, False);
    Capture moved;
    for (int tries = 0; tries < 100; ++tries) {
        moved = Grab();
        auto [x, y, colour] = cellAtDouble(2, true);
        if (Near(moved.At(x, y), colour)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    auto [x, y, colour] = cellAtDouble(2, true);
    EXPECT_TRUE(Near(moved.At(x, y), colour));
    Key(XK_Escape);
    Key(XK_y);
    ProgramResult result = run.get();
    EXPECT_EQ(result.status, 0) << result.err;
}

// The close button ends the program the way its own close does, wherever it waits; the
// resume file is written only by Quit.
TEST_F(NavigationWindow, CloseButtonEndsTheRun) {
    struct Case {
        const char* name;
        std::vector<KeySym> keys;
        std::tuple<int, int, uint32_t> shown;
    } cases[] = {
        {"in the bar", {}, Cell(3, true)},
        {"at the go-to prompt", {XK_g}, {300, 5, WhiteRgb}},
        {"in the help panel", {XK_h}, {320, 175, WhiteRgb}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = StartKestra({"SHOW.CFG"});
        window = FindWindow();
        ASSERT_NE(window, 0u);
        GrabWhen({Cell(3, true)});
        for (KeySym key : c.keys)
            Key(key);
        EXPECT_TRUE(Shows(GrabWhen({c.shown}), {c.shown}));
        CloseWindow();
        ProgramResult result = run.get();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("KESTRA presentation runtime"), std::string::npos);
        EXPECT_LT(result.wallSeconds, 30);
        EXPECT_FALSE(std::filesystem::exists(folder + "/resume"));
    }
}

} // namespace
