// Exact pixels of the drawing primitives on small cases, and clipping at the page edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestPicture.h"
#include "graphics/Kit.h"

namespace {

// Draws with the kit's primitives and compares the page with literal pictures, single pixels or
// pixel counts. Mode, colour, cursor and border belong to the kit rather than to the fixture, so
// each test starts with a mode set, which gives an empty page and default state. A test then
// places the cursor or passes coordinates, draws, and reads the page back through GetPixel,
// Picture or CountPixels. Where several cases share a test, ErasePage between them keeps one
// case's pixels out of the next count.
class Draw : public ::testing::Test {
  protected:
    void SetUp() override {
        SetVideoMode(19); // 320 x 200, 256 colours
        // Must follow the mode set, which puts the colour back to 0, the same value as an empty
        // page.
        SetColor(1);
    }
};

// ---- Points and lines -------------------------------------------------------------------

TEST_F(Draw, PointIsReadBackAndOffPageReadsZero) {
    SetColor(200);
    DrawPoint(5, 7);
    EXPECT_EQ(GetPixel(5, 7), 200);
    EXPECT_EQ(GetPixel(6, 7), 0);
    // These are the first coordinates outside the left, right and bottom edges. With 320 pixels a
    // row, an unchecked (320, 0) would have the same offset as (0, 1).
    DrawPoint(-1, 0);
    DrawPoint(320, 0);
    DrawPoint(0, 200);
    EXPECT_EQ(GetPixel(-1, 0), 0);
    EXPECT_EQ(GetPixel(320, 199), 0);
    EXPECT_EQ(GetPixel(319, 0), 0); // (320, 0) did not wrap to the row's end ...
    EXPECT_EQ(GetPixel(0, 1), 0);   // ... nor to the next row
}

TEST_F(Draw, ColourIsCutToTheBitsOfTheMode) {
    SetVideoMode(6);
    // Mode 6 keeps one bit a pixel, so 15 is stored as 15 & 1 = 1, while GetColor still returns
    // the uncut 15.
    SetColor(15);
    DrawPoint(3, 3);
    EXPECT_EQ(GetPixel(3, 3), 1);
    EXPECT_EQ(GetColor(), 15);
    SetVideoMode(16);
    // Four bits a pixel here: 0x1C & 0x0F = 0x0C. The mode set has cleared the page, so the pixel
    // read below is a new one.
    SetColor(0x1C);
    DrawPoint(3, 3);
    EXPECT_EQ(GetPixel(3, 3), 0x0C);
}

struct LineCase {
    int x0, y0, x1, y1;
    // One string a row, top row first, in the form Picture returns, so the two compare directly.
    std::vector<std::string> picture; // of the box from (0,0), '#' drawn
};

// Lines from the centre (3, 2) of a 7 x 5 box into every octant, and the flat ones.
TEST_F(Draw, LinesInAllOctants) {
    // The steep cases also fix the rounding of ties. From (3, 2) to (4, 4) the middle row falls at
    // x = 3.5 and takes column 4; to (2, 4) it falls at 2.5 and takes column 3. A half goes to the
    // larger x whichever way the line leans.
    const std::vector<LineCase> cases = {
        {3, 2, 6, 3, {".......", ".......", "...##..", ".....##", "......."}},
        {3, 2, 5, 4, {".......", ".......", "...#...", "....#..", ".....#."}},
        {3, 2, 4, 4, {".......", ".......", "...#...", "....#..", "....#.."}},
        {3, 2, 2, 4, {".......", ".......", "...#...", "...#...", "..#...."}},
        {3, 2, 0, 3, {".......", ".......", "..##...", "##.....", "......."}},
        {3, 2, 0, 1, {".......", "##.....", "..##...", ".......", "......."}},
        {3, 2, 2, 0, {"..#....", "...#...", "...#...", ".......", "......."}},
        {3, 2, 4, 0, {"....#..", "....#..", "...#...", ".......", "......."}},
        {3, 2, 6, 1, {".......", ".....##", "...##..", ".......", "......."}},
        {3, 2, 6, 2, {".......", ".......", "...####", ".......", "......."}},
        {3, 2, 3, 0, {"...#...", "...#...", "...#...", ".......", "......."}},
        {3, 2, 3, 2, {".......", ".......", "...#...", ".......", "......."}},
    };
    for (const auto& c : cases) {
        ErasePage();
        MoveTo(int16_t(c.x0), int16_t(c.y0));
        DrawLine(int16_t(c.x1), int16_t(c.y1));
        EXPECT_EQ(Picture(0, 0, 7, 5), c.picture)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        // A line leaves the cursor at its end point, so a following DrawLine would continue from
        // there.
        EXPECT_EQ(GetCursorX(), c.x1);
        EXPECT_EQ(GetCursorY(), c.y1);
        // The same pixels drawn the other way round.
        ErasePage();
        // Holds only if ties are rounded by position and not by drawing direction: a line can then
        // be erased by redrawing it from either end.
        MoveTo(int16_t(c.x1), int16_t(c.y1));
        DrawLine(int16_t(c.x0), int16_t(c.y0));
        EXPECT_EQ(Picture(0, 0, 7, 5), c.picture) << "reversed";
    }
}

TEST_F(Draw, LongLineHasOnePixelPerStepOfItsLongerAxis) {
    MoveTo(10, 190);
    DrawLine(300, 17);
    // The x axis is the longer one: 300 - 10 = 290 steps against 173 in y, and both end points are
    // drawn, giving 291.
    EXPECT_EQ(CountPixels(1), 291);
    EXPECT_EQ(GetPixel(10, 190), 1);
    EXPECT_EQ(GetPixel(300, 17), 1);
}

TEST_F(Draw, EveryLineHasOnePixelPerStepAndItsPatternStartsAtTheStart) {
    // A fixed seed gives the same 200 lines on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        // Takes the higher bits because the low bits of such a generator repeat with short
        // periods. The unsigned arithmetic wraps without undefined behaviour.
        return int((seed >> 16) % unsigned(n));
    };
    for (int k = 0; k < 200; ++k) {
        // Coordinates run from 0 to 59, so the 60 x 60 box counted below holds the whole line.
        // Equal end points are possible and must give one pixel.
        const int x0 = next(60), y0 = next(60), x1 = next(60), y1 = next(60);
        ErasePage();
        MoveTo(int16_t(x0), int16_t(y0));
        DrawLine(int16_t(x1), int16_t(y1));
        ASSERT_EQ(CountPixels(1, 0, 0, 60, 60), std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1);
        // A pattern of one leading bit draws the start pixel, then every 16th.
        ErasePage();
        MoveTo(int16_t(x0), int16_t(y0));
        // The pattern's high bit belongs to step 0. A line of 40 steps draws steps 0, 16 and 32,
        // which is 40 / 16 + 1 = 3 pixels.
        DrawDashedLine(int16_t(x1), int16_t(y1), 0x8000);
        ASSERT_EQ(GetPixel(int16_t(x0), int16_t(y0)), 1)
            << x0 << "," << y0 << " to " << x1 << "," << y1;
        ASSERT_EQ(CountPixels(1, 0, 0, 60, 60),
                  std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 16 + 1);
    }
}

