// Start and end of kestra in a web page. The page puts the presentation's files on the
// in-memory file system, makes it the current folder and starts main with the host
// options it was given (--headless, --input, --adapter, --no-mouse, --sound-log, --trace;
// read by Options.cpp) and the DOS command line. The end of the program is told to the page,
// which keeps the last picture on view.
#include "host/Host.h"

#include "host/HostState.h"

#include <cstdio>
#include <cstdlib>
#include <emscripten.h>

namespace {

// The page has no window to size, no folders to write shots or pages into, no printer
// and no terminal for --help.
constexpr const char* PageOptions[] = {"--headless", "--no-mouse",  "--input",
                                       "--adapter",  "--sound-log", "--trace"};

// The page learns that the program has ended (and with which status).
EM_JS(void, TellPageEnded, (int status), {
    if (Module.onKestraExit) Module.onKestraExit(status);
});

} // namespace

bool HostOffersOption(const std::string& name) {
    for (const char* option : PageOptions)
        if (name == option) return true;
    return false;
}

bool HostStart(int argc, char** argv) {
    if (!ReadHostOptions(argc, argv)) return false;
    if (!Options.soundLog.empty() && !OpenSoundLog(Options.soundLog.c_str())) return false;
    StartClock();
    // The canvas is the display of headless runs too: they are watched as they go.
    return WindowOpen();
}

void HostExit(int status) {
    HostCloseDisplay();
    fflush(stdout);
    fflush(stderr);
    TellPageEnded(status);
    emscripten_force_exit(status);
    exit(status); // not reached
}

// The page records nothing.
int32_t HostDemonstrationSeconds() {
    return -1;
}

void HostDemonstrationScreen(const char*) {}

void HostDemonstrationHold() {}
