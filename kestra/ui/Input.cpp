// The input service: one non-blocking poll of the keyboard, else the mouse, and the one
// screen pointer (the mouse driver's, or the keyboard pointer drawn here).
#include "ui/Input.h"

#include <algorithm>

#include "graphics/Kit.h"
#include "host/Bios.h"
#include "ui/SharedState.h"
#include "ui/Video.h"

int16_t PointerX = 0;
int16_t PointerY = 0;
uint8_t LastKey = NoKey;
uint8_t LastKeyKind = KeyKindNone;
bool SelectPressed = false;
bool CancelPressed = false;
bool MiddlePressed = false;
int16_t MouseButtons = 0;
bool PointerShown = false;
bool SoftPointerDrawn = false;
int16_t SoftPointerX = 0;
int16_t SoftPointerY = 0;
int16_t SoftPointerLastColumn = 0;
int16_t SoftPointerLastRow = 0;
uint8_t SoftPointerUnder[SoftPointerHeight][SoftPointerWidth];
bool (*InputRequestHook)(bool reportKeys) = nullptr;

namespace {

// B = colour 0, W = colour 15, . = pixel left alone.
const char* const PointerShape[SoftPointerHeight] = {
    "BB..........", "BWB.........", "BWWB........", "BWWWB.......", "BWWWWB......", "BWWWWWB.....",
    "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..", "BWWWWWWWWWB.", "BWWWWWWWWWWB", "BWWWWWWWBBB.",
    "BWWWWWWWB...", "BWWBBWWWB...", "BWB..BWWB...", "BB....BWB...",
};

bool MouseInUse() {
    return MouseButtons > 0;
}

// A step to the right is two pixels in the high-resolution SVGA modes, where one pixel
// would make the keyboard pointer crawl; a step to the left stays one pixel.
int16_t RightStep() {
    return VideoMode >= 24 ? 2 : 1;
}

void MoveByExtendedKey(uint8_t code) {
    switch (code) {
    case 72: PointerY -= 1; break;                          // Up
    case 80: PointerY += 1; break;                          // Down
    case 75: PointerX -= 1; break;                          // Left
    case 77: PointerX += RightStep(); break;                // Right
    case 71: PointerX -= 1, PointerY -= 1; break;           // Home
    case 73: PointerX += RightStep(), PointerY -= 1; break; // PgUp
    case 79: PointerX -= 1, PointerY += 1; break;           // End
    case 81: PointerX += RightStep(), PointerY += 1; break; // PgDn
    default: break;
    }
}

// The digits of the numeric keypad as big steps, laid out like the keypad's arrows.
void MoveByDigitKey(uint8_t key) {
    switch (key) {
    case '1': PointerX -= 12, PointerY += 8; break;
    case '2': PointerY += 8; break;
    case '3': PointerX += 12, PointerY += 8; break;
    case '4': PointerX -= 12; break;
    case '6': PointerX += 12; break;
    case '7': PointerX -= 12, PointerY -= 8; break;
    case '8': PointerY -= 8; break;
    case '9': PointerX += 12, PointerY -= 8; break;
    default: break;
    }
}

void ReadKeystroke(bool reportKeys) {
    LastKeyKind = KeyKindChar;
    LastKey = ReadKey();
    if (LastKey == 0) {
        LastKeyKind = KeyKindExtended;
        LastKey = ReadKey();
        MoveByExtendedKey(LastKey);
    }
    // The digit test looks at the code alone, whatever kind of key it was.
    if (VideoMode != 3 && VideoMode != 7) MoveByDigitKey(LastKey);
    if (reportKeys) {
        if (LastKey == 13) SelectPressed = true;
        if (LastKey == 27) CancelPressed = true;
    }
}

void ReadMouse(bool reportKeys) {
    int16_t buttons = 0;
    MouseGetState(&PointerX, &PointerY, &buttons);
    // Only one button alone counts; two or more together mean nothing.
    switch (buttons) {
    case 1: SelectPressed = true; break;
    case 2: CancelPressed = true; break;
    case 4: MiddlePressed = true; break;
    default: break;
    }
    if (reportKeys) {
        if (SelectPressed) LastKey = 13;
        if (CancelPressed) LastKey = 27;
    }
}

bool AnyButtonFlag() {
    return SelectPressed || CancelPressed || MiddlePressed;
}

bool MouseButtonDown() {
    int16_t x = 0, y = 0, buttons = 0;
    MouseGetState(&x, &y, &buttons);
    return buttons != 0;
}

void ClampPointer() {
    if (PointerX > GetMaxX()) PointerX = GetMaxX();
    if (PointerY > GetMaxY()) PointerY = GetMaxY();
    if (PointerY < 0) PointerY = 0;
    if (PointerX < 0) PointerX = 0;
}

} // namespace

