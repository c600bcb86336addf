// Program start: services, run-state defaults, a graphics mode, then a presentation or a
// chain of screens from the first argument.
#include "engine/StartUp.h"

#include <cstdio>
#include <cstring>

#include "dos/program.h"
#include "engine/Screens.h"
#include "engine/Script.h"
#include "graphics/Kit.h"
#include "host/Host.h"
#include "navigation/Navigation.h"
#include "ui/Fonts.h"
#include "ui/Input.h"
#include "ui/Memory.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/TextFiles.h"
#include "ui/Video.h"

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
    // find reports only the first match, wherever it stands: "SHOW.CFG" gives 4 and counts as a
    // list, while ".CFG" and ".CFG.CFG" give 0 and do not.
    return at != std::string_view::npos && at >= 1;
}

void StartUp() {
    InstallOutOfMemoryHandler();
    SetWindowCloseHandler(CloseFromWindow);
    SetHostNoticeHandler(ShowStatusLine);
    SetRunStateDefaults();
    InitUserInterface();
    OpenPrinterChannel();

    NoBanner = false;
    // The && chain stops at the first mode that can be set, so the program closes here only after
    // all three have failed.
    if (!SetupVideoMode(16) && !SetupVideoMode(6) && !SetupVideoMode(11)) CloseProgram();
    AutoMode = false;
    KeepScreen = false;
    ArgText.Clear();

    // CloseProgram never returns, so this branch and the list branch below need no else.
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
    // Links taken in the chain replace ScreenName, so an unchanged name means the chain ended
    // where it began, and its last picture waits for input. The argument is cut to ScreenName's
    // capacity because a longer one could never compare equal.
    if (!NoFinalWait && ScreenName == first.substr(0, ScreenName.MaxLength())) WaitInput();
    CloseProgram();
}
