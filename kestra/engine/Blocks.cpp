// Block commands: copy, move and mirror a rectangle of the screen through the kit's
// image format, move a sprite along a path, stretch a block through a 200 x 200 grid.
#include <cmath>
#include <cstring>

#include "engine/Drawing.h"
#include "engine/Script.h"
#include "graphics/Kit.h"
#include "host/Bios.h"
#include "ui/Input.h"
#include "ui/Memory.h"
#include "ui/SharedState.h"
#include "ui/Video.h"

static bool BlockFits(int w, int h) {
    return BlockFits(w, h, GetMaxX(), GetMaxY());
}

// Copy ("KC"), move ("KV") and mirror in place ("KF").
static void CopyBlock(char sub) {
    ReadCommandNumbers();
    int16_t x1 = Coord[1], y1 = Coord[2], x2 = Coord[3], y2 = Coord[4];
    int16_t w = static_cast<int16_t>(x2 - x1), h = static_cast<int16_t>(y2 - y1);
    if (sub != 'C' && sub != 'V' && sub != 'F') return;
    if (!BlockFits(w, h)) return;
    int32_t size = ImageBufferSize(w, h);
    int16_t wb = PixelsToImageBytes(w);

    ReleaseReadBuffer();
    MoveTo(x1, y2);
    uint8_t* block = TryTakeMemory(size);
    if (!block) {
        ReacquireReadBuffer();
        return;
    }
    GetImage(block, wb, h);
    if (sub == 'F') {
        SetColor(0);
        FillRect(x1, static_cast<int16_t>(x2 - 2), static_cast<int16_t>(y1 + 1), y2);
        MoveTo(x1, y2);
        PutImageMirrored(block, wb, h);
    } else {
        if (sub == 'V') {
            // The old place takes the colour found just inside its top-left corner.
            SetColor(GetPixel(static_cast<int16_t>(x1 + 1), static_cast<int16_t>(y1 + 1)));
            FillRect(x1, x2, y1, y2);
        }
        MoveTo(Coord[5], Coord[6]);
        PutImage(block, wb, h);
    }
    GiveMemory(block);
    SetColor(DrawColour);
    ReacquireReadBuffer();
}

// A sprite moved along the path lines that follow the command, one step per line,
// d milliseconds per step; an empty line ends the path.
static void AnimateBlock() {
    bool flip = VideoMode == 11 || VideoMode == 14 || VideoMode == 16 || VideoMode == 19;
    int16_t x1 = NextNumber(), y1 = NextNumber(), x2 = NextNumber(), y2 = NextNumber();
    uint16_t delay = static_cast<uint16_t>(NextNumber());
    int16_t w = static_cast<int16_t>(x2 - x1), h = static_cast<int16_t>(y2 - y1);
    if (!AnimationRuns(w, h, GetMaxX(), GetMaxY())) return;
    int32_t size = ImageBufferSize(w, h);
    uint8_t* background = TryTakeMemory(size);
    uint8_t* sprite = TryTakeMemory(size);
    if (!background || !sprite) {
        GiveMemory(background);
        GiveMemory(sprite);
        return;
    }
    int16_t wb = PixelsToImageBytes(w);
    MoveTo(x1, y2);
    GetImage(sprite, wb, h);
    SetColor(GetPixel(static_cast<int16_t>(x1 + 1), static_cast<int16_t>(y1 + 1)));
    FillRect(x1, x2, y1, y2);
    MoveTo(x1, y2);
    GetImage(background, wb, h);
    PointerX = x1;
    PointerY = y1;
    PlacePointer();
    if (flip) {
        CopyPage(0, 1);
        SetActivePage(1);
    }
    Coord[1] = x1;
    Coord[2] = y1;
    for (;;) {
        ReadScriptLine();
        if (ScriptLine.Empty()) break;
        MoveTo(Coord[1], static_cast<int16_t>(Coord[2] + h));
        PutImage(background, wb, h);
        ParsePos = 1;
        Coord[1] = NextNumber();
        Coord[2] = NextNumber();
        MoveTo(Coord[1], static_cast<int16_t>(Coord[2] + h));
        GetImage(background, wb, h);
        PutImage(sprite, wb, h);
        if (flip) CopyPage(1, 0);
        Delay(delay);
    }
    if (flip) SetActivePage(0);
    GiveMemory(background);
    GiveMemory(sprite);
    SetColor(DrawColour);
}

constexpr int Grid = StretchGridSize;

static int GridIndex(double x) {
    // Halves round away from zero; the index stays inside the grid.
    long k = std::lround(x);
    return static_cast<int>(k < 0 ? 0 : k > Grid - 1 ? Grid - 1 : k);
}

// Stretches the source block onto the destination block. Spans (x2 - x1, y2 - y1) must
// fit the grid and the destination's may not be 0: otherwise the screen stays as it is.
static void StretchBlock() {
    ReleaseReadBuffer();
    uint8_t* m = TryTakeMemory(Grid * Grid);
    if (!m) {
        ReacquireReadBuffer();
        return;
    }
    std::memset(m, 0, Grid * Grid);
    ReadCommandNumbers();
    int sx1 = Coord[1], sy1 = Coord[2], sx2 = Coord[3], sy2 = Coord[4];
    int dx1 = Coord[5], dy1 = Coord[6], dx2 = Coord[7], dy2 = Coord[8];
    int sw = sx2 - sx1, sh = sy2 - sy1, dw = dx2 - dx1, dh = dy2 - dy1;
    if (StretchFits(sw, sh, dw, dh)) {
        auto at = [m](int j, int i) -> uint8_t& { return m[Grid * j + i]; };
        for (int i = 0; i <= sh; i++)
            for (int j = 0; j <= sw; j++)
                at(j, i) = static_cast<uint8_t>(
                    GetPixel(static_cast<int16_t>(sx1 + j), static_cast<int16_t>(sy1 + i)));
        uint8_t t[Grid];
        double r = static_cast<double>(sw) / dw;
        for (int i = 0; i <= sh; i++) {
            for (int j = 0; j < Grid; j++)
                t[j] = at(j, i);
            for (int j = 0; j <= dw; j++)
                at(j, i) = t[GridIndex(j * r)];
        }
        r = static_cast<double>(sh) / dh;
        for (int j = 0; j <= dw; j++) {
            for (int i = 0; i < Grid; i++)
                t[i] = at(j, i);
            for (int i = 0; i <= dh; i++)
                at(j, i) = t[GridIndex(i * r)];
        }
        for (int y = dy1; y <= dy2; y++)
            for (int x = dx1; x <= dx2; x++) {
                SetColor(at(x - dx1, y - dy1));
                DrawPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
            }
    }
    SetColor(DrawColour);
    GiveMemory(m);
    ReacquireReadBuffer();
}

void BlockCommand() {
    char sub = ScriptLine.At(2);
    if (sub == 'A')
        AnimateBlock();
    else if (sub == 'Z')
        StretchBlock();
    else
        CopyBlock(sub);
}
