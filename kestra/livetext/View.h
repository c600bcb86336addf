// The state of the one Live Text viewer and its inner operations. The state lives for one
// call of RunLiveText; the buffer is taken when the file is opened and given back before
// RunLiveText returns, so memory stays the same whatever the size of the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/Text.h"

// The window of the file held in memory, and the steps it slides by.
constexpr int32_t LiveTextBufferSize = 9000;
constexpr int32_t SlideStep = 3000;
// The top of the window may pass these indexes before the buffer slides.
constexpr int32_t SlideForwardAbove = 6000;
constexpr int32_t SlideBackBelow = 2000;
// LastIndex while the file goes on beyond the buffer.
constexpr uint16_t LastIndexOpen = 20000;
// Characters of a line that can be shown, and of those the ones a highlight looks at.
constexpr int RowCharacters = 100;
constexpr int HighlightCharacters = 80;

constexpr uint8_t LineFeed = 10;
constexpr uint8_t ScrambleMark1 = 0xD1;
constexpr uint8_t ScrambleMark2 = 0xD3;

struct LiveTextView {
    int16_t WinLeft, WinTop, WinRight, WinBottom; // the text window in screen pixels
    Text<255> FileName;
    Text<255> Phrase; // searched for at the start; empty: none
    uint8_t Speed;    // AutoScroll speed 1..9; 0 (or above 9) none
    bool ShowHints;   // status-line hints are shown
    int File;         // the open text file, -1 when closed
    int32_t FileSize; // taken when the file is opened
    uint8_t* Buffer;  // LiveTextBufferSize bytes of the file from BufferStart
    int32_t BufferStart;
    uint16_t LastIndex; // last valid byte when the buffer reaches the end of the file
    uint16_t ReadCount; // bytes delivered by the last read
    bool MoreAfter;     // the file goes on beyond the buffer
    int32_t TopPos;     // the LF above the window's top line, or that line's first byte
    bool AtEnd;         // the last page drawn reaches the end of the data
    int16_t Rows;       // text rows in the window
    uint8_t BackColour; // the window's fill colour, as the script drew it
    bool Scrambled;     // the file starts with the marker bytes 0xD1 0xD3
    bool Closed;        // the file is closed; the viewer is finished
};

extern LiveTextView Viewer;

// ---- The file and its sliding buffer (TextBuffer.cpp) ------------------------------
// Opens the file and takes the buffer: FileSize, Scrambled, Closed = false. False when the
// name is empty or the file cannot be opened.
bool OpenLiveTextFile(std::string_view fileName);
// The last index whose byte is file data the scanning may look at: LastIndex at the end
// of the file; while the file goes on, the index before the buffer's last, which a slide
// forward does not refill.
inline int32_t DataEnd() {
    return Viewer.MoreAfter ? LiveTextBufferSize - 2 : Viewer.LastIndex;
}
// The byte at index i is an LF (false outside the data).
inline bool IsLineFeed(int32_t i) {
    return i >= 0 && i <= DataEnd() && Viewer.Buffer[i] == LineFeed;
}
// The byte at index i as text: unscrambled for a scrambled file.
uint8_t PlainByte(int32_t i);
// The byte at index i is one of the scrambled file's two marker bytes.
inline bool IsMarkerByte(int32_t i) {
    return Viewer.Scrambled && Viewer.BufferStart + i <= 1;
}
void LoadTextStart();
void LoadTextEnd();
void SlideForward();
void SlideBack();
// The file closed, the buffer given back, the hints cleared; the window keeps its page.
void CloseLiveText();
// Closes the viewer when still open and gives the buffer back.
void ReleaseLiveText();

// ---- Moving the window's top (Scrolling.cpp) ---------------------------------------
void LineDown();
void LineUp();
void PageDown();
void PageUp();
// Makes a page that would run past the end of the data the last full page; sets AtEnd.
void FitLastPage();
// The commands that move the window, each with the slide of the buffer it may bring about.
void ScrollLineDown();
void ScrollLineUp();
void ScrollPageDown();
void ScrollPageUp();

// ---- Drawing (Drawing.cpp) ---------------------------------------------------------
// Index of the first byte of the top row.
int32_t FirstRowPos();
// The text of the row whose line starts at q (control characters and the marker left
// out, at most 100 characters); q moves on to the next line.
Text<RowCharacters> TakeRowText(int32_t& q);
// The row's text shortened until it fits the window's width.
void CutToWindow(Text<RowCharacters>& text);
// Draws the page from TopPos; rows that contain phrase (upper case) are highlighted, and
// with a phrase TopPos is left just after the page.
void DrawLiveText(std::string_view phrase);

// ---- AutoScroll (AutoScroll.cpp) ---------------------------------------------------
uint16_t AutoScrollDelay();
void AutoScroll();

// ---- Hints and help (Viewer.cpp) ---------------------------------------------------
void ShowLiveTextHints();
void ShowLiveTextHelp();

// ---- Search and paper copy (Search.cpp, Printing.cpp) ------------------------------
// The phrase typed at the prompt; empty when the prompt was cancelled or nothing typed.
Text<80> AskSearchPhrase();
void SearchLiveText(std::string_view phrase);
void PrintLiveText();
// The message for a PrinterStatus that is not ready (2 out of paper, 3 not ready).
std::string_view PrinterProblemText(int16_t status);
