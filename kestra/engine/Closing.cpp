// The one way out of kestra: back to text mode, the closing banner on the terminal, exit
// status 0.
#include <cstdio>
#include <cstring>

#include "dos/program.h"
#include "engine/StartUp.h"
#include "host/Host.h"
#include "suite_version.h"
#include "ui/Input.h"
#include "ui/Video.h"

bool NoBanner = false;

// The closing banner: 7 lines of 54 characters in a double-line frame, as UTF-8 for the
// terminal (the box-drawing characters of code page 437).
static const char* const BannerText[5] = {
    "KESTRA presentation runtime",           ("Version " SUITE_VERSION),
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
