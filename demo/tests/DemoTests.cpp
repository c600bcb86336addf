// The demo from end to end: packed by balex into one program, unpacked by it into a
// fresh folder, and played headless from its screen list through every screen and every
// menu command. Each shot is checked at the pixels that tell its screen apart.
#include "testing/headless_kestra.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr Rgb Black{0, 0, 0}, Blue{0, 0, 170}, Green{0, 170, 0}, Red{170, 0, 0},
    Magenta{170, 0, 170}, Brown{170, 85, 0}, LightCyan{85, 255, 255}, LightGreen{85, 255, 85},
    LightRed{255, 85, 85}, Yellow{255, 255, 85}, White{255, 255, 255};

std::string Slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int Count(const Shot& shot, Rgb colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += shot.At(x, y) == colour;
    return n;
}

// The menu bar along the bottom, with cell `lit` (1-8) highlighted, or no bar over a
// black bottom (0), or not looked at (-1).
void ExpectBar(const Shot& shot, int lit, const std::string& name) {
    if (lit < 0) return;
    const int y = shot.height - 4;
    for (int cell = 1; cell <= 8; ++cell) {
        const Rgb want = cell == lit ? White : Black;
        EXPECT_EQ(shot.At((cell - 1) * 80 + 4, y), want) << name << ": menu cell " << cell;
    }
    if (lit == 0) return;
    // The labels: light pixels in every normal cell, dark ones in the highlighted one.
    for (int cell = 1; cell <= 8; ++cell)
        EXPECT_GT(Count(shot, cell == lit ? Black : White, (cell - 1) * 80 + 8, y - 10,
                        cell * 80 - 8, y + 1),
                  5)
            << name << ": label of menu cell " << cell;
}

struct Pixel {
    int x, y;
    Rgb colour;
};
struct Ink {
    Rgb colour;
    int x1, y1, x2, y2, atLeast; // text or shapes: so many pixels of the colour there
};
struct Expected {
    const char* shot;
    int width, height, bar; // bar: see ExpectBar
    std::vector<Pixel> pixels;
    std::vector<Ink> inks;
};

// What each shot of demo/tests/walk.input must show.
const std::vector<Expected>& Walk() {
    static const std::vector<Expected> walk = {
        {"resumed-04",
         640,
         350,
         4,
         {{5, 5, Black}, {100, 95, LightCyan}, {380, 270, Brown}, {460, 150, Black}},
         {{Yellow, 200, 5, 440, 45, 200}}},
        {"help", 640, 350, 1, {{320, 175, White}}, {{Black, 240, 60, 400, 290, 300}}},
        {"help-closed", 640, 350, 1, {{380, 270, Brown}, {320, 175, Black}}, {}},
        {"back-03", 640, 350, 2, {{410, 100, Yellow}, {20, 305, Green}, {5, 5, Black}}, {}},
        {"back-01",
         640,
         350,
         2,
         {{5, 5, Blue}, {150, 210, Red}, {320, 210, Green}, {490, 210, LightCyan}},
         {{Yellow, 250, 40, 390, 80, 200}}},
        {"02-picture", 640, 350, 3, {{120, 130, White}, {20, 20, Black}}, {}},
        {"05-wipes",
         640,
         350,
         3,
         {{175, 105, Green}, {5, 5, Black}},
         {{White, 250, 150, 390, 200, 100}}},
        {"06-fade", 640, 480, 3, {{5, 5, Yellow}}, {{Black, 200, 220, 440, 260, 100}}},
        {"07-animate", 640, 350, 3, {{560, 180, Yellow}, {45, 160, Blue}, {5, 5, Black}}, {}},
        {"08-choose", 640, 350, 0, {{70, 140, Red}, {250, 140, Green}, {430, 140, Blue}}, {}},
        {"08-green", 640, 350, 3, {{5, 5, Green}}, {{White, 150, 130, 490, 170, 200}}},
        {"08-red", 640, 350, 3, {{5, 5, Red}}, {{White, 150, 130, 490, 170, 200}}},
        {"09-typed", 640, 350, 0, {{5, 5, Black}}, {{LightCyan, 280, 160, 360, 180, 20}}},
        {"09-right", 640, 350, 3, {{5, 5, Black}}, {{LightGreen, 200, 150, 440, 190, 100}}},
        {"09-wrong", 640, 350, 6, {{5, 5, Black}}, {{LightRed, 200, 150, 440, 190, 100}}},
        {"10-reader",
         640,
         350,
         0,
         {{30, 300, Blue}, {2, 2, White}},
         {{White, 24, 68, 615, 326, 300}}},
        {"10-closed",
         640,
         350,
         3,
         {{30, 300, Blue}, {2, 2, Black}},
         {{White, 24, 68, 615, 326, 300}}},
        {"11-secret", 640, 350, 3, {{5, 5, Magenta}}, {{White, 150, 100, 490, 140, 200}}},
        {"12-goto", 640, 350, 3, {{5, 5, Black}}, {{White, 60, 60, 620, 180, 500}}},
        {"13-finale", 640, 350, 3, {{5, 5, Blue}}, {{LightCyan, 80, 130, 560, 210, 300}}},
        {"13-next-on-last", 640, 350, 3, {{5, 5, Blue}}, {{LightCyan, 80, 130, 560, 210, 300}}},
        {"goto-table", 640, 350, 0, {{2, 2, White}}, {{White, 60, 60, 620, 180, 500}}},
        {"goto-04", 640, 350, 6, {{380, 270, Brown}}, {}},
        {"find-hit", 640, 480, -1, {{2, 2, White}, {5, 20, Yellow}}, {}},
        {"find-stopped", 640, 480, 7, {{5, 20, Yellow}}, {}},
        {"auto-07", 640, 350, 0, {{560, 180, Yellow}, {5, 345, Black}}, {}},
        {"auto-08", 640, 350, 0, {{70, 140, Red}, {250, 140, Green}, {430, 140, Blue}}, {}},
        {"auto-stopped", 640, 350, 5, {{70, 140, Red}}, {}},
        {"quit-asked", 640, 350, 5, {{320, 175, White}}, {{Black, 280, 160, 360, 190, 30}}},
        {"quit-declined", 640, 350, 0, {{70, 140, Red}, {260, 140, Green}}, {}},
        {"quit-declined-blue", 640, 350, 8, {{5, 5, Blue}}, {}},
    };
    return walk;
}

