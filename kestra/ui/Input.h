// Keyboard and mouse polling with one screen pointer. Every wait for the user is a loop of
// non-blocking PollInput calls; the results are left in the variables below.
#pragma once

#include <cstdint>

// Pointer position in the kit's coordinates (pixels, or character cells in the text modes
// 3 and 7), kept inside 0..GetMaxX and 0..GetMaxY by every poll. Callers may set it and
// then call PlacePointer.
extern int16_t PointerX;
extern int16_t PointerY;

// What the last poll read: a character code, an extended key code (LastKeyKind 2), or 255
// for nothing. With key reporting a left click gives 13 and a right click 27.
extern uint8_t LastKey;
enum : uint8_t { KeyKindNone = 0, KeyKindChar = 1, KeyKindExtended = 2 };
extern uint8_t LastKeyKind;
enum : uint8_t { NoKey = 255 };

// Set by the last poll: select is Enter (with key reporting) or the left button alone,
// cancel is Esc (with key reporting) or the right button alone, middle is the middle
// button alone.
extern bool SelectPressed;
extern bool CancelPressed;
extern bool MiddlePressed;

// MouseInit's answer after the last mode change: buttons when a mouse is usable, -1 or 0
// when not. Above 0 the mouse driver's pointer is used, otherwise the keyboard pointer.
extern int16_t MouseButtons;

// The pointer is currently visible.
extern bool PointerShown;

// The keyboard pointer: where it was drawn and the pixels under it.
constexpr int SoftPointerWidth = 12;
constexpr int SoftPointerHeight = 16;
extern bool SoftPointerDrawn;
extern int16_t SoftPointerX;
extern int16_t SoftPointerY;
extern int16_t SoftPointerLastColumn; // last saved column, 0..11
extern int16_t SoftPointerLastRow;    // last saved row, 0..15
extern uint8_t SoftPointerUnder[SoftPointerHeight][SoftPointerWidth];

// While set, something other than the user answers the requests for input (the export
// takes its picture of a screen at the screen's first request). The hook is called at the
// start of every poll, after the results have been cleared; when it returns true it has
// set the results itself and the poll reads neither keyboard nor mouse.
extern bool (*InputRequestHook)(bool reportKeys);

// One non-blocking poll: at most one keystroke, else the mouse state. Moves the pointer by
// the arrow keys (and the digit keys in graphics modes).
void PollInput(bool reportKeys);
// Waits until no button is held, throws away waiting keystrokes, LastKey = 255.
void FlushInput();
// Flushes, then waits for any key or a left or right click (the middle button alone does
// not end it).
void WaitInput();

void ShowPointer();
void HidePointer();
// Brings the visible pointer to PointerX, PointerY; the kit position follows it.
void PlacePointer();

// The pointer drawn by the program when there is no mouse.
void DrawSoftPointer();
void EraseSoftPointer();
