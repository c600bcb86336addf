// AutoScroll: the window moves down one line at a time, with a pause after each line set
// by the speed, until a key or a click, or the end of the text. A digit changes the speed
// at once.
#include "host/Bios.h"
#include "livetext/View.h"
#include "ui/Input.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

namespace {

// Polls per line: 50, or 41 from speed 5 up (the count starts at 9).
constexpr int PollsPerLine = 50;
constexpr int FastStartCount = 9;

bool IsSpeedDigit(uint8_t key) {
    return key >= '1' && key <= '9';
}

} // namespace

// Speeds 1 to 8 halve the delay step by step from 2048; speed 9 has none.
uint16_t AutoScrollDelay() {
    if (Viewer.Speed < 1 || Viewer.Speed > 8) return 0;
    return static_cast<uint16_t>(2048 >> (Viewer.Speed - 1));
}

void AutoScroll() {
    uint16_t delay = AutoScrollDelay();
    FlushInput();
    if (Viewer.ShowHints) ShowStatusLine("[1]-[9]=AutoScroll speed, [Esc]=Quit");
    do {
        LineDown();
        DrawLiveText("");
        int count = Viewer.Speed > 4 ? FastStartCount : 0;
        do {
            count++;
            Delay(static_cast<uint16_t>(delay / 50));
            if (Viewer.TopPos > SlideForwardAbove) SlideForward();
            PollInput(true);
            if (IsSpeedDigit(LastKey)) {
                Viewer.Speed = static_cast<uint8_t>(LastKey - '0');
                delay = AutoScrollDelay();
                count = 0;
                FlushInput();
            }
        } while (LastKey == NoKey && count < PollsPerLine);
    } while (LastKey == NoKey && !SelectPressed && !CancelPressed && !Viewer.AtEnd);
    ClearStatusLine();
    ShowLiveTextHints();
    if (Viewer.AtEnd && AutoMode) CloseLiveText();
    FlushInput();
}
