// Screen effects: wipes, the explode, the dissolve, keeping the screen for the next one,
// and the drawing page.
#include <algorithm>

#include "engine/Drawing.h"
#include "engine/Screens.h"
#include "engine/Script.h"
#include "graphics/Kit.h"
#include "host/Bios.h"
#include "ui/Video.h"

// Fills strip i counted from the left edge and its mirror image from the right. With maxX 639 and
// step 4, strip 1 covers columns 4 to 8 and 631 to 635.
static void StripPair(int step, int i) {
    int16_t maxX = GetMaxX(), maxY = GetMaxY();
    FillRect(static_cast<int16_t>(step * i), static_cast<int16_t>(step * i + step), 0, maxY);
    FillRect(static_cast<int16_t>(maxX - step * i - step), static_cast<int16_t>(maxX - step * i), 0,
             maxY);
}

void StartExplode(ExplodeSteps& e, int x1, int y1, int x2, int y2) {
    e.cx = x1 + (x2 - x1) / 2;
    e.cy = y1 + (y2 - y1) / 2;
    e.hx = e.cx - x1;
    e.hy = e.cy - y1;
    e.w = e.hx;
    e.h = e.hy;
    // Both halves shrink together until the smaller is 0, which leaves the centred line. Corners
    // (0, 0) and (100, 40) give hx 50 and hy 20, so w starts at 30 and h at 0.
    while (e.w > 0 && e.h > 0) {
        e.w--;
        e.h--;
    }
    e.s = 0;
}

bool NextExplodeStep(ExplodeSteps& e) {
    // s is 0 only before the first step, so a rectangle that starts at full size, such as one of
    // no height, is still drawn once.
    if (e.s > 0 && e.w == e.hx && e.h == e.hy) return false;
    if (e.s < 5) e.s++;
    // From w 30 and h 0 towards 50 and 20, h becomes 1, 3, 6, 10, 15, 20; w stays 30 ahead, so
    // both arrive together.
    e.w = std::min(e.w + e.s, e.hx);
    e.h = std::min(e.h + e.s, e.hy);
    return true;
}

// A rectangle that grows from a centred line with accelerating steps.
static void Explode(uint16_t delay) {
    // The delay stands before the corners on the line and WipeCommand has already taken it.
    for (int i = 1; i <= 4; i++)
        Coord[i] = NextNumber();
    ExplodeSteps e;
    StartExplode(e, Coord[1], Coord[2], Coord[3], Coord[4]);
    while (NextExplodeStep(e)) {
        FillRect(static_cast<int16_t>(e.cx - e.w), static_cast<int16_t>(e.cx + e.w),
                 static_cast<int16_t>(e.cy - e.h), static_cast<int16_t>(e.cy + e.h));
        Delay(delay);
    }
}

void WipeCommand() {
    uint16_t delay = static_cast<uint16_t>(NextNumber());
    int step = NarrowScreen ? 2 : 4;
    int16_t maxX = GetMaxX(), maxY = GetMaxY();
    switch (ScriptLine.At(2)) {
    case 'w':
        for (int i = 0; i <= maxX / step; i++) {
            FillRect(static_cast<int16_t>(step * i), static_cast<int16_t>(step * i + step), 0,
                     maxY);
            Delay(delay);
        }
        break;
    case 'c':
        // Strips close in from both edges to the centre; the "o" wipe runs the same pairs
        // backwards, opening from the centre.
        for (int i = 0; i <= ScreenCentreX / step; i++) {
            StripPair(step, i);
            Delay(delay);
        }
        break;
    case 'o':
        for (int i = ScreenCentreX / step; i >= 0; i--) {
            StripPair(step, i);
            Delay(delay);
        }
        break;
    case 's':
        for (int row = 0; row <= maxY; row++) {
            FillRect(0, maxX, static_cast<int16_t>(row), static_cast<int16_t>(row));
            Delay(delay);
        }
        break;
    case 'e': Explode(delay); break;
    case 'f': DissolveToColor(2); break;
    // Draws nothing now; it only sets the flag.
    case 'v': KeepScreen = true; break;
    default: break;
    }
}

void PageCommand() {
    // Any second character copies page 0 to page 1 and leaves the active page as it is. The bare
    // letter switches pages: page 1 is erased on entry, page 0 keeps its picture on return.
    if (ScriptLine.Length() >= 2) {
        CopyPage(0, 1);
    } else if (GetActivePage() == 0) {
        SetActivePage(1);
        ErasePage();
    } else {
        SetActivePage(0);
    }
}
