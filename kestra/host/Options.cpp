// The host options and the DOS command line that follows them, the same in every build;
// what each build does with them at start and end is its Host.cpp.
#include "host/Host.h"

#include "graphics/Screen.h"
#include "host/Bios.h"
#include "host/HostState.h"
#include "suite_version.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Turns the command line into the global Options, a few settings kept in this file and the
// arguments left for the program. ReadHostOptions is the way in: ParseOptions walks the words,
// ParseOption acts on one of them and hands the recording ones to ParseRecordOption, and only then
// are the adapter, the trace and the input file set up from the result. A wrong value prints one
// line through HostFail, whose false travels back up and ends the reading. The rest hands out the
// stored settings and passes window closing and notices to a handler, with a default while none is
// set.
HostOptions Options;

namespace {

// Pointers into argv, not copies, so argv has to live as long as these are read.
std::vector<const char*> ProgramArgs;
void (*CloseHandler)() = nullptr;
void (*NoticeHandler)(std::string_view) = nullptr;
// Set at the first close and never cleared: it lets the close handler run at most once.
bool Closing = false;
// --export DIR and --check: the presentation is walked headless instead of played.
std::string ExportFolder;
bool CheckOnly = false;
// --publish DIR: DIR becomes a web site that plays the presentation.
std::string PublishFolder;

// The ranges quoted here stand again as numbers in the ParseWhole calls and in ParseSize; change
// both together.
constexpr const char* Usage =
    "Usage: kestra [HOST OPTIONS] [FIRST [SECOND]]\n"
    "Plays an interactive presentation: FIRST is a screen list (a name with .CFG after its\n"
    "first character) or the first screen to show; without it kestra plays kestra.cfg in\n"
    "the current folder, the presentation's. SECOND names the screen Goto shows before it\n"
    "asks for a number (default goto). The host options come first:\n"
    "  --headless          no window, no sound, a virtual clock\n"
    "  --input FILE        keyboard and mouse events from FILE before any real input\n"
    "  --shots DIR         folder for the input file's shots (default: current folder)\n"
    "  --adapter NAME      svga (default), vga, ega, cga or hercules\n"
    "  --no-mouse          run as if no mouse were present\n"
    "  --printer PATH      where LPT1 output goes (default /dev/lp0)\n"
    "  --sound-log FILE    one line per speaker change\n"
    "  --trace FILE        one line per executed script line, with the targets of links\n"
    "  --scale N           window size (1 to 16)\n"
    "  --fullscreen        full screen (Alt+Enter toggles; Ctrl+F5 saves the screen)\n"
    "  --verbose           say on stderr when there is no sound device\n"
    "  --export DIR        write the presentation into DIR as web pages: a picture and a\n"
    "                      page per screen it reaches, hot-spots as links, index.html\n"
    "  --check             list the screens reached and every file they name that is\n"
    "                      missing or outside the presentation's folder; exit status 1\n"
    "                      when anything is\n"
    "  --publish DIR       make DIR a web site that plays the presentation (FIRST: its\n"
    "                      screen list, or a self-extracting .EXE unpacked into it),\n"
    "                      with the export's pages beside it\n"
    "  --record FILE       play headless and write a video with sound: FILE.mp4 (H.264,\n"
    "                      AAC), .webm (VP9, Opus) or .mkv (lossless FFV1, FLAC); without\n"
    "                      --input a screen list plays as the automatic demonstration\n"
    "  --duration SECONDS  ends the recording after so many seconds of the run\n"
    "  --fps N             a fixed frame rate (default: one frame per change)\n"
    "  --size WxH          the video's size (default 1280x960)\n"
    "  --auto SECONDS      the demonstration's time per screen (default 15)\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "  --                  ends the host options\n";

// A whole number from low to high, for the option name.
bool ParseWhole(const std::string& name, const char* value, int low, int high, int* number) {
    const char* end = value + strlen(value);
    // from_chars skips no blanks and takes no leading plus sign, and stop == end refuses anything
    // left over, so "12x" and an empty value both fail. The number is stored before its range is
    // checked: after false, the caller must not go on with it.
    auto [stop, ec] = std::from_chars(value, end, *number);
    if (ec == std::errc() && stop == end && *number >= low && *number <= high) return true;
    std::string what = name + " needs a whole number from " + std::to_string(low) + " to " +
                       std::to_string(high) + ", not ";
    return HostFail(what.c_str(), value);
}

// --size WxH: both even (the colour planes of the video are half the size).
bool ParseSize(const char* value) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The fourth conversion is there to fail: "640x480" gives a count of 3, "640x480p" fills rest
    // and gives 4, and "640x" stops at 2.
    bool ok = sscanf(value, "%d%c%d%c", &w, &x, &h, &rest) == 3 && (x == 'x' || x == 'X') &&
              w >= 16 && h >= 16 && w <= 4096 && h <= 4096 && w % 2 == 0 && h % 2 == 0;
    if (!ok)
        return HostFail("--size needs WIDTHxHEIGHT, even numbers from 16 to 4096, not ", value);
    // Stored only after every check, so a refused size leaves the earlier one in place.
    Options.videoWidth = w;
    Options.videoHeight = h;
    return true;
}