TEST_F(Draw, DashedLinePatternHighBitFirstFromTheStart) {
    // 1100 0101 1010 0011, then again.
    MoveTo(0, 0);
    // Twenty pixels use the 16 bits once and then the first four, 1100, again.
    DrawDashedLine(19, 0, 0xC5A3);
    EXPECT_EQ(Picture(0, 0, 20, 1), (std::vector<std::string>{"##...#.##.#...####.."}));
    // Drawn from the right end, the pattern starts there.
    ErasePage();
    // Unlike a solid line, a dashed one depends on its direction: the expected row is the earlier
    // one mirrored.
    MoveTo(19, 0);
    DrawDashedLine(0, 0, 0xC5A3);
    EXPECT_EQ(Picture(0, 0, 20, 1), (std::vector<std::string>{"..####...#.##.#...##"}));
    EXPECT_EQ(GetCursorX(), 0);
}

// ---- Rectangles and boxes ---------------------------------------------------------------

TEST_F(Draw, FillRectInAnyCornerOrder) {
    // The arguments are two columns, then two rows, both ends included: columns 1 to 3 and rows 1
    // to 2.
    FillRect(1, 3, 1, 2);
    const std::vector<std::string> want = {".....", ".###.", ".###.", "....."};
    EXPECT_EQ(Picture(0, 0, 5, 4), want);
    ErasePage();
    FillRect(3, 1, 2, 1);
    EXPECT_EQ(Picture(0, 0, 5, 4), want);
}

TEST_F(Draw, FillsAreCutAtAllFourEdges) {
    // Leaves columns 0 to 2 of rows 0 and 1, six pixels; the next call leaves six in the opposite
    // corner.
    FillRect(-5, 2, -7, 1);       // top left
    FillRect(317, 400, 198, 500); // bottom right
    // Only column 0 of row 100 is on the page, and the next call leaves only column 319 of row 50.
    // Each adds one pixel to the total below.
    FillRectClipped(-3, 0, 100, 100);
    FillRectClipped(319, 330, 50, 50);
    EXPECT_EQ(Picture(0, 0, 4, 3), (std::vector<std::string>{"###.", "###.", "...."}));
    EXPECT_EQ(Picture(316, 197, 4, 3), (std::vector<std::string>{"....", ".###", ".###"}));
    EXPECT_EQ(CountPixels(1), 6 + 6 + 1 + 1);
    EXPECT_EQ(GetPixel(0, 51), 0); // the right edge did not run into the next row
    EXPECT_EQ(GetPixel(0, 100), 1);
    EXPECT_EQ(GetPixel(319, 50), 1);
}

