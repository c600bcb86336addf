// The SDL window under a virtual X server of the test's own: the picture at 4:3 in the
// mode's colours, the close button, the keyboard, and the processor time taken while the
// program waits for a key. Every test is skipped when Xvfb cannot be started.
#include "RunProgram.h"
#include "testing/case_name.h"

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool, ...) would break its headers.
#include "testing/xvfb_server.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

class WindowRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!StartXvfbServer("1600x1200x24", &server)) GTEST_SKIP() << "Xvfb could not be started";
        display = ConnectToXvfb(server);
        if (!display) GTEST_SKIP() << "cannot connect to " << server.display;
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
        StopXvfbServer(&server);
    }

    // The test's server; no sound device; the system's graphics libraries keep memory to
    // the end, which is no fault of the program's (in sanitizer builds). SDL drops a click
    // that comes within 10 ms of the window getting the keyboard focus (the click that
    // gave it); the test gives the focus itself and clicks at once.
    std::vector<std::string> Environment() const {
        return {"DISPLAY=" + server.display,   "SDL_AUDIODRIVER=dummy",
                "SDL_VIDEODRIVER=x11",         "WAYLAND_DISPLAY=",
                "ASAN_OPTIONS=detect_leaks=0", "SDL_MOUSE_FOCUS_CLICKTHROUGH=1"};
    }

    // The driver's "show" scenario in a window on the test's server, once its picture is
    // drawn and its window mapped (it says "shown").
    void Show(std::vector<std::string> words, RunningProgram* program,
              const std::string& folder = "") {
        std::vector<std::string> argv = {HOST_DRIVER};
        argv.insert(argv.end(), words.begin(), words.end());
        ASSERT_TRUE(StartProgram(argv, Environment(), folder, program));
        ASSERT_TRUE(WaitForOutput(program, "shown\n")) << program->result.err;
    }

    // The program's window once it is on the screen.
    ::Window FindWindow() { return FindWindowNamed(display, "KESTRA", 600); }

    using Capture = WindowPicture;

    // Grabs until the sample point shows the colour (the first frames may be black).
    Capture GrabWhen(::Window window, int x, int y, uint32_t colour) {
        Capture c;
        for (int tries = 0; tries < 600; ++tries) {
            c = GrabWindow(display, window);
            if (c.width > x && c.height > y && Near(c.At(x, y), colour)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return c;
    }

    void Close(::Window window) { SendCloseRequest(display, window); }

    // Real input through the server's test extension, loaded when the test needs it.
    bool LoadFakeInput() { return ::LoadFakeInput(&fake); }
    // Each sends its events and makes sure the server has them; the test then waits for
    // the program to tell what it saw, so nothing depends on how fast it runs.
    void Key(KeySym key, KeySym modifier = 0) {
        KeyCode code = XKeysymToKeycode(display, key);
        KeyCode mod = modifier ? XKeysymToKeycode(display, modifier) : 0;
        if (mod) fake.key(display, mod, True, 0);
        fake.key(display, code, True, 0);
        fake.key(display, code, False, 0);
        if (mod) fake.key(display, mod, False, 0);
        XSync(display, False);
    }
    // Moves the pointer to (x, y) of the window.
    void Point(::Window window, int x, int y) {
        int rx, ry;
        ::Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
        fake.motion(display, -1, rx, ry, 0);
        XSync(display, False);
    }
    void Button(unsigned button, bool press) {
        fake.button(display, button, press, 0);
        XSync(display, False);
    }

    FakeInput fake;

    static bool Near(uint32_t a, uint32_t b) { return NearColour(a, b, 8); }

    XvfbServer server;
    Display* display = nullptr;
};

std::string Hex(uint32_t c) {
    char text[8];
    snprintf(text, sizeof text, "%06x", c);
    return text;
}

struct PictureCase {
    const char* name;
    const char* mode;
    const char* scale;
    int width, height;   // of the window
    uint32_t colours[4]; // the four quarters of the test picture
};

const PictureCase PictureCases[] = {
    {"mode 16 scale 1", "16", "1", 640, 480, {0x0000aa, 0x00aa00, 0xaa0000, 0xffff55}},
    {"mode 19 scale 1", "19", "1", 640, 480, {0xff0000, 0x00ff00, 0x0000ff, 0xffff00}},
    {"mode 16 scale 2", "16", "2", 1280, 960, {0x0000aa, 0x00aa00, 0xaa0000, 0xffff55}},
    {"mode 27 scale 1", "27", "1", 1024, 768, {0x0000aa, 0x00aa00, 0xaa0000, 0xffff55}},
    // Twice 1024 x 768 does not fit on the 1600 x 1200 screen: the scale comes down.
    {"mode 27 scale 2 too big", "27", "2", 1024, 768, {0x0000aa, 0x00aa00, 0xaa0000, 0xffff55}},
};

class WindowShape : public WindowRun, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(WindowShape, PictureFillsA4To3WindowInTheModesColours) {
    const PictureCase& c = GetParam();
    RunningProgram run;
    Show({"--scale", c.scale, "show", c.mode, "600000"}, &run);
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
    ProgramResult result = FinishProgram(&run, 90);
    EXPECT_EQ(result.status, 0) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowShape, ::testing::ValuesIn(PictureCases), NameOfCase());

TEST_F(WindowRun, ClosingTheWindowCallsTheCloseHandler) {
    RunningProgram run;
    Show({"show", "16", "600000"}, &run);
    ::Window window = FindWindow();
    ASSERT_NE(window, 0u);
    Close(window);
    ProgramResult result = FinishProgram(&run, 90);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("shown\n", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("\nclosed\n"), std::string::npos) << result.out;
}

// Every event is sent only after the program has told what it made of the one before.
TEST_F(WindowRun, KeysAndMouseBecomeBiosCodesAndMouseStates) {
    if (!LoadFakeInput()) GTEST_SKIP() << "the X test extension library is missing";
    std::string folder = MakeTempFolder();
    RunningProgram run;
    Show({"show", "16", "600000"}, &run, folder);
    ::Window window = FindWindow();
    ASSERT_NE(window, 0u);
    auto saw = [&](const char* text) {
        EXPECT_TRUE(WaitForOutput(&run, text)) << "no " << text << " after\n"
                                               << run.result.out.substr(0, run.outSeen);
    };
    // The window is centred on the screen, where the pointer starts; the centre of the
    // 640 x 480 window is (320, 175) of mode 16.
    saw("mouse 320 175 0\n");
    Point(window, 100, 100);
    saw("mouse 100 73 0\n");
    Point(window, 320, 240);
    saw("mouse 320 175 0\n");
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    Key(XK_a);
    saw("key 97\n");
    Key(XK_Return);
    saw("key 13\n");
    Key(XK_F1);
    saw("key 0\nkey 59\n");
    Key(XK_Left, XK_Control_L);
    saw("key 0\nkey 115\n");
    // Ctrl+F5: the screen into the current folder, not to the program.
    Key(XK_F5, XK_Control_L);
    EXPECT_TRUE(WaitForOutput(&run, "kestra: screen written to kestra_000.png\n", 30, true));
    Button(1, true);
    saw("mouse 320 175 1\n");
    Button(1, false);
    saw("mouse 320 175 0\n");
    Point(window, 639, 479);
    saw("mouse 639 349 0\n");
    Button(3, true);
    saw("mouse 639 349 2\n");
    Button(3, false);
    saw("mouse 639 349 0\n");
    // The program moves the mouse: the system's pointer follows.
    Key(XK_w);
    saw("key 119\n");
    saw("mouse 100 50 0\n");
    ::Window root, child;
    int rootX, rootY, winX = -1, winY = -1;
    unsigned mask;
    XQueryPointer(display, window, &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    EXPECT_EQ(winX, 100); // (100, 50) of 640 x 350 in 640 x 480
    EXPECT_EQ(winY, 69);
    // Alt+Enter switches to full screen and back (which the server without a window
    // manager does not show); the program never sees it, only the key after it.
    Key(XK_Return, XK_Alt_L);
    Key(XK_Return, XK_Alt_L);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    Key(XK_z);
    size_t before = run.outSeen;
    saw("key 122\n");
    EXPECT_EQ(run.result.out.substr(before).find("key 13\n"), std::string::npos)
        << "Alt+Enter reached the program";
    Close(window);
    ProgramResult result = FinishProgram(&run, 90);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find("key 98\n"), std::string::npos) << "Ctrl+F5 reached the program";
    EXPECT_TRUE(std::filesystem::exists(folder + "/kestra_000.png")) << result.err;
    EXPECT_EQ(result.err, "kestra: screen written to kestra_000.png\n");
}

TEST_F(WindowRun, SpeakerPlaysASquareWaveOfTheTone) {
    // SDL's "disk" sound device writes the samples to a file instead of a sound card, in
    // real time; half a second of the tone, then a second of silence before the end.
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/input.txt", "key s\nwait 500\nkey n\nwait 1000\nkey q\n");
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
    // About 440 half waves; fewer when a busy machine lets the sound thread fall behind.
    ASSERT_GT(runs.size(), 100u) << "half waves in " << samples.size() << " samples";
    std::sort(runs.begin(), runs.end());
    int median = runs[runs.size() / 2];
    EXPECT_GE(median, 49);
    EXPECT_LE(median, 51);
    // Silence after the tone.
    ASSERT_GT(samples.size(), 512u);
    EXPECT_TRUE(std::all_of(samples.end() - 512, samples.end(), [](int16_t v) { return v == 0; }));
}

// A silent sound device still wakes its thread some 90 times a second; after 3 s of
// silence it is closed, and the next tone opens it again. SDL's "disk" device starts its
// file anew when it is opened: the file then holds the second tone and little silence,
// not the four seconds between the tones.
TEST_F(WindowRun, SoundDeviceClosesAfterSilenceAndOpensForTheNextTone) {
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/input.txt",
              "key s\nwait 300\nkey n\nwait 4000\nkey s\nwait 300\nkey n\nwait 200\nkey q\n");
    std::vector<std::string> env = Environment();
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + folder + "/sound.raw");
    ProgramResult result =
        RunProgram({HOST_DRIVER, "--input", folder + "/input.txt", "trace"}, env, 60);
    ASSERT_EQ(result.status, 0) << result.err;
    std::ifstream file(folder + "/sound.raw", std::ios::binary);
    size_t tone = 0, silence = 0;
    int16_t sample;
    while (file.read(reinterpret_cast<char*>(&sample), 2))
        ++(sample == 0 ? silence : tone);
    EXPECT_GT(tone, 44100u / 10) << "the second tone";
    EXPECT_LT(silence, 3u * 44100) << "the silence between the tones is in the file";
}

