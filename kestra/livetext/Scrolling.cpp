// Moving the top of the window through the buffer, line by line and page by page. TopPos
// stands either on the LF that ends the line above the window or on the first byte of the
// top line; both forms occur and every move accepts both.
#include <algorithm>

#include "livetext/View.h"

namespace {

// From index i back to the LF at or before it, or to index 0.
int32_t BackToLineFeed(int32_t i) {
    while (i > 0 && !IsLineFeed(i))
        i--;
    return std::max(i, 0);
}

void SlideForwardWhenDeep() {
    if (Viewer.TopPos > SlideForwardAbove) SlideForward();
}

void SlideBackWhenHigh() {
    if (Viewer.TopPos < SlideBackBelow) SlideBack();
}

// At the very top of a buffer that does not start the file (after a last page longer than
// the buffer), the buffer slides back first, so that moving up never stops short of the
// start of the file.
void SlideBackAtTop() {
    if (Viewer.TopPos <= 1 && Viewer.BufferStart > 0) SlideBack();
}

} // namespace

// TopPos ends on the LF after the old top line.
void LineDown() {
    const int32_t end = DataEnd();
    if (IsLineFeed(Viewer.TopPos) && Viewer.TopPos < end) Viewer.TopPos++;
    while (Viewer.TopPos < end && !IsLineFeed(Viewer.TopPos))
        Viewer.TopPos++;
}

// TopPos ends on the LF before the line above the old top line, or at 0. The LF that ends
// that line is passed over by position, so an empty line above is a line like any other.
void LineUp() {
    if (Viewer.TopPos < 1) return;
    Viewer.TopPos = BackToLineFeed(FirstRowPos() - 2);
}

// The line Rows - 1 of the page becomes the top line, so that two lines stay in view (one
// after a previous page down, which leaves TopPos on a first byte).
void PageDown() {
    if (Viewer.Rows < 2) return;
    const int32_t end = DataEnd();
    for (int row = 1; row < Viewer.Rows; row++) {
        while (Viewer.TopPos < end && !IsLineFeed(Viewer.TopPos))
            Viewer.TopPos++;
        if (Viewer.TopPos < end) Viewer.TopPos++;
    }
    // Landed on an LF (an empty line of an LF-only file, or the end of the data): the LF
    // before it makes that line the top line.
    if (IsLineFeed(Viewer.TopPos) && Viewer.TopPos > 0) Viewer.TopPos--;
}

void PageUp() {
    for (int row = 1; row < Viewer.Rows; row++)
        LineUp();
}

void FitLastPage() {
    Viewer.AtEnd = false;
    const int32_t end = DataEnd();
    int32_t p = FirstRowPos();
    for (int row = 0; row < Viewer.Rows && p <= end; row++) {
        while (p < end && !IsLineFeed(p))
            p++;
        p++;
    }
    if (p >= Viewer.LastIndex) Viewer.AtEnd = true;
    if (p <= Viewer.LastIndex) return;

    // The page would run past the data: TopPos goes to the LF before the line Rows lines
    // up from the end. An LF in the last byte ends the last line.
    int32_t i = Viewer.LastIndex;
    if (IsLineFeed(i)) i--;
    for (int row = 1; row <= Viewer.Rows && i >= 0; row++) {
        while (i >= 0 && !IsLineFeed(i))
            i--;
        if (row < Viewer.Rows) i--;
    }
    Viewer.TopPos = std::max(i, 0);
}

void ScrollLineDown() {
    LineDown();
    SlideForwardWhenDeep();
}

void ScrollLineUp() {
    SlideBackAtTop();
    if (Viewer.TopPos <= 1) return;
    LineUp();
    SlideBackWhenHigh();
}

void ScrollPageDown() {
    PageDown();
    SlideForwardWhenDeep();
}

void ScrollPageUp() {
    SlideBackAtTop();
    PageUp();
    SlideBackWhenHigh();
}
