// The Goto command of the menu bar.
#include "navigation/Goto.h"

#include "common/Number.h"
#include "common/Text.h"
#include "engine/Screens.h"
#include "host/Bios.h"
#include "host/Host.h"
#include "navigation/RunLoop.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/TextFiles.h"
#include "ui/Video.h"

namespace {

enum : uint8_t { EnterKey = 13, EscKey = 27, BackspaceKey = 8 };

// The screen shown before the question, when its file can be opened.
void ShowGotoScreen() {
    ScreenName = ProgramArgCount() >= 2 ? ProgramArg(2) : "goto";
    AssignScreenTextFile(ScreenName.View());
    OpenScreenTextFile();
    if (IoResult() != 0) return;
    CloseScreenTextFile();
    RunScreens("");
}

} // namespace

void GotoCommand() {
    ShowGotoScreen();
    Text<5> digits; // a sixth digit is dropped
    const std::string_view prompt =
        NarrowScreen ? "Type number: " : "Type a number, then press [Enter]: ";
    FlushInput();
    ShowStatusLine(prompt);
    do {
        Text<80> line(prompt);
        line.Append(digits.View());
        ShowStatusLine(line.View());
        // Straight from the keyboard: an extended key arrives as 0 and then its code, so
        // the code of Page Down (81) cancels like the capital Q.
        LastKey = ReadKey();
        if (LastKey == EscKey || LastKey == 'Q') {
            ClearStatusLine();
            return;
        }
        if (LastKey >= '0' && LastKey <= '9') digits.Append(static_cast<char>(LastKey));
        if (LastKey == BackspaceKey) digits.Truncate(digits.Length() - 1);
    } while (LastKey != EnterKey);
    ClearStatusLine();
    bool ok = false;
    const int32_t number = ConvertNumber(digits.View(), &ok);
    if (ok) ScreenIndex = static_cast<uint8_t>(number); // an empty entry changes nothing
    FlushInput();
}
