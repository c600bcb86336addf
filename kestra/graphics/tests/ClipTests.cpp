// Lines, circles and ellipses that lie partly or wholly off the page are cut to the page
// before they are traced. The pixels on the page must be exactly those of the same figure
// drawn on the largest page (1024 x 768), each shape moved towards its middle as far as its
// numbers allow, where the part over the small page is not cut at all, and cropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Kit.h"

namespace {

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
        {"HugeCurvesCentredFarOff",
         19,
         {{Kind::Ellipse, 32767, 200, 32767, 0},
          {Kind::Ellipse, 32767, 200, 32767, 1},
          {Kind::Ellipse, -32768, 100, 32767, 3},
          {Kind::Ellipse, 32767, 100, 32767, 32767},
          {Kind::Ellipse, -20000, 50, 20100, 700},
          {Kind::Circle, 32767, 100, 32767, 0}}},
        {"ScatteredNearThePage", 19, Scattered(600, 1500, 800)},
        {"ScatteredOverTheWholeRange", 18, Scattered(400, 32767, 4000)},
    };
}

void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name << " (" << c.shapes.size() << " shapes in mode " << c.mode << ")";
}

// A number as the kit takes it: 16 bits, as the script hands them on.
int Wrapped(int v) {
    return int16_t(v);
}

// How far a shape can be moved on the large page, on one axis: towards the middle, as far
// as its coordinates stay 16-bit numbers.
int Shift(int room, int largest) {
    return std::max(0, std::min(room / 2, 32767 - largest));
}

// Draws the shapes moved by (dx, dy) on the active page; the pixels of the rectangle at (dx, dy),
// width x height, row by row.
std::vector<uint8_t> Draw(const std::vector<Shape>& shapes, int dx, int dy, int width, int height) {
    SetColor(1);
    for (const Shape& s : shapes) {
        const auto a = int16_t(Wrapped(s.a) + dx), b = int16_t(Wrapped(s.b) + dy);
        MoveTo(a, b);
        switch (s.kind) {
        case Kind::Line: {
            const auto c = int16_t(Wrapped(s.c) + dx), d = int16_t(Wrapped(s.d) + dy);
            DrawDashedLine(c, d, s.pattern);
            EXPECT_EQ(GetCursorX(), c);
            break;
        }
        case Kind::Circle: DrawCircle(int16_t(s.c)); break;
        case Kind::Ellipse: DrawEllipse(int16_t(s.c), int16_t(s.d)); break;
        }
    }
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(uint8_t(GetPixel(int16_t(x + dx), int16_t(y + dy))));
    return pixels;
}

class ClippedShapes : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClippedShapes, GiveThePixelsOfTheFigureOnALargerPage) {
    const ClipCase& c = GetParam();
    SetVideoMode(int16_t(c.mode));
    const int width = GetMaxX() + 1, height = GetMaxY() + 1;
    const std::vector<uint8_t> clipped = Draw(c.shapes, 0, 0, width, height);

    // Each shape on its own, as far towards the middle of the large page as it can go.
    SetVideoMode(27);
    std::vector<uint8_t> whole(clipped.size(), 0);
    for (const Shape& s : c.shapes) {
        const bool line = s.kind == Kind::Line;
        const int dx =
            Shift(GetMaxX() + 1 - width, std::max(Wrapped(s.a), line ? Wrapped(s.c) : 0));
        const int dy =
            Shift(GetMaxY() + 1 - height, std::max(Wrapped(s.b), line ? Wrapped(s.d) : 0));
        ErasePage();
        const std::vector<uint8_t> part = Draw({s}, dx, dy, width, height);
        for (size_t i = 0; i < whole.size(); ++i)
            whole[i] |= part[i];
    }

    int differ = 0, lit = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        lit += whole[i];
        if (clipped[i] != whole[i] && differ++ < 5)
            ADD_FAILURE() << "pixel " << i % size_t(width) << "," << i / size_t(width)
                          << " should be " << int(whole[i]);
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit, 0) << "the case draws nothing on the page";
}

INSTANTIATE_TEST_SUITE_P(Draw, ClippedShapes, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The midpoint ellipse traced in full with each decision value worked out afresh from
// f(u, v) = ry^2 u^2 + rx^2 v^2 - rx^2 ry^2, with no end at the page's edge and nothing
// skipped: the pixels of the page must be those of this trace that fall on it.
std::vector<uint8_t> FullEllipse(int cx, int cy, int64_t rx, int64_t ry, int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height), 0);
    auto f4 = [&](int64_t u2, int64_t v2) { // 4 f(u2 / 2, v2 / 2)
        return __int128(ry * ry) * u2 * u2 + __int128(rx * rx) * v2 * v2 -
               __int128(4) * rx * rx * ry * ry;
    };
    auto plot4 = [&](int64_t x, int64_t y) {
        for (int64_t px : {cx + x, cx - x})
            for (int64_t py : {cy + y, cy - y})
                if (px >= 0 && px < width && py >= 0 && py < height)
                    pixels[size_t(py) * size_t(width) + size_t(px)] = 1;
    };
    int64_t x = 0, y = ry;
    while (ry * ry * x < rx * rx * y) {
        plot4(x, y);
        const bool lower = f4(2 * x + 2, 2 * y - 1) >= 0;
        ++x;
        if (lower) --y;
    }
    while (y >= 0) {
        plot4(x, y);
        const bool inward = f4(2 * x + 1, 2 * y - 2) <= 0;
        --y;
        if (inward) ++x;
    }
    return pixels;
}

// Ellipses whose centre lies far beyond an edge while their far end reaches onto the page.
TEST(HugeEllipses, GiveThePixelsOfTheFullTrace) {
    uint32_t seed = 77;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
    };
    std::vector<std::array<int, 4>> ellipses = {{32767, 200, 32767, 1},
                                                {32767, 100, 32767, 32767},
                                                {-32768, 100, 32767, 3},
                                                {160, -32000, 400, 32200}};
    for (int i = 0; i < 60; ++i) {
        const int rx = next(1, 32767), ry = next(1, i % 2 ? 300 : 32767);
        const int reach = rx - next(-20, 300);
        const int cx = std::clamp(i % 4 < 2 ? 319 + reach : -reach, -32768, 32767);
        ellipses.push_back({cx, next(-400, 600), rx, ry});
    }
    SetVideoMode(19);
    const int width = GetMaxX() + 1, height = GetMaxY() + 1;
    SetColor(1);
    for (const auto& [cx, cy, rx, ry] : ellipses) {
        ErasePage();
        MoveTo(int16_t(cx), int16_t(cy));
        DrawEllipse(int16_t(rx), int16_t(ry));
        const std::vector<uint8_t> full = FullEllipse(cx, cy, rx, ry, width, height);
        int differ = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differ +=
                    GetPixel(int16_t(x), int16_t(y)) != full[size_t(y) * size_t(width) + size_t(x)];
        EXPECT_EQ(differ, 0) << "ellipse " << cx << "," << cy << " " << rx << "x" << ry;
    }
}

} // namespace
