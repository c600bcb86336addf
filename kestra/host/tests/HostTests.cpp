// Headless runs of the host layer through the test driver: the input file's events
// delivered as the BIOS and the mouse driver would, the virtual clock, shots, the sound
// log, the end of a run without input, and the host options.
#include "RunProgram.h"
#include "testing/case_name.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

struct DriverRun : ProgramResult {
    std::string folder;
};

// The driver, headless, with the input file `input`, the options and the scenario.
DriverRun Drive(const std::string& input, std::vector<std::string> words) {
    DriverRun run;
    run.folder = MakeTempFolder();
    std::vector<std::string> argv = {HOST_DRIVER, "--headless"};
    if (!input.empty()) {
        WriteFile(run.folder + "/input.txt", input);
        argv.push_back("--input");
        argv.push_back(run.folder + "/input.txt");
    }
    argv.push_back("--shots");
    argv.push_back(run.folder);
    argv.insert(argv.end(), words.begin(), words.end());
    static_cast<ProgramResult&>(run) = RunProgram(argv);
    return run;
}

// The lines of the trace after its first (the mode line).
std::string Events(const DriverRun& run) {
    size_t first = run.out.find('\n');
    return first == std::string::npos ? "" : run.out.substr(first + 1);
}

struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

bool ReadPng(const std::string& path, Png* picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

std::string Rgb(const uint8_t* p) {
    char text[16];
    snprintf(text, sizeof text, "%02x%02x%02x", p[0], p[1], p[2]);
    return text;
}

TEST(HeadlessInput, KeysAndTextArriveOneAtATimeWithBiosCodes) {
    DriverRun run = Drive("key a\nkey Enter\nkey F12\nkey Up\ntext Hé ;\n", {"trace"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "mode 16 buttons 3 svga 1\n"
                       "0 key 97\n0 key 13\n0 ext 134\n0 ext 72\n"
                       "0 key 72\n0 key 130\n0 key 32\n0 key 59\n"
                       "1 mouse 320 175 0\n"
                       "end 60000\n");
    EXPECT_EQ(run.err, "kestra: input ended\n");
}

TEST(HeadlessInput, ClickIsDownForOnePollThenUp) {
    DriverRun run =
        Drive("click 10 20\nclick 30 40 right\nclick 50 60 middle\nclick 9999 -5\n", {"trace"});
    EXPECT_EQ(Events(run), "1 mouse 10 20 1\n2 mouse 10 20 0\n"
                           "3 mouse 30 40 2\n4 mouse 30 40 0\n"
                           "5 mouse 50 60 4\n6 mouse 50 60 0\n"
                           "7 mouse 639 0 1\n8 mouse 639 0 0\n"
                           "end 60006\n");
}

TEST(HeadlessInput, PressHoldsUntilReleaseAndWaitHoldsLaterEvents) {
    DriverRun run = Drive("move 100 50\npress right\nwait 100\nmove 101 50\nrelease\n", {"trace"});
    EXPECT_EQ(Events(run), "1 mouse 100 50 0\n2 mouse 100 50 2\n"
                           "103 mouse 101 50 2\n104 mouse 101 50 0\n"
                           "end 60103\n");
}

TEST(HeadlessInput, ClockMovesOnlyThroughTheProgramsWaitsAndPolls) {
    // 'd' makes the program wait 250 ms; the script's wait starts when it is taken, after
    // that delay, and the key after it comes 100 ms of polls later.
    DriverRun run = Drive("key d\nwait 100\nkey a\nwait 0\nkey b\n", {"trace"});
    EXPECT_EQ(Events(run), "0 key 100\n251 mouse 320 175 0\n350 key 97\n350 key 98\n"
                           "end 60350\n");
}

TEST(HeadlessInput, KeysWaitWhileTheBufferHoldsOneAndFlushTakesNone) {
    // One KeyPressed takes "a"; emptying the buffer takes nothing, so ReadKey gets "b" and
    // then the F1 key's two halves.
    DriverRun run = Drive("key a\nkey b\nkey F1\n", {"flush"});
    EXPECT_EQ(run.out, "pressed 1\n0 read 98\n0 read 0\n0 read 59\nend 60000\n");
    EXPECT_EQ(run.status, 3);
}

TEST(HeadlessInput, NoMouseMeansMouseInitFails) {
    DriverRun run = Drive("click 1 1\nkey x\n", {"--no-mouse", "trace"});
    EXPECT_EQ(run.out, "mode 16 buttons -1 svga 1\n2 key 120\nend 60002\n");
}

TEST(HeadlessEnd, RunWithoutInputEndsAfterSixtySecondsOfClockTime) {
    for (const char* scenario : {"trace", "flush", "delays"}) {
        DriverRun run = Drive("", {scenario});
        EXPECT_EQ(run.status, 3) << scenario;
        EXPECT_EQ(run.err, "kestra: input ended\n") << scenario;
        EXPECT_NE(run.out.find("end 60000\n"), std::string::npos) << scenario << run.out;
        EXPECT_LT(run.wallSeconds, 10) << scenario; // virtual time: no real waiting
    }
    // Counted from the end of the last wait of the file.
    DriverRun run = Drive("wait 5000\n", {"flush"});
    EXPECT_EQ(run.out, "pressed 0\nend 65000\n");
}

// A script that loops without waiting (a screen that jumps to itself) moves no clock; the
// work charged for its lines and screen starts ends it the same way, and the clock the
// program sees stays where it was.
TEST(HeadlessEnd, WorkWithoutInputEndsAfterSixtySecondsOfWork) {
    struct Case {
        std::vector<std::string> words;
        const char* out;
    };
    const Case cases[] = {
        {{"lines"}, "end 0\n"},              // 60,000 lines of 1 ms
        {{"starts"}, "end 0\n"},             // 6,000 screen starts of 10 ms
        {{"lines", "59999"}, "end 60000\n"}, // then the clock of its polls ends it
    };
    for (const Case& c : cases) {
        DriverRun run = Drive("", c.words);
        EXPECT_EQ(run.status, 3) << c.words[0];
        EXPECT_EQ(run.err, "kestra: input ended\n");
        EXPECT_EQ(run.out, c.out);
    }
    // Counted from the last input.
    DriverRun run = Drive("key a\n", {"lines", "59999"});
    EXPECT_EQ(run.out, "0 key 97\nend 60000\n");
}

// While events remain, only work without a request for input ends a run (after 10
// minutes of it); the program's own waits do not, however long they are.
struct NoRequestCase {
    const char* name;
    std::vector<std::string> words;
    int status;
    const char *out, *err;
};

const NoRequestCase NoRequestCases[] = {
    {"lines", {"lines"}, 3, "end 0\n", "kestra: no request for input in 10 minutes\n"},
    {"starts", {"starts"}, 3, "end 0\n", "kestra: no request for input in 10 minutes\n"},
    {"lines 600000",
     {"lines", "600000"},
     3,
     "end 0\n",
     "kestra: no request for input in 10 minutes\n"},
    {"lines 599999", {"lines", "599999"}, 3, "0 key 97\nend 60000\n", "kestra: input ended\n"},
    // Twelve minutes of waits before the program asks: the key is still there.
    {"delays 720", {"delays", "720"}, 3, "720000 key 97\nend 780000\n", "kestra: input ended\n"},
};

class NoRequestForInput : public ::testing::TestWithParam<NoRequestCase> {};

TEST_P(NoRequestForInput, EndsOnlyWorkNotWaits) {
    const NoRequestCase& c = GetParam();
    DriverRun run = Drive("key a\n", c.words);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(HeadlessEnd, NoRequestForInput, ::testing::ValuesIn(NoRequestCases),
                         NameOfCase());

// The input file is read a line at a time as its events are taken, so that a device
// without line ends or one that never ends is refused at its first wrong line instead of
// being read into memory.
TEST(InputFile, DevicesThatNeverEndAreRefusedAtTheirFirstWrongLine) {
    struct Case {
        const char *path, *message;
    };
    const Case cases[] = {
        {"/dev/zero", "kestra: /dev/zero:1: the line is longer than 4096 bytes\n"},
        {"/dev/urandom", "kestra: /dev/urandom:"},
    };
    for (const Case& c : cases) {
        ProgramResult run = RunProgram({HOST_DRIVER, "--headless", "--input", c.path, "trace"});
        EXPECT_EQ(run.status, 1) << c.path;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// A regular file is read through at start: a wrong line stops the program before it runs.
TEST(InputFile, LineOverTheBoundInAFileIsReportedBeforeTheRun) {
    DriverRun run = Drive("key a\ntext " + std::string(4092, 'x') + "\n", {"trace"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "kestra: " + run.folder + "/input.txt:2: the line is longer than 4096 bytes\n");
    EXPECT_EQ(run.out, "");
}

// From a pipe the events arrive as they are written, and a wrong line ends the run when
// it is read, one event ahead of the one taken: "key b" was taken, not yet read.
TEST(InputFile, PipeIsReadAsItsEventsAreTaken) {
    std::string folder = MakeTempFolder();
    std::string fifo = folder + "/events";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo) << "key a\nwait 10\nkey b\nbogus\n"; });
    ProgramResult run = RunProgram({HOST_DRIVER, "--headless", "--input", fifo, "trace"});
    writer.join();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "mode 16 buttons 3 svga 1\n0 key 97\n1 mouse 320 175 0\nend 10\n");
    EXPECT_EQ(run.err, "kestra: " + fifo + ":4: unknown command\n");
}

TEST(HeadlessShots, ShowTheScreenOnViewAtEachRequestForInput) {
    // "zero" before anything was drawn, "one" after the first fill (colour 1 of mode 16),
    // "pointer" with the mouse pointer shown at (100, 100), "cga" in mode 4.
    DriverRun run =
        Drive("shot zero\nkey f\nshot one\nkey m\nmove 100 100\nshot pointer\n", {"trace"});
    ASSERT_EQ(run.status, 3) << run.err;
    Png zero, one, pointer;
    ASSERT_TRUE(ReadPng(run.folder + "/zero.png", &zero));
    ASSERT_TRUE(ReadPng(run.folder + "/one.png", &one));
    ASSERT_TRUE(ReadPng(run.folder + "/pointer.png", &pointer));
    EXPECT_EQ(one.width, 640);
    EXPECT_EQ(one.height, 350);
    EXPECT_EQ(Rgb(zero.At(5, 5)), "000000");
    EXPECT_EQ(Rgb(one.At(5, 5)), "0000aa");
    EXPECT_EQ(Rgb(pointer.At(100, 100)), "000000"); // the arrow's outline
    EXPECT_EQ(Rgb(pointer.At(101, 102)), "ffffff"); // and its inside
    EXPECT_EQ(Rgb(pointer.At(99, 100)), "0000aa");
    EXPECT_EQ(Rgb(pointer.At(112, 100)), "0000aa");
}

TEST(HeadlessShots, TextModePointerIsAnInvertedCell) {
    DriverRun run = Drive("key m\nmove 10 5\nshot t\n", {"trace", "3"});
    Png t;
    ASSERT_TRUE(ReadPng(run.folder + "/t.png", &t));
    // Cell (10, 5) of the 8 x 16 cells, on an empty (black) text screen.
    EXPECT_EQ(Rgb(t.At(80, 80)), "ffffff");
    EXPECT_EQ(Rgb(t.At(87, 95)), "ffffff");
    EXPECT_EQ(Rgb(t.At(79, 80)), "000000");
    EXPECT_EQ(Rgb(t.At(88, 80)), "000000");
    EXPECT_EQ(Rgb(t.At(80, 96)), "000000");
}

TEST(HeadlessShots, PictureHasTheModesResolution) {
    struct Case {
        const char* mode;
        int width, height;
    };
    for (Case c : {Case{"19", 320, 200}, Case{"18", 640, 480}, Case{"11", 720, 348},
                   Case{"27", 1024, 768}, Case{"3", 640, 400}}) {
        DriverRun run = Drive("shot s\n", {"trace", c.mode});
        Png s;
        ASSERT_TRUE(ReadPng(run.folder + "/s.png", &s)) << c.mode;
        EXPECT_EQ(s.width, c.width) << c.mode;
        EXPECT_EQ(s.height, c.height) << c.mode;
    }
}

TEST(HeadlessShots, PictureThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
    std::string folder = MakeTempFolder();
    std::filesystem::create_directory(folder + "/s.png"); // in the picture's way
    DriverRun run = Drive("shot s\nkey a\n", {"--shots", folder, "trace"});
    EXPECT_EQ(run.err, "kestra: cannot write the picture " + folder +
                           "/s.png\n"
                           "kestra: input ended\n");
    EXPECT_NE(run.out.find("0 key 97\n"), std::string::npos);
}

TEST(HeadlessSound, LogHasOneLinePerSpeakerChange) {
    std::string folder = MakeTempFolder();
    DriverRun run = Drive("key s\nkey s\nkey d\nkey n\nkey n\nkey d\nkey s\n",
                          {"--sound-log", folder + "/sound.txt", "trace"});
    std::ifstream file(folder + "/sound.txt");
    std::stringstream log;
    log << file.rdbuf();
    EXPECT_EQ(log.str(), "0 tone 440\n250 off\n500 tone 440\n60500 off\n");
}

TEST(HostOptions, AdapterDecidesTheModes) {
    EXPECT_EQ(Drive("", {"--adapter", "vga", "trace"}).out.substr(0, 25),
              "mode 16 buttons 3 svga 0\n");
    EXPECT_EQ(Drive("", {"--adapter=SVGA", "trace"}).out.substr(0, 25),
              "mode 16 buttons 3 svga 1\n");
}

TEST(HostOptions, HelpListsTheOptions) {
    DriverRun run = Drive("", {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: kestra [HOST OPTIONS] [FIRST [SECOND]]\n", 0), 0u);
    EXPECT_NE(run.out.find("--sound-log FILE"), std::string::npos);
}

TEST(HostOptions, ProgramArgumentsFollowTheOptions) {
    EXPECT_EQ(Drive("", {"args", "SHOW.CFG", "--x"}).out, "3 [args] [SHOW.CFG] [--x] []\nend 0\n");
    EXPECT_EQ(Drive("", {"--", "--args"}).err, "unknown scenario --args\n");
}

TEST(HostOptions, WrongOptionsEndWithStatusOne) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus", "trace"}, "kestra: unknown option (--help lists them): --bogus\n"},
        {{"--adapter", "mda", "trace"},
         "kestra: unknown adapter (svga, vga, ega, cga or hercules): mda\n"},
        {{"--scale", "0", "trace"}, "kestra: --scale needs a whole number from 1 to 16, not 0\n"},
        {{"--no-mouse=1", "trace"}, "kestra: no value is taken by --no-mouse\n"},
        {{"--input", "/nonexistent/input", "trace"},
         "kestra: cannot read the input file /nonexistent/input\n"},
        {{"--sound-log"}, "kestra: missing value after --sound-log\n"},
        {{"--shots", "/nonexistent/folder", "trace"},
         "kestra: the shots folder does not exist: /nonexistent/folder\n"},
    };
    for (const Case& c : cases) {
        DriverRun run = Drive("", c.words);
        EXPECT_EQ(run.status, 1) << c.words[0];
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
    DriverRun run = Drive("key a\nclick 1\n", {"trace"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "kestra: " + run.folder + "/input.txt:2: click needs X Y [left|right|middle]\n");
}

} // namespace

namespace {

// With no driver named SDL falls back to one that shows nothing: that is no window either.
class NoWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(NoWindow, MeansStatusOneAndAMessage) {
    ProgramResult run =
        RunProgram({HOST_DRIVER, "trace"}, {"DISPLAY=", "WAYLAND_DISPLAY=", GetParam()});
    EXPECT_EQ(run.status, 1);
    // (a display library may have complained first)
    EXPECT_NE(run.err.find("kestra: cannot open a window"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(HostOptions, NoWindow,
                         ::testing::Values("SDL_VIDEODRIVER=x11", "SDL_VIDEODRIVER="),
                         [](const auto& info) {
                             std::string driver = info.param;
                             return driver.size() > 16 ? CaseName(driver.substr(16)) : "none";
                         });

} // namespace
