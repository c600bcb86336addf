// Screen effects: wipes, the explode, the dissolve, keeping the screen for the next one,
// and the drawing page.
#include <algorithm>

#include "engine/Drawing.h"
#include "engine/Screens.h"
#include "engine/Script.h"
#include "graphics/Kit.h"
#include "host/Bios.h"
#include "ui/Video.h"

static void StripPair(int step, int i) {
    int16_t maxX = GetMaxX(), maxY = GetMaxY();
    FillRect(static_cast<int16_t>(step * i), static_cast<int16_t>(step * i + step), 0, maxY);
    FillRect(static_cast<int16_t>(maxX - step * i - step), static_cast<int16_t>(maxX - step * i), 0,
             maxY);
}

// A rectangle that grows from a centred line with accelerating steps.
static void Explode(uint16_t delay) {
    for (int i = 1; i <= 4; i++)
        Coord[i] = NextNumber();
    int x1 = Coord[1], y1 = Coord[2], x2 = Coord[3], y2 = Coord[4];
    int cx = x1 + (x2 - x1) / 2, cy = y1 + (y2 - y1) / 2;
    int hx = cx - x1, hy = cy - y1;
    int w = hx, h = hy;
    while (w > 0 && h > 0) {
        w--;
        h--;
    }
    int s = 0;
    do {
        if (s < 5) s++;
        w = std::min(w + s, hx);
        h = std::min(h + s, hy);
        FillRect(static_cast<int16_t>(cx - w), static_cast<int16_t>(cx + w),
                 static_cast<int16_t>(cy - h), static_cast<int16_t>(cy + h));
        Delay(delay);
    } while (!(w == hx && h == hy));
}

void WipeCommand() {
    ParsePos = 3;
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
    case 'v': KeepScreen = true; break;
    default: break;
    }
}

void PageCommand() {
    if (ScriptLine.Length() >= 2) {
        CopyPage(0, 1);
    } else if (GetActivePage() == 0) {
        SetActivePage(1);
        ErasePage();
    } else {
        SetActivePage(0);
    }
}