// One option of a recording (IsRecordOption); false after a message when its value is wrong.
bool ParseRecordOption(const std::string& name, const char* value) {
    int number = 0;
    if (name == "--record") {
        if (!*value) return HostFail("--record needs a file name", "");
        Options.recordFile = value;
        Options.headless = true;
        return true;
    }
    if (name == "--duration") {
        if (!ParseWhole(name, value, 1, 86400, &number)) return false;
        // The upper limit of 86400 seconds gives 86400000 ms, which fits in 32 bits.
        Options.durationMs = static_cast<uint32_t>(number) * 1000;
        return true;
    }
    if (name == "--fps") return ParseWhole(name, value, 1, 120, &Options.fps);
    if (name == "--size") return ParseSize(value);
    // Reached by --auto alone because IsRecordOption admits just five names and the other four
    // have returned. A name added there needs its own branch above, or it would set autoSeconds.
    return ParseWhole(name, value, 0, 3600, &Options.autoSeconds); // --auto
}

bool IsRecordOption(const std::string& name) {
    return name == "--record" || name == "--duration" || name == "--fps" || name == "--size" ||
           name == "--auto";
}

// One option; value receives the argument of an option that takes one.
bool ParseOption(const std::string& name, const char* value, bool* usedValue) {
    *usedValue = false;
    // Called only by options that take an argument; usedValue then tells ParseOptions to step over
    // it. An empty value, as in "--input=", passes here, so an option that cannot work with one
    // tests *value itself.
    auto needValue = [&]() {
        if (!value) return HostFail("missing value after ", name.c_str());
        *usedValue = true;
        return true;
    };
    if (!HostOffersOption(name)) return HostFail("not an option of this build: ", name.c_str());
    if (name == "--help") {
        fputs(Usage, stdout);
        // Ends the process in the middle of parsing: words after --help are not looked at, while a
        // wrong option before it has already failed.
        exit(0);
    }
    if (name == "--version") {
        printf("kestra %s\n", SUITE_VERSION);
        exit(0);
    }
    // The order matters: ParseRecordOption reads value without a null test, and needValue stops a
    // missing one first.
    if (IsRecordOption(name)) return needValue() && ParseRecordOption(name, value);
    if (name == "--headless")
        Options.headless = true;
    else if (name == "--no-mouse")
        Options.noMouse = true;
    else if (name == "--fullscreen")
        Options.fullscreen = true;
    else if (name == "--verbose")
        Options.verbose = true;
    else if (name == "--check")
        CheckOnly = Options.headless = true;
    else if (name == "--export") {
        if (!needValue()) return false;
        if (!*value) return HostFail("--export needs a folder", "");
        ExportFolder = value;
        Options.headless = true;
    } else if (name == "--publish") {
        if (!needValue()) return false;
        if (!*value) return HostFail("--publish needs a folder", "");
        PublishFolder = value;
        Options.headless = true;
    } else if (name == "--input") {
        if (!needValue()) return false;
        Options.inputFile = value;
    } else if (name == "--shots") {
        if (!needValue()) return false;
        Options.shotsFolder = value;
    } else if (name == "--adapter") {
        if (!needValue()) return false;
        Options.adapter = value;
    } else if (name == "--printer") {
        if (!needValue()) return false;
        Options.printer = value;
    } else if (name == "--sound-log") {
        if (!needValue()) return false;
        Options.soundLog = value;
    } else if (name == "--trace") {
        if (!needValue()) return false;
        Options.traceFile = value;
    } else if (name == "--scale") {
        return needValue() && ParseWhole(name, value, 1, 16, &Options.scale);
    } else {
        return HostFail("unknown option (--help lists them): ", name.c_str());
    }
    return true;
}

