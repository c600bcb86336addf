// Pictures saved by Pillow and ImageMagick: a 16-colour drawing stored with a 256-entry
// colour table, shown with its own palette in the 16-colour modes over a black screen
// with a green box. The picture shows its colours and the screen around it keeps its own.
#include "PictureColours.h"
#include "graphics/Kit.h"
#include "graphics/Screen.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The pictures are written once for the whole program, by the tools themselves; none are
// there when a tool is missing.
const fs::path& PictureFolder() {
    // The first call runs the lambda and later calls reuse its result, so the external tools run
    // at most once however many tests ask for the folder.
    static const fs::path folder = [] {
        const fs::path dir = MakeTempFolder();
        const ChildResult r =
            RunChild({SYSTEM_PYTHON, TOOL_PICTURES_SCRIPT, dir.string(), IMAGEMAGICK_CONVERT});
        std::error_code ignored;
        // A failed run may leave some pictures behind. Emptying the folder makes every test find
        // its file absent and skip, rather than judge a partial set.
        if (r.status != 0)
            for (const fs::directory_entry& e : fs::directory_iterator(dir, ignored))
                fs::remove_all(e.path(), ignored);
        return dir;
    }();
    return folder;
}

// Looks the pixel's index up in the palette now in force, three bytes an entry (index 2 is bytes 6
// to 8), so a wrong index and a wrong palette entry both show up as a wrong colour.
PictureRgb Shown(int x, int y) {
    std::array<uint8_t, 768> rgb;
    ScreenPalette(rgb.data());
    const int c = GetPixel(int16_t(x), int16_t(y));
    return {rgb[3 * c], rgb[3 * c + 1], rgb[3 * c + 2]};
}

std::string Text(PictureRgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Each channel may be off by up to 4, so 166 to 174 passes for 170. A mismatch does not end the
// test, and the remaining points are still checked.
void ExpectColour(int x, int y, PictureRgb want, const char* what) {
    const PictureRgb got = Shown(x, y);
    EXPECT_TRUE(std::abs(got.r - want.r) <= 4 && std::abs(got.g - want.g) <= 4 &&
                std::abs(got.b - want.b) <= 4)
        << what << " at " << x << "," << y << " shows " << Text(got) << ", not " << Text(want);
}

constexpr PictureRgb Black{0, 0, 0}, Blue{0, 0, 170}, Green{0, 170, 0}, Red{170, 0, 0};

struct ToolPicture {
    const char* file;
    bool frame; // a black frame of index 0 around the picture
};

class ToolPictures : public testing::TestWithParam<std::tuple<ToolPicture, int>> {};

TEST_P(ToolPictures, ShowTheirColoursAndLeaveTheScreenAlone) {
    const auto [picture, mode] = GetParam();
    const fs::path path = PictureFolder() / picture.file;
    if (!fs::exists(path)) GTEST_SKIP() << "Pillow or ImageMagick missing (scripts/bootstrap)";
    SetVideoMode(int16_t(mode));
    SetColor(0);
    FillRect(0, GetMaxX(), 0, GetMaxY());
    SetColor(2);
    // The arguments run left, right, top, bottom, so the box covers x 300 to 400 and y 200 to 300,
    // clear of the points checked in the picture.
    FillRect(300, 400, 200, 300);
    MoveTo(100, 50);
    const std::string name = path.string();
    const int16_t result = name.ends_with(".gif") ? ShowGifFile(name.c_str(), PictureAtPosition)
                                                  : ShowPcxFile(name.c_str(), PictureAtPosition);
    ASSERT_EQ(result, 0);
    // Read after the picture is shown, because loading its palette could recolour pixels that were
    // already on the screen.
    ExpectColour(10, 10, Black, "the background");
    ExpectColour(GetMaxX(), GetMaxY(), Black, "the background");
    ExpectColour(350, 250, Green, "the box");
    ExpectColour(110, 60, Blue, "the picture's left half");
    ExpectColour(150, 75, Red, "the picture's right half");
    // These neighbouring pixels pin the edge between the halves: blue ends 31 pixels right of the
    // position's x of 100, and red starts at 32.
    ExpectColour(131, 66, Blue, "the picture's left half");
    ExpectColour(132, 66, Red, "the picture's right half");
    if (picture.frame) ExpectColour(100, 50, Black, "the picture's frame");
}

// Six files in two modes make twelve tests.
INSTANTIATE_TEST_SUITE_P(Tools, ToolPictures,
                         testing::Combine(testing::Values(ToolPicture{"pillow.gif", false},
                                                          ToolPicture{"pillow.pcx", false},
                                                          ToolPicture{"magick.gif", false},
                                                          ToolPicture{"magick.pcx", false},
                                                          ToolPicture{"moved.gif", true},
                                                          ToolPicture{"moved-nozero.gif", false}),
                                          testing::Values(16, 18)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // moved-nozero.gif in mode 18 becomes moved_nozero_gif_mode18.
                             // Keeping the extension tells pillow.gif from pillow.pcx, as names
                             // must be unique.
                             std::string name = std::get<0>(info.param).file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_mode" + std::to_string(std::get<1>(info.param));
                         });

} // namespace