class Demo : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        archive = fs::path(dir).parent_path() / (fs::path(dir).filename().string() + "-archive");
        fs::create_directories(archive);
    }
    void TearDown() override {
        fs::remove_all(archive);
        HeadlessTest::TearDown();
    }
    fs::path archive;
};

TEST_F(Demo, PackedUnpackedAndPlayedThroughEveryScreenAndMenuCommand) {
    // balex packs the presentation; the archive unpacks it into the test's folder.
    const std::string pack = "cd '" DEMO_SHOW "' && " BALEX_BIN " '*.*' '" +
                             (archive / "SHOW").string() + "' </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    const std::string unpack = "cd '" + dir + "' && printf 'y\\ny\\n' | '" +
                               (archive / "SHOW.EXE").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(unpack.c_str()), 0);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(DEMO_SHOW)) {
        ++files;
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(Exists(name)) << name;
        EXPECT_EQ(Read(name), Slurp(entry.path())) << name;
    }
    EXPECT_GE(files, 20);

    // A first run quits on screen 4, so that the walk can start with Resume.
    const RunResult first = Kestra("SHOW.CFG", Slurp(DEMO_TESTS "/first.input"));
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(Exists("resume")) << "the run wrote no resume file";
    EXPECT_EQ(Read("resume"), "4\r\n");

    const RunResult walk = Kestra("SHOW.CFG", Slurp(DEMO_TESTS "/walk.input"));
    ASSERT_EQ(walk.status, 0) << walk.err;
    for (const Expected& e : Walk()) {
        SCOPED_TRACE(e.shot);
        const Shot shot = LoadShot(e.shot);
        ASSERT_TRUE(shot.Loaded()) << "no shot " << e.shot;
        ASSERT_EQ(shot.width, e.width);
        ASSERT_EQ(shot.height, e.height);
        for (const Pixel& p : e.pixels)
            EXPECT_EQ(shot.At(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
        for (const Ink& ink : e.inks)
            EXPECT_GE(Count(shot, ink.colour, ink.x1, ink.y1, ink.x2, ink.y2), ink.atLeast)
                << ink.colour << " in " << ink.x1 << "," << ink.y1 << " - " << ink.x2 << ","
                << ink.y2;
        ExpectBar(shot, e.bar, e.shot);
    }
    // Goto's status line shows the digit typed.
    EXPECT_NE(Count(LoadShot("goto-table"), Black, 0, 0, 639, 12),
              Count(LoadShot("goto-typed"), Black, 0, 0, 639, 12));
    // The walk quit on the blue screen's list entry, the hot-spots' screen 8.
    EXPECT_EQ(Read("resume"), "8\r\n");
}

} // namespace