void PollInput(bool reportKeys) {
    const int16_t oldX = PointerX;
    const int16_t oldY = PointerY;
    SelectPressed = CancelPressed = MiddlePressed = false;
    LastKey = NoKey;
    LastKeyKind = KeyKindNone;
    if (InputRequestHook && InputRequestHook(reportKeys)) return;
    if (KeyPressed())
        ReadKeystroke(reportKeys);
    else if (MouseInUse())
        ReadMouse(reportKeys);
    ClampPointer();
    if (PointerX != oldX || PointerY != oldY) PlacePointer();
}

void FlushInput() {
    // Buttons are seen while held: wait for their release (a held Enter or Esc too).
    const bool mouseHold = LastKeyKind == KeyKindNone && AnyButtonFlag();
    BeginInputFlush();
    for (;;) {
        while (AnyButtonFlag())
            PollInput(true);
        // A key read while a mouse button is down ends that loop before the button is
        // up (a poll reads the mouse only when no key waits): keep waiting for it.
        if (!mouseHold || LastKeyKind == KeyKindNone || !MouseButtonDown()) break;
        PollInput(true);
    }
    EndInputFlush();
    ClearKeyboardBuffer();
    LastKey = NoKey;
}

void WaitInput() {
    FlushInput();
    do {
        PollInput(true);
    } while (LastKey == NoKey);
}

void ShowPointer() {
    if (PointerShown) return;
    PointerShown = true;
    if (MouseInUse()) {
        MouseMoveTo(PointerX, PointerY);
        MouseShowCursor(1);
    } else {
        DrawSoftPointer();
    }
    MoveTo(PointerX, PointerY);
}

void HidePointer() {
    if (MouseInUse())
        MouseShowCursor(0);
    else if (SoftPointerDrawn)
        EraseSoftPointer();
    PointerShown = false;
}

void PlacePointer() {
    DrawSoftPointer(); // erases at the old place first
    MoveTo(PointerX, PointerY);
    MouseMoveTo(PointerX, PointerY);
}

void DrawSoftPointer() {
    if (MouseInUse() || PointerX < 0 || !PointerShown) return;
    EraseSoftPointer();
    // Cut the area at the right and bottom edges: nothing off the screen is read or
    // written (a pointer placed beyond an edge draws nothing).
    const int lastColumn = std::min<int>(SoftPointerWidth - 1, GetMaxX() - PointerX);
    const int lastRow = std::min<int>(SoftPointerHeight - 1, GetMaxY() - PointerY);
    if (lastColumn < 0 || lastRow < 0 || PointerY < 0) return;
    SoftPointerLastColumn = static_cast<int16_t>(lastColumn);
    SoftPointerLastRow = static_cast<int16_t>(lastRow);
    for (int row = 0; row <= lastRow; row++)
        for (int column = 0; column <= lastColumn; column++)
            SoftPointerUnder[row][column] =
                static_cast<uint8_t>(GetPixel(PointerX + column, PointerY + row));
    SoftPointerDrawn = true;
    SoftPointerX = PointerX;
    SoftPointerY = PointerY;
    for (int row = 0; row <= lastRow; row++) {
        for (int column = 0; column <= lastColumn; column++) {
            const char c = PointerShape[row][column];
            if (c == '.') continue;
            SetColor(c == 'B' ? 0 : 15);
            DrawPoint(PointerX + column, PointerY + row);
        }
    }
    SetColor(DrawColour);
}

void EraseSoftPointer() {
    if (MouseInUse() || !SoftPointerDrawn) return;
    for (int row = 0; row <= SoftPointerLastRow; row++) {
        for (int column = 0; column <= SoftPointerLastColumn; column++) {
            SetColor(SoftPointerUnder[row][column]);
            DrawPoint(SoftPointerX + column, SoftPointerY + row);
        }
    }
    SoftPointerDrawn = false;
    SetColor(DrawColour);
}