bool ParseOptions(int argc, char** argv) {
    int i = 1;
    // The first word without "--" ends the options, so in "demo.cfg --headless" both words go to
    // the program.
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        // The bare "--" is itself dropped, and what follows goes to the program even if it starts
        // with "--".
        if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        // Both "--input FILE" and "--input=FILE".
        std::string name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        size_t equals = name.find('=');
        if (equals != std::string::npos) {
            // Only the first equals sign splits: "--input=a=b" gives the name "--input" and the
            // value "a=b".
            value = argv[i] + equals + 1;
            name.resize(equals);
        }
        bool usedValue;
        if (!ParseOption(name, value, &usedValue)) return false;
        // The next word is skipped only if it served as the value: "--scale 3 demo.cfg" moves i
        // from 1 to 2 here and the loop makes it 3. A value joined to an option that takes none,
        // such as "--headless=1", is refused.
        if (usedValue && equals == std::string::npos)
            ++i;
        else if (!usedValue && equals != std::string::npos)
            return HostFail("no value is taken by ", name.c_str());
    }
    for (; i < argc; ++i)
        ProgramArgs.push_back(argv[i]);
    return true;
}

} // namespace

// Always false, so that a caller can report and fail in one return statement.
bool HostFail(const char* what, const char* detail) {
    fprintf(stderr, "kestra: %s%s\n", what, detail);
    return false;
}

bool ReadHostOptions(int argc, char** argv) {
    if (!ParseOptions(argc, argv)) return false;
    // Done after all options are read, so of several --adapter options the last one counts, and a
    // default name passes the same check.
    if (!SetEmulatedAdapter(Options.adapter.c_str()))
        return HostFail("unknown adapter (svga, vga, ega, cga or hercules): ",
                        Options.adapter.c_str());
    if (!Options.traceFile.empty() && !OpenTrace(Options.traceFile.c_str())) return false;
    // No input file is a success; a named one is opened here and its first events read ahead.
    return Options.inputFile.empty() || LoadInputScript(Options.inputFile.c_str());
}

int ProgramArgCount() {
    return static_cast<int>(ProgramArgs.size());
}

// Counts from 1, so ProgramArg(1) is element 0; an index out of range gives an empty string, never
// null.
const char* ProgramArg(int i) {
    return i >= 1 && i <= ProgramArgCount() ? ProgramArgs[i - 1] : "";
}

// Empty means --export was not given, since ParseOption refuses an empty folder.
const char* HostExportFolder() {
    return ExportFolder.c_str();
}

bool HostCheckRequested() {
    return CheckOnly;
}

const char* HostPublishFolder() {
    return PublishFolder.c_str();
}

void RestartHeadlessClock() {
    StartClock();
    // Comes after the clock's start because the guards take the current clock and work times as
    // their new starting points.
    RestartInputGuards();
}

const char* HostPrinterPath() {
    return Options.printer.c_str();
}

void HostCloseDisplay() {
    SpeakerShutdown();
    WindowClose();
}

void SetWindowCloseHandler(void (*handler)()) {
    CloseHandler = handler;
}

// The handler may end the run itself; if it returns, or none is set, the exit status is 0.
void WindowClosedByUser() {
    // Closing again while the close runs (or a handler that returns) ends at once.
    if (Closing || !CloseHandler) HostExit(0);
    Closing = true;
    CloseHandler();
    HostExit(0);
}

void SetHostNoticeHandler(void (*handler)(std::string_view text)) {
    NoticeHandler = handler;
}

// A view need not end in a zero byte, so the fallback prints by length, and a handler must not
// treat text.data() as a C string.
void HostNotice(std::string_view text) {
    if (NoticeHandler)
        NoticeHandler(text);
    else
        fprintf(stderr, "kestra: %.*s\n", static_cast<int>(text.size()), text.data());
}
