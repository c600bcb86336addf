// Drawing commands: colour and thickness, lines, arcs, circles, ellipses, boxes, points,
// fills and the palette.
#include "engine/Drawing.h"

#include <cmath>
#include <cstdlib>

#include "engine/Script.h"
#include "graphics/Kit.h"
#include "host/Bios.h"
#include "ui/SharedState.h"
#include "ui/Video.h"

uint8_t LineWidth = 1;

// Only the low 8 bits are kept, so 256 becomes 0. With thickness 0 the loops of arcs, circles and
// ellipses draw nothing, while LineCommand still draws its single line.
void LineWidthCommand() {
    LineWidth = static_cast<uint8_t>(NextNumber());
}

static bool TwoColourMode() {
    return VideoMode == 6 || VideoMode == 11 || VideoMode == 12 || VideoMode == 15 ||
           VideoMode == 17;
}

// The number stays in DrawColour because the block commands change the kit's colour for their own
// fills and set it back from there.
void ColourCommand() {
    DrawColour = NextNumber();
    // Two-colour modes know only 0 and 15: 7 becomes 0, 8 becomes 15.
    if (TwoColourMode()) DrawColour = DrawColour < 8 ? 0 : 15;
    SetColor(DrawColour);
}

static void DrawOneLine(int x1, int y1, int x2, int y2, uint16_t pattern) {
    MoveTo(static_cast<int16_t>(x1), static_cast<int16_t>(y1));
    if (pattern == 0)
        DrawLine(static_cast<int16_t>(x2), static_cast<int16_t>(y2));
    else
        DrawDashedLine(static_cast<int16_t>(x2), static_cast<int16_t>(y2), pattern);
}

// Thick lines are drawn as parallel copies: shifted sideways when steeper than 45
// degrees, else shifted up and down.
void LineCommand(bool dashed) {
    ReadCommandNumbers();
    // A solid line ignores a fifth number on its line: pattern 0 makes DrawOneLine take the solid
    // call. A dashed line whose pattern is 0 comes out solid too.
    if (!dashed) Coord[5] = 0;
    int x1 = Coord[1], y1 = Coord[2], x2 = Coord[3], y2 = Coord[4];
    uint16_t pattern = static_cast<uint16_t>(Coord[5]);
    DrawOneLine(x1, y1, x2, y2, pattern);
    if (LineWidth < 2) return;
    bool steep = std::abs(y1 - y2) > std::abs(x1 - x2);
    // Copies come in pairs around the first line, so thickness 2 and 3 both give three lines, and
    // 4 and 5 give five.
    for (int i = 1; i <= LineWidth / 2; i++) {
        if (steep) {
            DrawOneLine(x1 - i, y1, x2 - i, y2, pattern);
            DrawOneLine(x1 + i, y1, x2 + i, y2, pattern);
        } else {
            DrawOneLine(x1, y1 - i, x2, y2 - i, pattern);
            DrawOneLine(x1, y1 + i, x2, y2 + i, pattern);
        }
    }
}

// The point keeps the low 16 bits of the whole number (a point past the 16-bit range, as
// with a radius near 32767, wraps instead of being undefined).
static void ArcPoint(int cx, int cy, int rx, int ry, int a, int16_t* x, int16_t* y) {
    // Angles are in degrees and screen rows grow downwards, hence the subtracted sine. Centre
    // (100, 100), both radii 50 and angle 0 give 150.5 and 99.5, cut to (150, 99).
    double r = a * M_PI / 180.0;
    *x = static_cast<int16_t>(static_cast<int32_t>(std::trunc(cx + std::cos(r) * rx + 0.5)));
    *y = static_cast<int16_t>(static_cast<int32_t>(std::trunc(cy - (std::sin(r) * ry + 0.5))));
}

