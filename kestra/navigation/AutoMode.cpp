// The automatic demonstration mode.
#include "navigation/AutoMode.h"

#include <string>

#include "common/Number.h"
#include "engine/Screens.h"
#include "graphics/Platform.h"
#include "host/Host.h"
#include "navigation/RunLoop.h"
#include "navigation/ScreenList.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

int32_t AutoTicks = 0;
int32_t AutoCountdown = 0;

namespace {

constexpr int32_t PollsPerSecond = 50;
constexpr uint16_t PollPauseMs = 18;
constexpr int32_t DefaultSeconds = 15;

// One poll of the wait: true when the user ended the mode. A key is thrown away with
// whatever follows it; a click is waited out, so that the button still held when the bar
// appears does not choose a command there.
bool UserStopsAuto() {
    PollInput(true);
    if (!SelectPressed && !CancelPressed && LastKey == NoKey) return false;
    FlushInput();
    return true;
}

} // namespace

void AutoCommand() {
    AutoMode = true;
    AskAutoDelay();
    RunAutoMode();
    AutoMode = false;
    MenuChoice = AutoChoice;
}

void AskAutoDelay() {
    ClearMessageLines();
    AddMessageLine("This option will display the screens");
    AddMessageLine("in order and repeat until any key");
    AddMessageLine("is pressed.");
    AddMessageLine("");
    AddMessageLine("How long to display each screen?");
    AddMessageLine("Please type a time in seconds.");
    AddMessageLine(" "); // a blank line before the entry line
    // Esc ends the entry like Enter: the mode starts either way.
    InputBox(-1, -1, false);
    bool ok = false;
    int32_t seconds = ConvertNumber(ArgText.View(), &ok);
    if (!ok) seconds = DefaultSeconds;
    // 32-bit arithmetic that wraps, as the typed number does.
    AutoTicks = static_cast<int32_t>(static_cast<uint32_t>(seconds) * PollsPerSecond);
    AutoCountdown = AutoTicks;
}

namespace {

// Shows the screens after the current one in turn, each held for AutoTicks polls, until
// the user stops the mode; a recorded demonstration (demonstration set) instead shows
// count screens and tells the recording of each.
void ShowAutoScreens(bool demonstration, int32_t count) {
    for (int32_t shown = 0; !demonstration || shown < count; shown++) {
        FlushInput();
        ScreenIndex++;
        if (ScreenIndex > ScreenCount) ScreenIndex = 1;
        ScreenName = ScreenList[ScreenIndex];
        if (demonstration) HostDemonstrationScreen(std::string(ScreenName.View()).c_str());
        RunScreens(""); // returns as soon as the screen is shown: AutoMode is set
        AutoCountdown = AutoTicks;
        if (demonstration) HostDemonstrationHold();
        if (UserStopsAuto()) return;
        while (AutoCountdown > 0) {
            if (UserStopsAuto()) return;
            Delay(PollPauseMs);
            AutoCountdown--;
        }
    }
}

} // namespace

void RunAutoMode() {
    ShowAutoScreens(false, 0);
}

void RunDemonstration(int32_t seconds) {
    AutoMode = true;
    AutoTicks = static_cast<int32_t>(static_cast<uint32_t>(seconds) * PollsPerSecond);
    // The mode starts with the screen after the current one: screen 1, and screen 1 again
    // after the last.
    ScreenIndex = ScreenCount;
    ShowAutoScreens(true, ScreenCount + 1);
    AutoMode = false;
}
