// Message boxes and the dialogues built on them. A box is drawn over whatever is on the
// screen, with a drop shadow; the pixels under it are saved first and put back on close.
#include "ui/MessageBox.h"

#include <algorithm>

#include "graphics/Kit.h"
#include "ui/Input.h"
#include "ui/Memory.h"
#include "ui/TextFiles.h"
#include "ui/Video.h"

Text<81> MessageLines[MaxMessageLines + 1];
int16_t MessageLineCount = 0;
uint8_t BarTextColour = 0;
uint8_t BarColour = 15;
int16_t BoxLeft = 0, BoxTop = 0, BoxRight = 0, BoxBottom = 0;
int16_t BoxTextWidth = 0;
int16_t BoxTextX = 0;
int16_t BoxLineY = 0;
int16_t BoxSaveWidth = 0;
int16_t BoxSaveHeight = 0;
int16_t BoxSaveX = 0, BoxSaveY = 0;

namespace {

// The pixels under the open box.
uint8_t* BoxSaveBuffer = nullptr;
int32_t BoxSaveSize = 0;
// The mode the saved area was taken in: it is put back only into the same mode.
int16_t BoxSaveMode = -1;

int16_t CharWidth() {
    return VideoMode == 11 ? 9 : 8;
}

// Pixels that one byte of the mode's image format holds.
int PixelsPerImageByte() {
    return 8 / PixelsToImageBytes(8);
}

// The save area is BoxRight - BoxLeft + 12 pixels wide so that the byte width of the
// image format still covers the shadow after rounding down. With 9-pixel characters
// (mode 11) that margin is not always enough, so widen the area until it is.
int16_t SaveAreaWidth() {
    int width = BoxRight - BoxLeft + 12;
    const int needed = BoxRight + 8 - BoxLeft + 1;
    while (PixelsToImageBytes(static_cast<int16_t>(width)) * PixelsPerImageByte() < needed)
        width++;
    return static_cast<int16_t>(width);
}

void SaveBoxArea() {
    GiveMemory(BoxSaveBuffer); // only one box is open at a time
    const int16_t width = SaveAreaWidth();
    BoxSaveHeight = static_cast<int16_t>(BoxBottom - BoxTop + 9);
    BoxSaveSize = ImageBufferSize(width, BoxSaveHeight);
    BoxSaveBuffer = TakeMemory(BoxSaveSize);
    BoxSaveWidth = PixelsToImageBytes(width);
    BoxSaveX = BoxLeft;
    BoxSaveY = static_cast<int16_t>(BoxBottom + 8);
    BoxSaveMode = VideoMode;
    MoveTo(BoxSaveX, BoxSaveY);
    GetImage(BoxSaveBuffer, BoxSaveWidth, BoxSaveHeight);
}

void RestoreBoxArea() {
    if (BoxSaveBuffer == nullptr) return;
    if (BoxSaveMode == VideoMode) {
        MoveTo(BoxSaveX, BoxSaveY);
        PutImage(BoxSaveBuffer, BoxSaveWidth, BoxSaveHeight);
    }
    GiveMemory(BoxSaveBuffer);
    BoxSaveSize = 0;
}

void DrawEntryLine() {
    SetColor(BarColour);
    FillRect(BoxLeft + 4, BoxRight - 4, BoxLineY, BoxLineY + LineHeight);
    SetColor(BarTextColour);
    MoveTo(BoxTextX, BoxLineY);
    DrawText(ArgText.View());
}

} // namespace

void ClearMessageLines() {
    for (auto& line : MessageLines)
        line.Clear();
    MessageLineCount = 0;
}

void AddMessageLine(std::string_view text) {
    if (MessageLineCount < 0) MessageLineCount = 0;
    if (MessageLineCount >= MaxMessageLines) return;
    MessageLineCount++;
    MessageLines[MessageLineCount] = text;
}

void CountMessageLines() {
    MessageLineCount = 0;
    for (int i = MaxMessageLines; i >= 1; i--) {
        if (!MessageLines[i].Empty()) {
            MessageLineCount = static_cast<int16_t>(i);
            break;
        }
    }
}