// A machine without a sound device (here: ALSA asked for a device that does not exist)
// plays on silently: nothing on stderr, or one line with --verbose.
TEST_F(WindowRun, NoSoundDeviceIsNoNoise) {
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/input.txt", "key s\nwait 200\nkey n\nkey s\nwait 200\nkey q\n");
    std::vector<std::string> env;
    for (const std::string& e : Environment())
        if (e.rfind("SDL_AUDIODRIVER=", 0) != 0) env.push_back(e);
    env.push_back("SDL_AUDIODRIVER=alsa");
    env.push_back("AUDIODEV=kestra-no-such-device");
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        std::vector<std::string> argv = {HOST_DRIVER, "--input", folder + "/input.txt"};
        if (verbose) argv.push_back("--verbose");
        argv.push_back("trace");
        ProgramResult result = RunProgram(argv, env);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("end "), std::string::npos);
        EXPECT_EQ(result.err.find("ALSA lib"), std::string::npos) << result.err;
        if (verbose) {
            EXPECT_EQ(result.err.find("kestra: no sound device ("), 0u) << result.err;
        }
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), verbose ? 1 : 0)
            << result.err;
    }
}

TEST_F(WindowRun, WaitingForAKeyTakesAlmostNoProcessorTime) {
    // The driver polls for keys and the mouse, as kestra's input service does; the time
    // of a run that ends at once is taken off (start-up, window, first frame).
    // (A loaded machine may take long to start the program: a generous limit.)
    ProgramResult start = RunProgram({HOST_DRIVER, "show", "16", "1"}, Environment(), 90);
    ProgramResult result = RunProgram({HOST_DRIVER, "show", "16", "6000"}, Environment(), 90);
    ASSERT_EQ(start.status, 0) << start.err;
    ASSERT_EQ(result.status, 0) << result.err;
    double share =
        (result.cpuSeconds - start.cpuSeconds) / (result.wallSeconds - start.wallSeconds);
    printf("processor time while waiting for a key: %.1f%% of one core\n", share * 100);
    RecordProperty("cpu_percent", std::to_string(share * 100));
    EXPECT_LT(share, 0.2);
}

} // namespace
