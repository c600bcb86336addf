// Small procedures of the navigation on their own: the bar's geometry, the index's
// percentage and the entries it leaves out.
#include <gtest/gtest.h>

#include "navigation/Index.h"
#include "navigation/RunLoop.h"

namespace {

// The inputs are the largest coordinates, so a 320-pixel mode passes 319, and the height of a text
// line; the second row is what must come out.
struct GeometryCase {
    const char* name;
    int16_t maxX, maxY, lineHeight;
    int16_t cellWidth, barTop, labelY;
};

class MenuGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(MenuGeometryTest, Cells) {
    const GeometryCase& c = GetParam();
    MenuGeometry g = MenuGeometryFor(c.maxX, c.maxY, c.lineHeight);
    EXPECT_EQ(g.CellWidth, c.cellWidth);
    EXPECT_EQ(g.BarTop, c.barTop);
    EXPECT_EQ(g.LabelY, c.labelY);
    EXPECT_EQ(g.MaxX, c.maxX);
    EXPECT_EQ(g.MaxY, c.maxY);
}

// A cell is an eighth of the width: (319 + 1) / 8 = 40. With line heights 15 and 18 the bar begins
// that many rows above maxY, with 10 it begins 12 above. The label lies midway between barTop and
// maxY, a half rounded up: (334 + 349) / 2 = 341.5 gives 342.
const GeometryCase GeometryCases[] = {
    {"mode_13_320_x_200", 319, 199, 10, 40, 187, 193},
    {"mode_16_640_x_350", 639, 349, 15, 80, 334, 342},
    {"mode_18_640_x_480", 639, 479, 18, 80, 461, 470},
    {"mode_6_640_x_200", 639, 199, 10, 80, 187, 193},
    {"mode_11_720_x_348", 719, 347, 10, 90, 335, 341},
    {"mode_27_1024_x_768", 1023, 767, 18, 128, 749, 758},
    {"mode_8_160_x_200", 159, 199, 10, 20, 187, 193},
};
INSTANTIATE_TEST_SUITE_P(Modes, MenuGeometryTest, ::testing::ValuesIn(GeometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MenuLabelTest, ResumeIsShortOnNarrowScreens) {
    EXPECT_EQ(MenuLabel(ResumeChoice, true), "Res");
    EXPECT_EQ(MenuLabel(ResumeChoice, false), "Resume");
    EXPECT_EQ(MenuLabel(HelpChoice, true), "Help");
    EXPECT_EQ(MenuLabel(QuitChoice, false), "Quit");
}

struct PercentCase {
    int index, count, percent;
};

class SearchPercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(SearchPercentTest, Rounded) {
    EXPECT_EQ(SearchPercent(GetParam().index, GetParam().count), GetParam().percent);
}

// Halves go up: 1 of 8 is 12.5 and gives 13, 1 of 200 is 0.5 and gives 1, while 1 of 201 falls
// just short and gives 0.
const PercentCase PercentCases[] = {
    {1, 12, 8},  {2, 12, 17}, {3, 12, 25},   {12, 12, 100},  {1, 8, 13},  {1, 3, 33},  {2, 3, 67},
    {1, 1, 100}, {1, 132, 1}, {66, 132, 50}, {131, 132, 99}, {1, 200, 1}, {1, 201, 0},
};
INSTANTIATE_TEST_SUITE_P(Entries, SearchPercentTest, ::testing::ValuesIn(PercentCases),
                         [](const auto& info) {
                             // gtest needs a distinct name for each case, so a repeated pair would
                             // clash.
                             return std::to_string(info.param.index) + "_of_" +
                                    std::to_string(info.param.count);
                         });

TEST(SkippedByIndexTest, ProgramsAndPcxPictures) {
    for (const char* name : {"DEMO.EXE", "demo.exe", "Run.Bat", "X.COM", "TITLE.PCX", "a.pcx"})
        EXPECT_TRUE(SkippedByIndex(name)) << name;
    // The extension must end the name and follow something: ".EXE" alone and a name with an
    // argument after it are not skipped.
    for (const char* name :
         {"PICTURE.GIF", "INTRO", "INTRO.SCR", ".EXE", "DEMO.EXE /X", "EXE", "MENU.EXE2"})
        EXPECT_FALSE(SkippedByIndex(name)) << name;
}

} // namespace