void MeasureMessageLines() {
    int longest = 0;
    for (int i = 1; i <= MessageLineCount; i++)
        longest = std::max(longest, MessageLines[i].Length());
    BoxTextWidth = static_cast<int16_t>(longest * CharWidth());
}

void OpenMessageBox(int16_t x, int16_t y, bool centred) {
    SaveDrawState();
    HidePointer();
    CountMessageLines();
    MeasureMessageLines();
    const int n = MessageLineCount;
    const int h = LineHeight;
    const int w = BoxTextWidth;
    BoxLeft = static_cast<int16_t>(x < 0 ? ScreenCentreX - w / 2 - 8 : x);
    BoxTop = static_cast<int16_t>(y < 0 ? ScreenCentreY - (h * n) / 2 - 8 : y);
    BoxRight = static_cast<int16_t>(BoxLeft + w + 15);
    BoxBottom = static_cast<int16_t>(BoxTop + h * (n + 1));
    SaveBoxArea();

    SetColor(0);
    FillRect(BoxLeft + 8, BoxRight + 8, BoxTop + 8, BoxBottom + 8);
    SetColor(BarColour);
    FillRect(BoxLeft, BoxRight, BoxTop, BoxBottom);
    SetColor(BarTextColour);
    SetBoxBorder(1, 1);
    DrawBoxOutline(BoxLeft + 3, BoxRight - 3, BoxTop + 3, BoxBottom - 3);

    if (centred) {
        SetJustify(0, 1);
        BoxTextX = static_cast<int16_t>(w / 2 + BoxLeft + 8);
    } else {
        SetJustify(-1, 1);
        BoxTextX = static_cast<int16_t>(BoxLeft + 8);
    }
    // Lines hang from their top edge.
    for (int i = 1; i <= n; i++) {
        BoxLineY = static_cast<int16_t>(h * (i - 1) + BoxTop + 6);
        MoveTo(BoxTextX, BoxLineY);
        DrawText(MessageLines[i].View());
    }
}

void CloseMessageBox() {
    RestoreBoxArea();
    ClearMessageLines();
    RestoreDrawState();
    ClearStatusLine();
}

void NoticeBox(int16_t x, int16_t y, bool centred) {
    FlushInput();
    OpenMessageBox(x, y, centred);
    WaitInput();
    CloseMessageBox();
}

void ConfirmBox(int16_t x, int16_t y, bool centred) {
    OpenMessageBox(x, y, centred);
    AwaitAcceptAbandon();
    CloseMessageBox();
}

void AwaitAcceptAbandon() {
    FlushInput();
    HidePointer();
    ShowStatusLine(MouseButtons > 0 ? "L=Accept R=Abandon" : "[Enter]=Accept [Esc]=Abandon");
    // The answer is the key itself: an accept (Enter, a left click) turns it into Y and an
    // abandon (Esc, a right click) into N, so callers that test for Y see them alike.
    do {
        PollInput(true);
        LastKey = static_cast<uint8_t>(UpperCaseChar(static_cast<char>(LastKey)));
        if (SelectPressed) LastKey = 'Y';
        if (CancelPressed) LastKey = 'N';
    } while (LastKey != 'Y' && LastKey != 'N');
    SelectPressed = LastKey == 'Y';
    CancelPressed = LastKey == 'N';
    ClearStatusLine();
}

void InputBox(int16_t x, int16_t y, bool centred) {
    // The entry line: one space after the last line (its callers leave a line free).
    CountMessageLines();
    if (MessageLineCount < MaxMessageLines) MessageLines[MessageLineCount + 1] = " ";
    OpenMessageBox(x, y, centred);
    SetJustify(0, 1);
    ArgText.Clear();
    BoxTextX = static_cast<int16_t>(BoxTextWidth / 2 + BoxLeft + 8);
    do {
        // Every key is taken after a flush: keys typed ahead meanwhile are lost.
        FlushInput();
        do {
            PollInput(true);
        } while (LastKey == NoKey);
        if (LastKey > 31 && CharWidth() * ArgText.Length() < BoxTextWidth)
            ArgText.Append(static_cast<char>(LastKey));
        else if (LastKey == 8 && !ArgText.Empty())
            ArgText.Truncate(ArgText.Length() - 1);
        DrawEntryLine();
    } while (LastKey != 13 && LastKey != 27);
    CloseMessageBox();
}