TEST_F(Draw, ShapesAreCutAtTheEdges) {
    // Both lines start and end off the page, so the cut has to work at either end and still leave
    // a full row and a full column.
    MoveTo(-10, 3);
    DrawLine(400, 3);
    MoveTo(2, -50);
    DrawLine(2, 250);
    // Three quarters of the circle lie beyond the corner, as do three quarters of the ellipse at
    // the opposite one.
    MoveTo(319, 199);
    DrawCircle(4);
    MoveTo(0, 0);
    DrawEllipse(6, 3);
    EXPECT_EQ(CountPixels(1, 0, 3, 320, 1), 320);
    // The ellipse reaches down to row 3 only, so row 4 holds just the vertical line's pixel at
    // column 2.
    EXPECT_EQ(CountPixels(1, 0, 4, 320, 1), 1); // only the vertical line: nothing wrapped
    EXPECT_EQ(CountPixels(1, 2, 0, 1, 200), 200);
    EXPECT_EQ(GetPixel(315, 199), 1); // the circle's left point
    EXPECT_EQ(GetPixel(6, 0), 1);     // the ellipse's right point
    // The parts beyond the left and right edges did not wrap into the rows beside them.
    EXPECT_EQ(CountPixels(1, 300, 0, 20, 3), 0);
    // Stops before column 2, where the vertical line is. The circle's right half would appear here
    // if it wrapped.
    EXPECT_EQ(CountPixels(1, 0, 190, 2, 10), 0);
}

TEST_F(Draw, BoxOutlineWithThickBorders) {
    SetBoxBorder(2, 3); // rows of the top and bottom edges, columns of the sides
    // Ten columns split into 3 + 4 + 3 and seven rows into 2 + 3 + 2, so the border grows inwards
    // from the given corners.
    DrawBoxOutline(1, 10, 1, 7);
    EXPECT_EQ(Picture(0, 0, 12, 9), (std::vector<std::string>{
                                        "............",
                                        ".##########.",
                                        ".##########.",
                                        ".###....###.",
                                        ".###....###.",
                                        ".###....###.",
                                        ".##########.",
                                        ".##########.",
                                        "............",
                                    }));
}

TEST_F(Draw, BoxOutlineDefaultBorderAndBorderWiderThanTheBox) {
    DrawBoxOutline(0, 3, 0, 2);
    EXPECT_EQ(Picture(0, 0, 5, 4), (std::vector<std::string>{"####.", "#..#.", "####.", "....."}));
    ErasePage();
    // Five is more than the box's four columns and three rows; the result is a solid box with
    // nothing outside it.
    SetBoxBorder(5, 5);
    DrawBoxOutline(0, 3, 0, 2);
    EXPECT_EQ(Picture(0, 0, 5, 4), (std::vector<std::string>{"####.", "####.", "####.", "....."}));
    ErasePage();
    SetVideoMode(19); // resets the border to 1 x 1
    SetColor(1);
    DrawBoxOutline(0, 3, 0, 2);
    EXPECT_EQ(Picture(0, 0, 5, 4), (std::vector<std::string>{"####.", "#..#.", "####.", "....."}));
}

// ---- Circles and ellipses -----------------------------------------------------------------

TEST_F(Draw, CirclesOfRadiusZeroOneAndMore) {
    struct Case {
        int radius;
        std::vector<std::string> picture; // 9 x 9 around the centre (4, 4)
    };
    const std::vector<Case> cases = {
        {0,
         {".........", ".........", ".........", ".........", "....#....", ".........", ".........",
          ".........", "........."}},
        {1,
         {".........", ".........", ".........", "....#....", "...#.#...", "....#....", ".........",
          ".........", "........."}},
        {2,
         {".........", ".........", "...###...", "..#...#..", "..#...#..", "..#...#..", "...###...",
          ".........", "........."}},
        {4,
         {"...###...", ".##...##.", ".#.....#.", "#.......#", "#.......#", "#.......#", ".#.....#.",
          ".##...##.", "...###..."}},
    };
    for (const auto& c : cases) {
        ErasePage();
        MoveTo(4, 4);
        DrawCircle(int16_t(c.radius));
        EXPECT_EQ(Picture(0, 0, 9, 9), c.picture) << "radius " << c.radius;
        // The centre stays the current point, so concentric circles need no new MoveTo.
        EXPECT_EQ(GetCursorX(), 4);
    }
}

