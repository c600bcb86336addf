// Lines, circles and ellipses that lie partly or wholly off the page are cut to the page
// before they are traced. The pixels on the page must be exactly those of the plain
// tracers below, which compute every pixel of the shape and keep those on the page (the
// way the kit drew before it cut shapes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Kit.h"

namespace {

// ---- The plain tracers ------------------------------------------------------------------

struct Page {
    int width, height;
    std::vector<uint8_t> pixels;
};

void Plot(Page* page, int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < page->width && y < page->height)
        page->pixels[size_t(y) * page->width + size_t(x)] = 1;
}

void PlainLine(Page* page, int x0, int y0, int x1, int y1, uint16_t pattern) {
    const bool reversed = x0 > x1 || (x0 == x1 && y0 > y1);
    if (reversed) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int dx = x1 - x0;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    const unsigned last = unsigned(std::max(dx, -dy));
    int err = dx + dy;
    for (unsigned i = 0;; ++i) {
        const unsigned n = reversed ? last - i : i;
        if (pattern & (0x8000u >> (n & 15))) Plot(page, x0, y0);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ++x0;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Plot4(Page* page, int cx, int cy, int64_t x, int64_t y) {
    Plot(page, cx + x, cy + y);
    Plot(page, cx - x, cy + y);
    Plot(page, cx + x, cy - y);
    Plot(page, cx - x, cy - y);
}

void PlainCircle(Page* page, int cx, int cy, int radius) {
    int x = 0, y = std::abs(radius), d = 1 - y;
    while (x <= y) {
        Plot4(page, cx, cy, x, y);
        Plot4(page, cx, cy, y, x);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

void PlainEllipse(Page* page, int cx, int cy, int rxIn, int ryIn) {
    const int64_t rx = std::abs(rxIn), ry = std::abs(ryIn);
    if (rx == 0 || ry == 0) {
        PlainLine(page, int(cx - rx), int(cy - ry), int(cx + rx), int(cy + ry), 0xFFFF);
        return;
    }
    const int64_t rx2 = rx * rx, ry2 = ry * ry;
    int64_t x = 0, y = ry;
    int64_t dx = 0, dy = 2 * rx2 * y;
    int64_t p = 4 * ry2 - 4 * rx2 * ry + rx2;
    while (dx < dy) {
        Plot4(page, cx, cy, x, y);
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
    while (y >= 0) {
        Plot4(page, cx, cy, x, y);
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
}

// ---- Shapes as the screen commands make them --------------------------------------------

enum class Kind { Line, Circle, Ellipse };

struct Shape {
    Kind kind;
    int a, b, c, d;            // line: x0 y0 x1 y1; circle: cx cy r; ellipse: cx cy rx ry
    uint16_t pattern = 0xFFFF; // lines
};

// A line of the given thickness: parallel copies shifted sideways when it is steeper than
// 45 degrees, else up and down.
std::vector<Shape> ThickLine(int x0, int y0, int x1, int y1, int width, uint16_t pattern) {
    std::vector<Shape> shapes = {{Kind::Line, x0, y0, x1, y1, pattern}};
    const bool steep = std::abs(y0 - y1) > std::abs(x0 - x1);
    for (int i = 1; i <= width / 2; ++i) {
        const int sx = steep ? i : 0, sy = steep ? 0 : i;
        shapes.push_back({Kind::Line, x0 - sx, y0 - sy, x1 - sx, y1 - sy, pattern});
        shapes.push_back({Kind::Line, x0 + sx, y0 + sy, x1 + sx, y1 + sy, pattern});
    }
    return shapes;
}

// An elliptic arc of the given thickness: lines between the points of every 4 degrees,
// one ring per unit of thickness, the coordinates kept to 16 bits as the script keeps them.
std::vector<Shape> Arc(int cx, int cy, int rx, int ry, int start, int end, int rings) {
    if (end < start) end += 360;
    auto point = [&](int ring, int a) {
        const double r = a * M_PI / 180.0;
        const auto x = int16_t(int32_t(std::trunc(cx + std::cos(r) * (rx + ring) + 0.5)));
        const auto y = int16_t(int32_t(std::trunc(cy - (std::sin(r) * (ry + ring) + 0.5))));
        return std::pair<int, int>(x, y);
    };
    std::vector<Shape> shapes;
    for (int ring = 0; ring < rings; ++ring) {
        auto [x, y] = point(ring, start);
        for (int a = start + 4; a <= end; a += 4) {
            auto [nx, ny] = point(ring, a);
            shapes.push_back({Kind::Line, x, y, nx, ny});
            x = nx;
            y = ny;
        }
    }
    return shapes;
}

std::vector<Shape> ThickCircle(int cx, int cy, int r, int width) {
    std::vector<Shape> shapes;
    for (int i = 1; i <= width; ++i)
        shapes.push_back({Kind::Circle, cx, cy, r + i - 1, 0});
    return shapes;
}

std::vector<Shape> ThickEllipse(int cx, int cy, int rx, int ry, int width) {
    std::vector<Shape> shapes;
    for (int i = 1; i <= width; ++i)
        shapes.push_back({Kind::Ellipse, cx, cy, rx + i - 1, ry + i - 1});
    return shapes;
}

// Shapes from a fixed sequence of numbers: endpoints and centres around and far from the
// page, some up to the ends of the 16-bit range.
std::vector<Shape> Scattered(int count, int spread, int maxRadius) {
    uint32_t seed = 2024u + uint32_t(spread);
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
    };
    std::vector<Shape> shapes;
    for (int i = 0; i < count; ++i) {
        const int cx = next(-spread, spread), cy = next(-spread, spread);
        switch (i % 4) {
        case 0:
            shapes.push_back({Kind::Line, cx, cy, next(-spread, spread), next(-spread, spread)});
            break;
        case 1:
            shapes.push_back({Kind::Line, cx, cy, next(-spread, spread), next(-spread, spread),
                              uint16_t(next(1, 0xFFFF))});
            break;
        case 2: shapes.push_back({Kind::Circle, cx / 8, cy / 8, next(0, maxRadius), 0}); break;
        default:
            shapes.push_back(
                {Kind::Ellipse, cx / 8, cy / 8, next(0, maxRadius), next(0, maxRadius / 4)});
        }
    }
    return shapes;
}

struct ClipCase {
    const char* name;
    int mode;
    std::vector<Shape> shapes;
};

std::vector<Shape> Joined(std::initializer_list<std::vector<Shape>> parts) {
    std::vector<Shape> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The page in mode 19 is 320 x 200: its corners are 188.7 and 187.3 pixels from (160, 100),
// so the circles of radius 185 to 191 about it run just inside and outside them.
std::vector<ClipCase> Cases() {
    std::vector<Shape> nearCorners;
    for (int r = 183; r <= 193; ++r) {
        nearCorners.push_back({Kind::Circle, 160, 100, r, 0});
        nearCorners.push_back({Kind::Ellipse, 160, 100, r * 16 / 10, r * 10 / 16});
        nearCorners.push_back({Kind::Ellipse, 160, 100, r * 3, r * 3 / 5});
    }
    // Curves whose outermost pixel is the page's first or last row or column, and those
    // one pixel further out.
    std::vector<Shape> touching;
    for (int out = 0; out <= 1; ++out) {
        touching.push_back({Kind::Circle, -50 - out, 100, 50, 0});
        touching.push_back({Kind::Circle, 369 + out, 60, 50, 0});
        touching.push_back({Kind::Circle, 160, -30 - out, 30, 0});
        touching.push_back({Kind::Circle, 100, 229 + out, 30, 0});
        touching.push_back({Kind::Ellipse, -80 - out, 100, 80, 20});
        touching.push_back({Kind::Ellipse, 399 + out, 150, 80, 20});
        touching.push_back({Kind::Ellipse, 200, -40 - out, 30, 40});
        touching.push_back({Kind::Ellipse, 50, 239 + out, 30, 40});
    }
    return {
        {"CurvesTouchingTheEdges", 19, touching},
        {"ThickLinesAcrossTheCorners", 19,
         Joined({ThickLine(-500, 150, 400, -250, 255, 0xFFFF),
                 ThickLine(300, -32768, 330, 32767, 40, 0xF0F0),
                 ThickLine(-32768, 199, 32767, 190, 9, 0xFFFF)})},
        {"ThickLinesBeyondTheEdges", 19,
         Joined({ThickLine(-32768, -32768, 32767, -32000, 255, 0xFFFF),
                 ThickLine(320, -100, 320, 500, 5, 0xFFFF),
                 ThickLine(-40, 210, 360, 210, 21, 0xAAAA)})},
        {"ArcsMostlyOffThePage", 19,
         Joined({Arc(0, 0, 30000, 180, 0, 360, 3), Arc(160, 100, 400, 90, 350, 10, 30),
                 Arc(-300, 100, 310, 310, -90, 90, 12), Arc(0, 0, 32767, 32767, -32768, -31000, 2),
                 Arc(319, 199, 32767, 32767, 120, 250, 3)})},
        {"EllipsesAndCirclesPartlyOff", 19,
         Joined({ThickEllipse(160, 100, 200, 50, 6), ThickEllipse(-20, 90, 60, 300, 4),
                 ThickEllipse(0, 100, 32767, 3, 2), ThickEllipse(400, 250, 90, 60, 3),
                 ThickCircle(0, 0, 150, 5), ThickCircle(330, 210, 20, 15),
                 ThickEllipse(160, 100, 0, 5000, 1), ThickEllipse(160, 100, 5000, 0, 1)})},
        {"CurvesRoundThePage", 19,
         Joined({ThickCircle(160, 100, 5000, 3), ThickEllipse(160, 100, 32767, 32767, 2),
                 ThickEllipse(160, 100, 9000, 300, 3), nearCorners})},
        {"ScatteredNearThePage", 19, Scattered(600, 1500, 800)},
        {"ScatteredOverTheWholeRange", 18, Scattered(400, 32767, 4000)},
    };
}

void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name << " (" << c.shapes.size() << " shapes in mode " << c.mode << ")";
}

class ClippedShapes : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClippedShapes, GiveExactlyThePixelsOfThePlainTrace) {
    const ClipCase& c = GetParam();
    SetVideoMode(int16_t(c.mode));
    SetColor(1);
    Page plain{GetMaxX() + 1, GetMaxY() + 1, {}};
    plain.pixels.assign(size_t(plain.width) * plain.height, 0);
    for (const Shape& s : c.shapes) {
        // The kit takes 16-bit numbers, as the script hands them on.
        const int16_t a = int16_t(s.a), b = int16_t(s.b), c1 = int16_t(s.c), d = int16_t(s.d);
        MoveTo(a, b);
        switch (s.kind) {
        case Kind::Line:
            DrawDashedLine(c1, d, s.pattern);
            EXPECT_EQ(GetCursorX(), c1);
            PlainLine(&plain, a, b, c1, d, s.pattern);
            break;
        case Kind::Circle:
            DrawCircle(c1);
            PlainCircle(&plain, a, b, c1);
            break;
        case Kind::Ellipse:
            DrawEllipse(c1, d);
            PlainEllipse(&plain, a, b, c1, d);
            break;
        }
    }
    int differ = 0, lit = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const int want = plain.pixels[size_t(y) * plain.width + x];
            lit += want;
            if (GetPixel(int16_t(x), int16_t(y)) != want && differ++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " should be " << want;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit, 0) << "the case draws nothing on the page";
}

INSTANTIATE_TEST_SUITE_P(Draw, ClippedShapes, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