// Counter-clockwise from start in steps of 4 degrees, one ring per unit of thickness.
void ArcCommand() {
    int cx = NextNumber(), cy = NextNumber(), rx = NextNumber(), ry = NextNumber();
    int start = NextNumber(), end = NextNumber();
    // An arc that passes 0 degrees is unrolled: 300 to 60 runs as 300 to 420. Equal angles stay as
    // they are and draw no chord.
    if (end < start) end += 360;
    for (int i = 0; i < LineWidth; i++) {
        int16_t x, y;
        ArcPoint(cx, cy, rx + i, ry + i, start, &x, &y);
        MoveTo(x, y);
        // The last chord ends at the last whole step: from 0 to 90 that is 88.
        for (int a = start + 4; a <= end; a += 4) {
            ArcPoint(cx, cy, rx + i, ry + i, a, &x, &y);
            DrawLine(x, y);
        }
    }
}

void CircleCommand() {
    int16_t x = NextNumber(), y = NextNumber();
    // DrawCircle takes only a radius, so the centre must be made the current position first.
    // Thickness grows outwards: radius 10 with thickness 3 draws 10, 11 and 12.
    MoveTo(x, y);
    Coord[1] = NextNumber();
    for (int i = 1; i <= LineWidth; i++)
        DrawCircle(static_cast<int16_t>(Coord[1] + i - 1));
}

void EllipseCommand() {
    int16_t x = NextNumber(), y = NextNumber();
    MoveTo(x, y);
    Coord[1] = NextNumber();
    Coord[2] = NextNumber();
    for (int i = 1; i <= LineWidth; i++)
        DrawEllipse(static_cast<int16_t>(Coord[1] + i - 1), static_cast<int16_t>(Coord[2] + i - 1));
}

void FillCommand() {
    int16_t x = NextNumber(), y = NextNumber();
    FloodFill(x, y);
}

void PointCommand() {
    int16_t x = NextNumber(), y = NextNumber();
    DrawPoint(x, y);
}

void RectangleCommand() {
    ReadCommandNumbers();
    // FillRect and DrawBoxOutline take both columns before both rows, hence the order 1, 3, 2, 4
    // of the corner numbers.
    SetBoxBorder(LineWidth, LineWidth);
    if (ScriptLine.At(2) == 'F')
        FillRect(Coord[1], Coord[3], Coord[2], Coord[4]);
    else
        DrawBoxOutline(Coord[1], Coord[3], Coord[2], Coord[4]);
}

// From mode 18 on the line holds a register and three colour parts; in modes 14 and 16, a register
// and one value. Other modes leave the palette alone.
void PaletteCommand() {
    if (VideoMode >= 18) {
        int16_t n = NextNumber(), r = NextNumber(), g = NextNumber(), b = NextNumber();
        SetDacRgb(n, r, g, b);
    } else if (VideoMode == 14 || VideoMode == 16) {
        int16_t n = NextNumber(), value = NextNumber();
        SetPaletteRegister(n, value);
    }
}

void RestorePaletteCommand() {
    RestorePalette();
}

static bool FadelessMode() {
    switch (VideoMode) {
    case 4:
    case 6:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17: return true;
    default: return false;
    }
}

// Fades every colour register to black in 64 steps, erases the page and puts the
// palette back.
void FadeCommand() {
    uint16_t delay = static_cast<uint16_t>(NextNumber());
    if (FadelessMode()) return;
    int16_t n = VideoMode == 18 ? 16 : 256;
    // Three bytes per register, 256 at most. One copy is dimmed, the other stays untouched for the
    // return.
    uint8_t saved[768], working[768];
    GetDacs(0, n, saved);
    GetDacs(0, n, working);
    for (int step = 0; step < 64; step++) {
        // Each part loses 1 per step and stops at 0, so a part of 10 is black after 10 steps and
        // one of 63 after 63.
        for (int i = 0; i < 3 * n; i++)
            if (working[i] > 0) working[i]--;
        Delay(delay);
        SetDacs(0, n, working);
    }
    // The page is erased while the registers are still dark; restoring them first would flash the
    // old picture.
    ErasePage();
    SetDacs(0, n, saved);
}