TEST_F(Draw, EllipsesOfRadiusZeroOneAndMore) {
    struct Case {
        int rx, ry;
        std::vector<std::string> picture; // 11 x 7 around the centre (5, 3)
    };
    // A zero radius flattens the ellipse to a line: 3 x 0 gives 2 * 3 + 1 = 7 pixels across. Equal
    // radii of 1 give the same four pixels as the circle.
    const std::vector<Case> cases = {
        {0,
         0,
         {"...........", "...........", "...........", ".....#.....", "...........", "...........",
          "..........."}},
        {1,
         1,
         {"...........", "...........", ".....#.....", "....#.#....", ".....#.....", "...........",
          "..........."}},
        {2,
         1,
         {"...........", "...........", "....###....", "...#...#...", "....###....", "...........",
          "..........."}},
        {3,
         0,
         {"...........", "...........", "...........", "..#######..", "...........", "...........",
          "..........."}},
        {0,
         2,
         {"...........", ".....#.....", ".....#.....", ".....#.....", ".....#.....", ".....#.....",
          "..........."}},
        {5,
         3,
         {"...#####...", ".##.....##.", "#.........#", "#.........#", "#.........#", ".##.....##.",
          "...#####..."}},
    };
    for (const auto& c : cases) {
        ErasePage();
        MoveTo(5, 3);
        DrawEllipse(int16_t(c.rx), int16_t(c.ry));
        EXPECT_EQ(Picture(0, 0, 11, 7), c.picture) << c.rx << " x " << c.ry;
    }
}

// ---- Flood fill and dissolve ----------------------------------------------------------------

TEST_F(Draw, FloodFillStaysInsideACircle) {
    MoveTo(20, 20);
    DrawCircle(6);
    // Taken before the fill, to know afterwards which pixels were the wall. The box starts at 13,
    // so the centre (20, 20) is at (7, 7) in it.
    const std::vector<std::string> ring = Picture(13, 13, 15, 15);
    SetColor(2);
    FloodFill(20, 20);
    // Inside is colour 2, the ring unchanged, nothing outside touched: the fill does not
    // leak through the ring's diagonal steps (4-connected).
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x) {
            const int dx = x - 7, dy = y - 7;
            const int got = GetPixel(int16_t(13 + x), int16_t(13 + y));
            // Ring pixels are sorted out first. The limits 25 and 49 are the squares of 5 and 7,
            // one less and one more than the radius; pixels between them are not judged, since
            // rounding decides their side.
            if (ring[y][x] == '#') {
                EXPECT_EQ(got, 1);
            } else if (dx * dx + dy * dy < 25) {
                EXPECT_EQ(got, 2) << x << "," << y;
            } else if (dx * dx + dy * dy > 49) {
                EXPECT_EQ(got, 0) << x << "," << y;
            }
        }
    }
    // The three counts add up to the whole page only if no fourth colour was written.
    EXPECT_EQ(CountPixels(2) + CountPixels(1) + CountPixels(0), 320 * 200);
    EXPECT_EQ(CountPixels(0, 0, 0, 320, 12), 320 * 12);
}

TEST_F(Draw, FloodFillOfAWholeLargePageAndOfItsOwnColour) {
    SetVideoMode(27); // 1024 x 768
    SetColor(9);
    // A comb of walls makes a long winding area.
    for (int x = 4; x < 1024; x += 8) {
        MoveTo(int16_t(x), int16_t((x / 8) % 2 ? 1 : 0));
        DrawLine(int16_t(x), int16_t((x / 8) % 2 ? 767 : 766));
    }
    SetColor(3);
    FloodFill(0, 0);
    EXPECT_EQ(CountPixels(0, 0, 0, 1024, 768), 0);
    SetColor(3);
    FloodFill(1, 1); // already that colour: nothing changes
    // A start outside the page must be ignored too. The wall count below then shows that none of
    // the fills changed a wall.
    FloodFill(-1, 5);
    EXPECT_EQ(CountPixels(9, 0, 0, 1024, 768), 128 * 767);
}

TEST_F(Draw, DissolveTurnsEveryPixelToTheColour) {
    SetVideoMode(18);
    SetColor(7);
    // Gives the page two colours to begin with, 7 in a 101 x 101 corner and 0 elsewhere, so the
    // dissolve has to replace both.
    FillRect(0, 100, 0, 100);
    SetColor(5);
    DissolveToColor(0);
    EXPECT_EQ(CountPixels(5, 0, 0, 640, 480), 640 * 480);
}

} // namespace
