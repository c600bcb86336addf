// Start and end of kestra in a web page. The page puts the presentation's files on the
// in-memory file system, makes it the current folder and starts main with the host
// options it was given (--headless, --input, --adapter, --no-mouse, --sound-log) and the
// DOS command line. The end of the program is told to the page, which keeps the last
// picture on view.
#include "host/Host.h"

#include "graphics/Screen.h"
#include "host/Bios.h"
#include "host/HostState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emscripten.h>
#include <string>
#include <vector>

HostOptions Options;

namespace {

std::vector<const char*> ProgramArgs;
void (*CloseHandler)() = nullptr;
bool Closing = false;

bool Fail(const char* what, const char* detail) {
    fprintf(stderr, "kestra: %s%s\n", what, detail);
    return false;
}

// One option; value is the argument after it (or after "="), used when the option takes one.
bool ParseOption(const std::string& name, const char* value, bool* usedValue) {
    *usedValue = false;
    auto needValue = [&]() {
        if (!value) return Fail("missing value after ", name.c_str());
        *usedValue = true;
        return true;
    };
    if (name == "--headless")
        Options.headless = true;
    else if (name == "--no-mouse")
        Options.noMouse = true;
    else if (name == "--input") {
        if (!needValue()) return false;
        Options.inputFile = value;
    } else if (name == "--adapter") {
        if (!needValue()) return false;
        Options.adapter = value;
    } else if (name == "--sound-log") {
        if (!needValue()) return false;
        Options.soundLog = value;
    } else {
        return Fail("unknown option in the page: ", name.c_str());
    }
    return true;
}

bool ParseOptions(int argc, char** argv) {
    int i = 1;
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        std::string name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = argv[i] + equals + 1;
            name.resize(equals);
        }
        bool usedValue;
        if (!ParseOption(name, value, &usedValue)) return false;
        if (usedValue && equals == std::string::npos)
            ++i;
        else if (!usedValue && equals != std::string::npos)
            return Fail("no value is taken by ", name.c_str());
    }
    for (; i < argc; ++i)
        ProgramArgs.push_back(argv[i]);
    return true;
}

// The page learns that the program has ended (and with which status).
EM_JS(void, TellPageEnded, (int status), {
    if (Module.onKestraExit) Module.onKestraExit(status);
});

} // namespace

bool HostStart(int argc, char** argv) {
    if (!ParseOptions(argc, argv)) return false;
    if (!SetEmulatedAdapter(Options.adapter.c_str()))
        return Fail("unknown adapter (svga, vga, ega, cga or hercules): ", Options.adapter.c_str());
    if (!Options.inputFile.empty() && !LoadInputScript(Options.inputFile.c_str())) return false;
    if (!Options.soundLog.empty() && !OpenSoundLog(Options.soundLog.c_str())) return false;
    StartClock();
    // The canvas is the display of headless runs too: they are watched as they go.
    return WindowOpen();
}

int ProgramArgCount() {
    return static_cast<int>(ProgramArgs.size());
}

const char* ProgramArg(int i) {
    return i >= 1 && i <= ProgramArgCount() ? ProgramArgs[i - 1] : "";
}

const char* HostPrinterPath() {
    return Options.printer.c_str();
}

void HostCloseDisplay() {
    SpeakerShutdown();
    WindowClose();
}

void HostExit(int status) {
    HostCloseDisplay();
    fflush(stdout);
    fflush(stderr);
    TellPageEnded(status);
    emscripten_force_exit(status);
    exit(status); // not reached
}

void SetWindowCloseHandler(void (*handler)()) {
    CloseHandler = handler;
}

void WindowClosedByUser() {
    if (Closing || !CloseHandler) HostExit(0);
    Closing = true;
    CloseHandler();
    HostExit(0);
}
