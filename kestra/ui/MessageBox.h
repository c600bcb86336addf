// Message boxes, the three dialogues built on them, the status line and the shared text
// justification. Every pop-up saves the pixels under it and puts them back on closing.
// All text here is drawn in the kit's ROM font.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/Text.h"
#include "ui/SharedState.h"

// Lines 1..20 of the next box (index 0 is unused); MessageLineCount lines are in use.
constexpr int MaxMessageLines = 20;
extern Text<81> MessageLines[MaxMessageLines + 1];
extern int16_t MessageLineCount;

// Text and frame colour, and fill colour, of boxes, the status line and the menu bar.
extern uint8_t BarTextColour;
extern uint8_t BarColour;

// Geometry of the open box.
extern int16_t BoxLeft, BoxTop, BoxRight, BoxBottom;
extern int16_t BoxTextWidth; // pixel width of the longest line
extern int16_t BoxTextX;     // x of the lines
extern int16_t BoxLineY;     // top y of the last line drawn

// Where the pixels under the open box were saved (only one box is open at a time).
extern int16_t BoxSaveWidth; // bytes per row, see PixelsToImageBytes
extern int16_t BoxSaveHeight;
extern int16_t BoxSaveX, BoxSaveY; // lower-left corner

// Justification, pointer position and colour saved by a box or the status line; the two
// share this one record.
struct DrawState {
    int16_t JustifyH;
    int16_t JustifyV;
    int16_t PointerX;
    int16_t PointerY;
    int16_t Colour;
};
extern DrawState SavedDrawState;

// The justification last set through SetJustify: -1, 0 or 1.
extern int16_t JustifyH;
extern int16_t JustifyV;

// Status line: StatusLineOn enables hints; the saved top band while a hint is shown.
extern bool StatusLineOn;
extern bool StatusLineSaved;
extern uint8_t* StatusLineBuffer;
extern int32_t StatusLineBufferSize;

void ClearMessageLines();
// Appends a line (cut to 81 characters); a 21st line is dropped.
void AddMessageLine(std::string_view text);
// MessageLineCount = the highest non-empty line.
void CountMessageLines();
// BoxTextWidth = longest line x character width.
void MeasureMessageLines();

// x = -1 centres horizontally, y = -1 vertically; centred centres each line in the box.
void OpenMessageBox(int16_t x, int16_t y, bool centred);
void CloseMessageBox();
// Waits for any key or a left or right click.
void NoticeBox(int16_t x, int16_t y, bool centred);
// The answer is in SelectPressed (accept) or CancelPressed (abandon).
void ConfirmBox(int16_t x, int16_t y, bool centred);
// The typed text is in ArgText; LastKey is 13 (accepted) or 27 (abandoned).
void InputBox(int16_t x, int16_t y, bool centred);
void AwaitAcceptAbandon();

void ShowStatusLine(std::string_view text);
void ClearStatusLine();
// Frees the saved band without drawing it back.
void DropStatusLine();

// h: -1 left, 0 centre, 1 right; v: -1 bottom, 0 centre, 1 top. For ROM and font text.
void SetJustify(int16_t h, int16_t v);
void SaveDrawState();
void RestoreDrawState();
