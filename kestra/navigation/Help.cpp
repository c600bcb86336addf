// The help panel: what each command of the menu bar does.
#include "navigation/Help.h"

#include "ui/Input.h"
#include "ui/MessageBox.h"

namespace {

constexpr const char* HelpLines[] = {
    "              HELP:",
    "Press first letter or use mouse.",
    "",
    "BACK - To view previous screen",
    "NEXT- To view next screen",
    "RESUME - Continue from where you",
    "  left previous session",
    "AUTO - Automatically repeating",
    "  demonstration mode",
    "GOTO - Goto a specific screen",
    "FIND - Automated Index: Search",
    "  for specific word or phrase",
    "QUIT - Exit to DOS",
    "[Esc]=QUIT (or stop Live Text)",
};

} // namespace

void ShowHelpPanel() {
    // Message lines pile up until cleared, so text from an earlier box would otherwise stand above
    // the help.
    ClearMessageLines();
    for (const char* line : HelpLines)
        AddMessageLine(line);
    NoticeBox(-1, -1, false);
    // Throws away input still waiting once the box is closed, so that it is not taken as a command
    // of the bar.
    FlushInput();
}
