// Program start: services, run-state defaults, a graphics mode, then a presentation or a
// chain of screens from the first argument; and the one way out, CloseProgram.
#include "engine/StartUp.h"

#include <cstdio>
#include <cstring>

#include "engine/Memory.h"
#include "engine/Screens.h"
#include "engine/Script.h"
#include "graphics/Kit.h"
#include "host/Host.h"
#include "host/program.h"
#include "navigation/Navigation.h"
#include "ui/Fonts.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/TextFiles.h"
#include "ui/Video.h"

bool NoBanner = false;
bool NoFinalWait = false;

// The closing banner: 7 lines of 54 characters in a double-line frame, as UTF-8 for the
// terminal (the box-drawing characters of code page 437).
static const char* const BannerText[5] = {
    "KESTRA presentation runtime",           "Version 1.0",
    "Copyright (c) the Kestra authors",      "Plays screen lists, screen scripts and pictures",
    "Questions and reports: see the README",
};
constexpr int BannerWidth = 54;

static void PrintFrameLine(const char* left, const char* right) {
    std::fputs(left, stdout);
    for (int i = 0; i < BannerWidth - 2; i++)
        std::fputs("\u2550", stdout);
    std::fputs(right, stdout);
}

static void PrintBanner(bool colour) {
    const char* indent = "             ";       // the banner stands at column 14
    if (colour) std::fputs("\x1b[94m", stdout); // light blue
    std::fputs(indent, stdout);
    PrintFrameLine("\u2554", "\u2557\n");
    for (const char* line : BannerText) {
        int inner = BannerWidth - 2;
        int length = static_cast<int>(std::strlen(line));
        int left = (inner - length) / 2;
        std::printf("%s\u2551%*s%s%*s\u2551\n", indent, left, "", line, inner - length - left, "");
    }
    std::fputs(indent, stdout);
    PrintFrameLine("\u255a", "\u255d\n");
    if (colour) std::fputs("\x1b[0m", stdout); // back to the terminal's light grey
}

void CloseProgram() {
    HidePointer();
    SetupVideoMode(3);
    // The text screen of this host is the terminal kestra was started from.
    HostCloseDisplay();
    if (!NoBanner) PrintBanner(program_output_is_terminal());
    std::fflush(stdout);
    HostExit(0);
}

static void CloseFromWindow() {
    CloseProgram();
}

static void SetRunStateDefaults() {
    ArgText.Clear();
    ScreenName.Clear();
    NoBanner = false;
    NoFinalWait = false;
    AutoMode = false;
    KeepScreen = false;
    FontName = "DEFAULT";
    BarColour = 15;
    BarTextColour = 0;
    BufferHeld = false;
}

static bool ContainsListExtension(std::string_view argument) {
    // ".CFG" must start at the second character or later.
    Text<80> upper = UpperCaseText(Text<80>(argument));
    size_t at = upper.View().find(".CFG");
    return at != std::string_view::npos && at >= 1;
}

void StartUp() {
    InstallOutOfMemoryHandler();
    SetWindowCloseHandler(CloseFromWindow);
    SetRunStateDefaults();
    InitUserInterface();
    OpenPrinterChannel();

    NoBanner = false;
    if (!SetupVideoMode(16) && !SetupVideoMode(6) && !SetupVideoMode(11)) CloseProgram();
    AutoMode = false;
    KeepScreen = false;
    ArgText.Clear();

    if (ProgramArgCount() < 1) {
        RunPresentation("kestra.cfg");
        CloseProgram();
    }
    std::string_view first = ProgramArg(1);
    ArgText = UpperCaseText(Text<80>(first));
    if (ContainsListExtension(first)) {
        RunPresentation(first);
        CloseProgram();
    }
    ScreenName = first;
    RunScreens("");
    if (!NoFinalWait && ScreenName == first.substr(0, ScreenName.MaxLength())) WaitInput();
    CloseProgram();
}
