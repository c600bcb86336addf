// Points, lines, rectangles, box outlines, circles, ellipses, flood fill and the dissolve.
// Everything is cut at the page edges: nothing is written outside the active page.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "graphics/Kit.h"
#include "graphics/KitState.h"
#include "graphics/Platform.h"

namespace {

// Division rounded up (b > 0).
int64_t CeilDiv(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The steps k of a Bresenham line whose minor coordinate, minor(k) =
// floor((2 * minorSpan * k + majorSpan) / (2 * majorSpan)) steps from its start, lies in
// lo..hi: an interval, since minor(k) only grows. False when there is none.
bool MinorStepsWithin(int64_t majorSpan, int64_t minorSpan, int64_t lo, int64_t hi, int64_t* first,
                      int64_t* stop) {
    if (lo > hi) return false;
    if (minorSpan == 0) return lo <= 0 && 0 <= hi;
    // minor(k) >= lo  <=>  2 * minorSpan * k >= 2 * majorSpan * lo - majorSpan
    // minor(k) <= hi  <=>  2 * minorSpan * k <  2 * majorSpan * (hi + 1) - majorSpan
    *first = std::max(*first, CeilDiv(2 * majorSpan * lo - majorSpan, 2 * minorSpan));
    *stop = std::min(*stop, CeilDiv(2 * majorSpan * (hi + 1) - majorSpan, 2 * minorSpan) - 1);
    return true;
}

// Bresenham from (x0, y0) to (x1, y1), both ends included. The pixels do not depend on
// the direction: the line is traced from its left (or top) end, while the pattern still
// counts from the start: each pixel is drawn when its bit is set, the high bit first,
// repeating every 16 pixels.
//
// Only the steps that fall on the page are traced: after k steps along the longer axis
// the shorter one has made floor((2 * shorter * k + longer) / (2 * longer)) steps, so the
// tracer can start at the first step on the page with the error term it would have had
// there, and a line far off the page costs nothing.
void Line(int x0, int y0, int x1, int y1, uint16_t pattern) {
    const bool reversed = x0 > x1 || (x0 == x1 && y0 > y1);
    if (reversed) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const uint8_t value = DrawValue();
    const int64_t dx = int64_t(x1) - x0, ady = std::abs(int64_t(y1) - y0);
    const int sy = y0 < y1 ? 1 : -1;
    const int64_t last = std::max(dx, ady);
    const int64_t right = KitWidth - 1, bottom = KitHeight - 1;
    // Rows and columns of the page as steps from the start.
    const int64_t xLo = -int64_t(x0), xHi = right - x0;
    const int64_t yLo = sy > 0 ? -int64_t(y0) : y0 - bottom, yHi = sy > 0 ? bottom - y0 : y0;
    int64_t first = 0, stop = last;
    bool any;
    if (dx >= ady) {
        first = std::max(first, xLo);
        stop = std::min(stop, xHi);
        any = MinorStepsWithin(std::max<int64_t>(dx, 1), ady, yLo, yHi, &first, &stop);
    } else {
        first = std::max(first, yLo);
        stop = std::min(stop, yHi);
        any = MinorStepsWithin(ady, dx, xLo, xHi, &first, &stop);
    }
    if (!any || first > stop) return;
    // The state after `first` steps: every step moves along the longer axis.
    int64_t xSteps, ySteps;
    if (dx >= ady) {
        xSteps = first;
        ySteps = dx == 0 ? 0 : (2 * ady * first + dx) / (2 * dx);
    } else {
        ySteps = first;
        xSteps = (2 * dx * first + ady) / (2 * ady);
    }
    int x = int(x0 + xSteps), y = int(y0 + sy * ySteps);
    int64_t err = dx * (1 + ySteps) - ady * (1 + xSteps);
    for (int64_t i = first; i <= stop; ++i) {
        const uint64_t n = uint64_t(reversed ? last - i : i);
        if (pattern & (0x8000u >> (n & 15))) PlotClipped(x, y, value);
        const int64_t e2 = 2 * err;
        if (e2 >= -ady) {
            err -= ady;
            ++x;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// True when no pixel of the circle or ellipse about (cx, cy) can fall on the page: the
// page lies outside the curve's box, or wholly inside the curve with room to spare. Every
// pixel of the traced curve lies within a pixel of the true one in each direction, and
// moving by 2 pixels changes (x / rx)^2 + (y / ry)^2 by less than the margin below, so a
// page whose corners (and with them every point, both shapes being convex) lie inside
// the shrunk curve gets none of its pixels. This spares tracing a huge curve pixel by
// pixel only to find it off the page.
bool CurveMissesPage(int cx, int cy, int64_t rx, int64_t ry) {
    const int64_t right = KitWidth - 1, bottom = KitHeight - 1;
    if (cx + rx + 1 < 0 || cx - rx - 1 > right || cy + ry + 1 < 0 || cy - ry - 1 > bottom)
        return true;
    if (rx < 8 || ry < 8) return false;
    const double inside = 1 - 2.0 / double(rx) - 2.0 / double(ry);
    for (int64_t x : {int64_t(0), right})
        for (int64_t y : {int64_t(0), bottom}) {
            const double u = double(x - cx) / double(rx), v = double(y - cy) / double(ry);
            if (u * u + v * v >= inside * inside) return false;
        }
    return true;
}

// The first x from the centre at which cx + x or cx - x is a column of the page.
int64_t NearestColumn(int cx) {
    const int64_t right = KitWidth - 1;
    return cx < 0 ? -int64_t(cx) : cx > right ? cx - right : 0;
}

// The midpoint ellipse's first region keeps its decision value at 4 f(x + 1, y - 1/2),
// f(u, v) = ry2 u^2 + rx2 v^2 - rx2 ry2. While each step also satisfies
// ry2 (2x + 1) <= 2 rx2 (y - 1), a step lowering y never lowers it past the curve, so y
// at column x stays the largest y with f(x, y - 1/2) < 0; that bound only tightens as x
// grows and y falls. The largest such y, or -1 when there is none.
int64_t RegionOneRow(int64_t rx2, int64_t ry2, int64_t ry, int64_t x) {
    const __int128 room = __int128(4) * rx2 * ry2 - __int128(4) * ry2 * x * x;
    int64_t lo = -1, hi = ry; // the answer lies in lo..hi
    while (lo < hi) {
        const int64_t mid = (lo + hi + 1) / 2;
        if (__int128(rx2) * (2 * mid - 1) * (2 * mid - 1) < room)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

bool RegionOneRowHolds(int64_t rx2, int64_t ry2, int64_t x, int64_t y) {
    return y >= 1 && __int128(ry2) * (2 * x + 1) <= __int128(2) * rx2 * (y - 1);
}

// The column at which the first region's trace can begin with the state the walk from
// x = 0 would have there: at most `wanted` (the columns before it plot nothing), and no
// further than the row above stays exact for every step skipped.
int64_t RegionOneStart(int64_t rx2, int64_t ry2, int64_t ry, int64_t wanted) {
    int64_t lo = 0, hi = wanted; // lo is always a safe start
    while (lo < hi) {
        const int64_t mid = (lo + hi + 1) / 2;
        if (RegionOneRowHolds(rx2, ry2, mid - 1, RegionOneRow(rx2, ry2, ry, mid - 1)))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void Plot4(int cx, int cy, int x, int y, uint8_t value) {
    PlotClipped(cx + x, cy + y, value);
    PlotClipped(cx - x, cy + y, value);
    PlotClipped(cx + x, cy - y, value);
    PlotClipped(cx - x, cy - y, value);
}

} // namespace

void FillRectWithin(int x0, int x1, int y0, int y1, int minX, int maxX, int minY, int maxY) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (minX < 0) minX = 0;
    if (minY < 0) minY = 0;
    if (maxX > KitWidth - 1) maxX = KitWidth - 1;
    if (maxY > KitHeight - 1) maxY = KitHeight - 1;
    if (x0 < minX) x0 = minX;
    if (x1 > maxX) x1 = maxX;
    if (y0 < minY) y0 = minY;
    if (y1 > maxY) y1 = maxY;
    if (x0 > x1 || y0 > y1) return;
    const uint8_t value = DrawValue();
    for (int y = y0; y <= y1; ++y)
        FillSpan(y, x0, x1, value);
}

void DrawPoint(int16_t x, int16_t y) {
    PlotClipped(x, y, DrawValue());
    NoteDrawn();
}

int16_t GetPixel(int16_t x, int16_t y) {
    return OnPage(x, y) ? KitPixels[size_t(y) * KitWidth + x] : 0;
}

void DrawLine(int16_t x, int16_t y) {
    Line(KitX, KitY, x, y, 0xFFFF);
    MoveTo(x, y);
    NoteDrawn();
}

void DrawDashedLine(int16_t x, int16_t y, uint16_t pattern) {
    Line(KitX, KitY, x, y, pattern);
    MoveTo(x, y);
    NoteDrawn();
}

// Cut at the page, since nothing may be written outside a page's memory.
void FillRect(int16_t minX, int16_t maxX, int16_t minY, int16_t maxY) {
    FillRectWithin(minX, maxX, minY, maxY, 0, KitWidth - 1, 0, KitHeight - 1);
    NoteDrawn();
}

void FillRectClipped(int16_t minX, int16_t maxX, int16_t minY, int16_t maxY) {
    FillRectWithin(minX, maxX, minY, maxY, ClipMinX, ClipMaxX, ClipMinY, ClipMaxY);
    NoteDrawn();
}

void SetBoxBorder(int16_t rows, int16_t columns) {
    BoxRows = rows;
    BoxColumns = columns;
}

// The edges lie inside the rectangle: the top and bottom edges BoxRows rows deep, the
// sides BoxColumns columns wide; a border of 0 leaves those edges out.
void DrawBoxOutline(int16_t minX, int16_t maxX, int16_t minY, int16_t maxY) {
    int x0 = minX, x1 = maxX, y0 = minY, y1 = maxY;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const int right = KitWidth - 1, bottom = KitHeight - 1;
    if (BoxRows > 0) {
        FillRectWithin(x0, x1, y0, std::min(y0 + BoxRows - 1, y1), 0, right, 0, bottom);
        FillRectWithin(x0, x1, std::max(y1 - BoxRows + 1, y0), y1, 0, right, 0, bottom);
    }
    if (BoxColumns > 0) {
        FillRectWithin(x0, std::min(x0 + BoxColumns - 1, x1), y0, y1, 0, right, 0, bottom);
        FillRectWithin(std::max(x1 - BoxColumns + 1, x0), x1, y0, y1, 0, right, 0, bottom);
    }
    NoteDrawn();
}

// Midpoint circle about the position; radius 0 is the centre pixel alone.
void DrawCircle(int16_t radius) {
    const uint8_t value = DrawValue();
    const int cx = KitX, cy = KitY;
    int x = 0, y = std::abs(int(radius)), d = 1 - y;
    if (CurveMissesPage(cx, cy, y, y)) {
        NoteDrawn();
        return;
    }
    while (x <= y) {
        Plot4(cx, cy, x, y, value);
        Plot4(cx, cy, y, x, value);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
    NoteDrawn();
}

// Midpoint ellipse about the position, in two regions (slope above and below 1), with
// the decision values kept four times over so that they stay whole numbers. A radius of
// 0 gives a straight line of the other radius.
void DrawEllipse(int16_t rxIn, int16_t ryIn) {
    const uint8_t value = DrawValue();
    const int cx = KitX, cy = KitY;
    const int64_t rx = std::abs(int(rxIn)), ry = std::abs(int(ryIn));
    if (rx == 0 || ry == 0) {
        Line(int(cx - rx), int(cy - ry), int(cx + rx), int(cy + ry), 0xFFFF);
        NoteDrawn();
        return;
    }
    if (CurveMissesPage(cx, cy, rx, ry)) {
        NoteDrawn();
        return;
    }
    // x only grows: past the farther page edge from the centre no later point can fall on
    // the page, and the trace ends there.
    const int64_t xReach = std::max<int64_t>(cx, int64_t(KitWidth) - 1 - cx);
    const int64_t rx2 = rx * rx, ry2 = ry * ry;
    // Columns nearer the centre than the page plot nothing; the trace starts at the
    // nearest one it can enter exactly.
    const int64_t nearest = NearestColumn(cx);
    if (nearest > xReach) {
        NoteDrawn();
        return;
    }
    int64_t x = RegionOneStart(rx2, ry2, ry, nearest);
    int64_t y = x == 0 ? ry : RegionOneRow(rx2, ry2, ry, x);
    int64_t dx = 2 * ry2 * x, dy = 2 * rx2 * y;
    int64_t p = int64_t(__int128(4) * ry2 * (x + 1) * (x + 1) +
                        __int128(rx2) * (2 * y - 1) * (2 * y - 1) - __int128(4) * rx2 * ry2);
    while (dx < dy) {
        if (x > xReach) break;
        Plot4(cx, cy, int(x), int(y), value);
        ++x;
        dx += 2 * ry2;
        if (p < 0) {
            p += 4 * (dx + ry2);
        } else {
            --y;
            dy -= 2 * rx2;
            p += 4 * (dx - dy + ry2);
        }
    }
    p = ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
    while (y >= 0 && x <= xReach) {
        Plot4(cx, cy, int(x), int(y), value);
        --y;
        dy -= 2 * rx2;
        if (p > 0) {
            p += 4 * (rx2 - dy);
        } else {
            ++x;
            dx += 2 * ry2;
            p += 4 * (dx - dy + rx2);
        }
    }
    NoteDrawn();
}

// Scan-line fill with an explicit stack of seeds: no recursion, so any area of the page
// can be filled.
void FloodFill(int16_t sx, int16_t sy) {
    if (!OnPage(sx, sy)) return;
    const uint8_t value = DrawValue();
    const int w = KitWidth;
    uint8_t* pixels = KitPixels;
    const uint8_t seed = pixels[size_t(sy) * w + sx];
    if (seed == value) return;
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(sx, sy);
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        uint8_t* row = pixels + size_t(y) * w;
        if (row[x] != seed) continue;
        int left = x, right = x;
        while (left > 0 && row[left - 1] == seed)
            --left;
        while (right < w - 1 && row[right + 1] == seed)
            ++right;
        FillSpan(y, left, right, value);
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= KitHeight) continue;
            const uint8_t* next = pixels + size_t(ny) * w;
            for (int i = left; i <= right; ++i) {
                if (next[i] == seed && (i == left || next[i - 1] != seed))
                    stack.emplace_back(i, ny);
            }
        }
    }
    NoteDrawn();
}

// Every pixel of the active page once, in the order of a maximal-length linear feedback
// shift register over the next power of two (indices past the page skipped), in 256 steps
// with the delay after each.
void DissolveToColor(int16_t delay) {
    const uint32_t total = uint32_t(KitWidth) * uint32_t(KitHeight);
    if (total == 0) return;
    // Feedback taps of maximal-length Galois registers, by register width in bits.
    static const uint32_t Taps[21] = {0,      0,      0x3,    0x6,     0xC,     0x14,    0x30,
                                      0x60,   0xB8,   0x110,  0x240,   0x500,   0xE08,   0x1C80,
                                      0x3802, 0x6000, 0xD008, 0x12000, 0x20400, 0x72000, 0x90000};
    int bits = 2;
    while ((1u << bits) <= total && bits < 20)
        ++bits;
    const uint32_t taps = Taps[bits];
    const uint8_t value = DrawValue();
    const uint32_t perStep = (total + 255) / 256;
    uint32_t state = 1, done = 0;
    // The register visits 1 .. 2^bits - 1; index 0 is pixel 0, filled first.
    KitPixels[0] = value;
    ++done;
    while (done < total) {
        for (uint32_t n = 0; n < perStep && done < total;) {
            const uint32_t lsb = state & 1;
            state >>= 1;
            if (lsb) state ^= taps;
            if (state < total) {
                KitPixels[state] = value;
                ++done;
                ++n;
            }
        }
        NoteDrawn();
        Delay(delay > 0 ? uint16_t(delay) : 0);
    }
}
