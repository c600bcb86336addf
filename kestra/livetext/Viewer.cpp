// The Live Text viewer: opens the file, shows the first page (or scrolls or searches at
// once), then carries out the user's commands until Esc or the right button closes it.
// The window's last page stays on the screen.
#include <algorithm>

#include "graphics/Kit.h"
#include "livetext/LiveText.h"
#include "livetext/View.h"
#include "ui/Fonts.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/TextFiles.h"
#include "ui/Video.h"

namespace {

// Extended key codes that are not also letters of the command table.
constexpr uint8_t UpArrow = 72;   // 'H'
constexpr uint8_t DownArrow = 80; // 'P'
// How far the pointer may stray from the centre before it scrolls.
constexpr int PointerSlack = 8;

bool IsCommandKey(uint8_t key) {
    switch (key) {
    case 'P':
    case 'I':
    case 'Q':
    case 'G':
    case 'O':
    case ';':
    case 'F':
    case 'S': return true;
    default: return key >= '1' && key <= '9';
    }
}

bool HasText() {
    return Viewer.FileSize > (Viewer.Scrambled ? 2 : 0);
}

// Loads the font of the command and counts the rows of the window.
void CountRows() {
    MoveTo(Viewer.WinLeft, Viewer.WinTop);
    DrawTextInFont(" ", FontName.View());
    UpdateFontLineHeight();
    const int height = Viewer.WinBottom - Viewer.WinTop;
    const int rows = FontLineHeight > 0 ? height / FontLineHeight : 0;
    Viewer.Rows = static_cast<int16_t>(std::clamp(rows, 0, 32767));
}

void TakeSpeed(uint8_t speed) {
    Viewer.ShowHints = speed > 9;
    Viewer.Speed = static_cast<uint8_t>(Viewer.ShowHints ? speed - 10 : speed);
    if (AutoMode && Viewer.Speed == 0) Viewer.Speed = 2;
}

// Waits for a command; moving the pointer away from the centre counts as an arrow key.
void WaitForCommand() {
    for (;;) {
        PollInput(true);
        LastKey = static_cast<uint8_t>(UpperCaseChar(static_cast<char>(LastKey)));
        if (LastKey == NoKey) {
            if (PointerY > ScreenCentreY + PointerSlack) {
                LastKey = DownArrow;
                LastKeyKind = KeyKindExtended;
            } else if (PointerY < ScreenCentreY - PointerSlack) {
                LastKey = UpArrow;
                LastKeyKind = KeyKindExtended;
            }
        }
        if (SelectPressed || CancelPressed || MiddlePressed) return;
        if (LastKeyKind == KeyKindExtended && LastKey == UpArrow) return;
        if (IsCommandKey(LastKey)) return;
    }
}

void CarryOutCommand() {
    const uint8_t key = LastKey;
    const bool extended = LastKeyKind == KeyKindExtended;
    if (key >= '1' && key <= '9') {
        Viewer.Speed = static_cast<uint8_t>(key - '0');
        AutoScroll();
    } else if (key == 'S' || key == 'F') {
        const Text<80> phrase = AskSearchPhrase();
        SearchLiveText(phrase.View());
    } else if (key == ';' || MiddlePressed) {
        ShowLiveTextHelp();
    } else if (SelectPressed || (extended && key == DownArrow)) {
        ScrollLineDown();
    } else if (key == 'P') {
        PrintLiveText();
    } else if (key == 'Q') {
        ScrollPageDown();
    } else if (key == 'I') {
        ScrollPageUp();
    } else if (extended && key == UpArrow) {
        ScrollLineUp();
    } else if (key == 'G') {
        LoadTextStart();
    } else if (key == 'O') {
        LoadTextEnd();
    }
    // Esc and the right button: nothing; the loop ends after the redraw.
}

void CommandLoop() {
    for (;;) {
        PointerY = ScreenCentreY;
        PlacePointer();
        // Holding Enter or the left button keeps scrolling.
        if (!SelectPressed) FlushInput();
        WaitForCommand();
        CarryOutCommand();
        if (Viewer.Closed) return;
        DrawLiveText("");
        if (CancelPressed) return CloseLiveText();
    }
}

void RunViewer(uint8_t speed) {
    Viewer.BackColour = static_cast<uint8_t>(GetPixel(Viewer.WinLeft + 4, Viewer.WinTop + 4));
    CountRows();
    // A window lower than one line, or a file without text: nothing to show.
    if (Viewer.Rows < 1 || !HasText()) return;
    HidePointer();
    TakeSpeed(speed);
    ShowLiveTextHints();
    if (Viewer.Phrase.Empty()) {
        LoadTextStart();
        if (Viewer.Speed >= 1 && Viewer.Speed <= 9) {
            AutoScroll();
            if (Viewer.Closed) return;
        } else {
            DrawLiveText("");
        }
    } else {
        SearchLiveText(Viewer.Phrase.View());
        DrawLiveText("");
    }
    CommandLoop();
}

} // namespace

void RunLiveText(int16_t left, int16_t top, int16_t right, int16_t bottom,
                 std::string_view fileName, std::string_view phrase, uint8_t speed) {
    SetJustify(-1, 1);
    Viewer = {};
    Viewer.WinLeft = left;
    Viewer.WinTop = top;
    Viewer.WinRight = right;
    Viewer.WinBottom = bottom;
    Viewer.Phrase = phrase;
    if (!OpenLiveTextFile(fileName)) return;
    RunViewer(speed);
    ReleaseLiveText();
}

void ShowLiveTextHints() {
    if (!Viewer.ShowHints) return;
    ShowStatusLine(NarrowScreen ? "[F1]=Help/Options [Esc]=Done"
                                : "Use arrow keys. [F1]=Help/Options [Esc]=Done");
}

void ShowLiveTextHelp() {
    FlushInput();
    ClearMessageLines();
    MessageLines[1] = "Live Text - Help";
    MessageLines[2] = "Use \x19,\x18,[Page Up],[Page Down],";
    MessageLines[3] = "[Home] or [End] to view text.";
    MessageLines[5] = "Press 1 - 9, for AutoScroll.";
    MessageLines[6] = "Higher numbers scroll faster.";
    MessageLines[7] = "Press any key to end AutoScroll.";
    MessageLines[9] = "[S] to search for word or phrase";
    MessageLines[10] = "[P] to make paper copy.";
    MessageLines[12] = "Press [Esc] or right mouse";
    MessageLines[13] = "button to end Live Text.";
    NoticeBox(-1, -1, true);
    FlushInput();
}
