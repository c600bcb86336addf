// ShowPcxFile and ShowGifFile on the kit's pages: pixels at the position asked for, the
// picture's colours loaded or the palette kept, the results for missing and foreign
// files, and damaged or oversized pictures cut at the page.
#include "PictureColours.h"
#include "PictureFixtures.h"
#include "TestPicture.h"
#include "graphics/Kit.h"
#include "graphics/Screen.h"
#include "testing/case_name.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Not 0, so that a page left alone can be told from one where pixels of colour 0 were drawn.
const int16_t Background = 5; // what the page holds before a picture

class ShowPicture : public testing::Test {
  protected:
    // Passes the length along with the bytes, so zeros inside a picture don't end it. Returns the
    // full path for the Show calls.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteFile(folder.Path(name),
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return folder.Path(name);
    }

    // Sets the mode and fills the page with Background. The drawing colour is left at Background
    // as well, which lets a test check that showing a picture doesn't change it.
    static void Mode(int16_t mode) {
        SetVideoMode(mode);
        SetColor(Background);
        FillRect(0, GetMaxX(), 0, GetMaxY());
    }

    TempFolder folder;
    // Declared after folder because its initialiser calls it; members are set up in the order of
    // declaration.
    const fs::path dir = folder.Path();
};

std::array<uint8_t, 768> Palette() {
    std::array<uint8_t, 768> rgb;
    ScreenPalette(rgb.data());
    return rgb;
}

// Looks up the pixel's number in the palette now in force. The result is the colour seen on the
// screen, so it doesn't matter to which number a picture's colour was moved.
PictureRgb Shown(int x, int y) {
    const auto rgb = Palette();
    const int c = GetPixel(int16_t(x), int16_t(y));
    return {rgb[3 * c], rgb[3 * c + 1], rgb[3 * c + 2]};
}

bool Near(PictureRgb a, PictureRgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Text(PictureRgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Least squared distance over the three channels. On a tie the lower number stays, which makes the
// answer the same for both sides of a comparison.
int NearestStandard(PictureRgb c) {
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        auto d = [&](int k) {
            const PictureRgb s = StandardColours[k];
            return (s.r - c.r) * (s.r - c.r) + (s.g - c.g) * (s.g - c.g) +
                   (s.b - c.b) * (s.b - c.b);
        };
        if (d(i) < d(best)) best = i;
    }
    return best;
}

// A colour shown for a wanted one: DACs keep 6 bits, EGA registers hold the nearest EGA
// colour, CGA registers the nearest of the 16 colours, mode 12 the nearest grey.
bool LooksRight(PictureRgb got, PictureRgb want, ModeColours kind) {
    // Both colours are brought to what the mode can show before they are compared. The wanted
    // colour often doesn't exist there, so direct equality would fail for a correct picture.
    switch (kind) {
    case ModeColours::Ega16: return NearestEgaColour(got) == NearestEgaColour(want);
    case ModeColours::Cga16:
    case ModeColours::Four: return NearestStandard(got) == NearestStandard(want);
    case ModeColours::Greys:
        // The wanted colour is turned into its brightness: pure green gives 587 * 255 / 1000 =
        // 149. One channel of the shown colour is enough, since the three are equal in a grey.
        return std::abs(got.g - (299 * want.r + 587 * want.g + 114 * want.b) / 1000) <= 42;
    // Dropping the two low bits for a 6-bit DAC changes a channel by at most 3.
    default: return Near(got, want, 3);
    }
}

// Every pixel of a w x h block at (x0, y0) shows the colour the function gives.
void ExpectShows(int x0, int y0, int w, int h, const std::function<PictureRgb(int, int)>& colour,
                 int16_t mode) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Asks for the wanted colour by its place in the block and reads the shown one at its
            // place on the page.
            const PictureRgb want = colour(x, y), got = Shown(x0 + x, y0 + y);
            const bool ok = LooksRight(got, want, ColoursOfMode(mode));
            ASSERT_TRUE(ok) << "mode " << mode << " pixel " << x << "," << y << " shows "
                            << Text(got) << " for " << Text(want);
        }
}

// The pixels just beside the block hold what the far corner of the page holds.
void ExpectUntouchedAround(int x0, int y0, int w, int h) {
    // One point on each side: left of and above the top left corner, right of and below the bottom
    // right one. Points off the page are passed over, so the block may touch an edge.
    for (auto [x, y] :
         {std::pair{x0 - 1, y0}, {x0, y0 - 1}, {x0 + w, y0 + h - 1}, {x0 + w - 1, y0 + h}})
        if (x >= 0 && y >= 0 && x <= GetMaxX() && y <= GetMaxY()) {
            EXPECT_EQ(GetPixel(int16_t(x), int16_t(y)), GetPixel(GetMaxX(), GetMaxY()))
                << x << "," << y;
        }
}

// A file together with what it should show. The offset is that of a GIF image on its screen and is
// 0 for PCX. The pixels index the palette given here, whatever numbers the mode ends up using.
struct PictureCase {
    const char* name;
    bool gif;
    std::vector<uint8_t> file;
    int left, top, width, height; // the image inside the picture
    std::vector<uint8_t> pixels;
    std::vector<PictureRgb> palette; // the colours the pixels stand for
};

// Tests below pick cases by position: 0 is Monochrome, 1 Ega16, 2 Cga, 3 Vga256 and 4 the
// interlaced GIF. Add new ones at the end.
std::vector<PictureCase> Cases() {
    std::vector<PictureCase> cases;
    // The expected colours are passed apart from the layout because monochrome and CGA pictures
    // don't take theirs from the layout's palette.
    auto pcx = [&](const char* name, PcxLayout layout, std::vector<PictureRgb> palette) {
        cases.push_back({name, false, MakePcx(layout), 0, 0, layout.width, layout.height,
                         layout.pixels, palette});
    };
    pcx("Monochrome",
        {.bitsPerPixel = 1, .width = 21, .height = 5, .pixels = PatternPixels(21, 5, 2)},
        {{0, 0, 0}, {255, 255, 255}});
    // The Ega16 case sets 3 bytes per line, just enough for 19 bits, where the default would be
    // rounded up to 4.
    const auto sixteen = DistinctColours(16);
    pcx("Ega16",
        {.bitsPerPixel = 1,
         .planes = 4,
         .width = 19,
         .height = 6,
         .bytesPerLine = 3,
         .pixels = PatternPixels(19, 6, 16),
         .palette = sixteen},
        sixteen);
    // Light blue background, cyan, magenta, white.
    pcx("Cga",
        {.bitsPerPixel = 2,
         .width = 9,
         .height = 4,
         .pixels = PatternPixels(9, 4, 4),
         .cgaBackground = 9,
         .cgaFlags = 0x60},
        {StandardColours[9], StandardColours[11], StandardColours[13], StandardColours[15]});
    // 256 colours of which the picture uses 12 (from 200 on), so that it also fits the
    // 16-colour modes exactly.
    std::vector<PictureRgb> all(256);
    // Multiplying by the odd number 5 gives 64 different EGA colours over any 64 entries in a row.
    // Entry 200 gets 1000 & 63 = 40 and entry 201 gets 45, so the 12 entries in use are all
    // different.
    for (int i = 0; i < 256; ++i)
        all[i] = EgaColourRgb((i * 5) & 63);
    // Pattern values 0 to 11 become 200 to 211. None of these is a colour number of a 16-colour
    // mode, so such a mode has to move them all.
    std::vector<uint8_t> high = PatternPixels(23, 7, 12);
    for (auto& p : high)
        p = uint8_t(p + 200);
    pcx("Vga256", {.width = 23, .height = 7, .pixels = high, .palette = all}, all);

    const auto colours = DistinctColours(8);
    GifLayout interlaced{.width = 12,
                         .height = 11,
                         .interlaced = true,
                         .pixels = PatternPixels(12, 11, 8),
                         .global = colours};
    cases.push_back(
        {"GifInterlaced", true, MakeGif(interlaced), 0, 0, 12, 11, interlaced.pixels, colours});
    auto local = DistinctColours(4);
    // Reversed so that the local table doesn't begin with the same two colours as the global one.
    std::reverse(local.begin(), local.end());
    GifLayout offset{.screenWidth = 30,
                     .screenHeight = 20,
                     .left = 6,
                     .top = 3,
                     .width = 7,
                     .height = 5,
                     .pixels = PatternPixels(7, 5, 4),
                     .global = DistinctColours(2),
                     .local = local};
    cases.push_back(
        {"GifLocalTableAndOffset", true, MakeGif(offset), 6, 3, 7, 5, offset.pixels, local});
    return cases;
}

int16_t Show(const PictureCase& c, const std::string& path, int16_t flags) {
    return c.gif ? ShowGifFile(path.c_str(), flags) : ShowPcxFile(path.c_str(), flags);
}

class ShowEachKind : public ShowPicture, public testing::WithParamInterface<PictureCase> {
  protected:
    // Writes the file with the extension of its kind and returns the path that Show takes.
    std::string WriteCase() {
        const PictureCase& c = GetParam();
        return Write(std::string(c.name) + (c.gif ? ".gif" : ".pcx"), c.file);
    }
};

TEST_P(ShowEachKind, WithItsPaletteAtThePosition) {
    const PictureCase& c = GetParam();
    const std::string path = WriteCase();
    for (int16_t mode : {9, 12, 16, 18, 19, 25, 29}) {
        Mode(mode);
        MoveTo(40, 30);
        ASSERT_EQ(Show(c, path, PictureAtPosition), 0);
        // The cursor gives the place of the GIF's screen, and the image lies at its own offset
        // inside that. The case with offset 6, 3 therefore starts at 46, 33.
        const int x0 = 40 + c.left, y0 = 30 + c.top;
        ExpectShows(
            x0, y0, c.width, c.height,
            [&](int x, int y) { return c.palette[c.pixels[y * c.width + x]]; }, mode);
        ExpectUntouchedAround(x0, y0, c.width, c.height);
        // The cursor and the drawing colour must be as they were before the call.
        EXPECT_EQ(GetCursorX(), 40);
        EXPECT_EQ(GetColor(), Background);
    }
}

TEST_P(ShowEachKind, WithTheKeptPaletteAsColourNumbers) {
    const PictureCase& c = GetParam();
    const std::string path = WriteCase();
    for (int16_t mode : {16, 18, 19}) {
        Mode(mode);
        // Taken after the mode is set, since that is the palette which must survive the call.
        const auto before = Palette();
        MoveTo(100, 50); // not used: the picture goes to the top left
        ASSERT_EQ(Show(c, path, PictureKeepPalette), 0);
        EXPECT_EQ(Palette(), before) << mode;
        // A monochrome picture is drawn in black and white even with the kept palette, so a 1
        // becomes 15 and not colour 1.
        const bool mono = std::string(c.name) == "Monochrome";
        // Elsewhere the numbers go to the page unchanged as long as the mode has them. Vga256 has
        // a palette of 256, so in modes 16 and 18 its pixels are moved to the nearest colours in
        // force and aren't compared here.
        const bool fits = mode == 19 || c.palette.size() <= 16;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int index = c.pixels[y * c.width + x];
                const int colour = GetPixel(int16_t(c.left + x), int16_t(c.top + y));
                if (mono) {
                    ASSERT_EQ(colour, index ? 15 : 0);
                } else if (fits) {
                    ASSERT_EQ(colour, index) << mode << ": " << x << "," << y;
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShowEachKind, testing::ValuesIn(Cases()), NameOfCase());

TEST_F(ShowPicture, CgaPictureInTheCgaMode) {
    const PictureCase cga = Cases()[2];
    const std::string path = Write("cga.pcx", cga.file);
    Mode(4);
    ASSERT_EQ(ShowPcxFile(path.c_str(), 0), 0);
    ExpectShows(
        0, 0, cga.width, cga.height,
        [&](int x, int y) { return cga.palette[cga.pixels[y * cga.width + x]]; }, 4);
    // Besides looking right, the four colours keep their numbers: the first row must hold the
    // picture's own values 0 to 3.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(GetPixel(int16_t(i), 0), cga.pixels[i]);
}

TEST_F(ShowPicture, TwoColourModesShowLightAsWhite) {
    // Kept in a variable because mono and ega below are references into it.
    const std::vector<PictureCase> cases = Cases();
    const PictureCase& mono = cases[0];
    const std::string monoPath = Write("mono.pcx", mono.file);
    const PictureCase& ega = cases[1];
    const std::string egaPath = Write("ega.pcx", ega.file);
    for (int16_t mode : {6, 11, 15, 17}) {
        Mode(mode);
        MoveTo(3, 2);
        ASSERT_EQ(ShowPcxFile(monoPath.c_str(), PictureAtPosition), 0);
        for (int y = 0; y < mono.height; ++y)
            for (int x = 0; x < mono.width; ++x)
                ASSERT_EQ(GetPixel(int16_t(3 + x), int16_t(2 + y)),
                          mono.pixels[y * mono.width + x]);
        ASSERT_EQ(ShowPcxFile(egaPath.c_str(), PictureKeepPalette), 0);
        for (int y = 0; y < ega.height; ++y)
            for (int x = 0; x < ega.width; ++x) {
                const PictureRgb c = ega.palette[ega.pixels[y * ega.width + x]];
                // Light means a brightness of at least 128, here times 1000. Colour 7 of the
                // picture (3, 178, 167) comes to 124421 and must be black; colour 0 (0, 255, 0)
                // comes to 149685 and must be white. This holds although the call keeps the
                // palette.
                const bool light = 299 * c.r + 587 * c.g + 114 * c.b >= 128000;
                ASSERT_EQ(GetPixel(int16_t(x), int16_t(y)), light ? 1 : 0) << x << "," << y;
            }
    }
}

// Result 1 is for a name that can't be read as a file, including a directory and an empty name.
// Result 2 is for a file that is there but isn't a picture of the kind asked for, such as a GIF
// given to ShowPcxFile or an empty file.
TEST_F(ShowPicture, MissingAndForeignFiles) {
    const std::string pcx = Write("pic.pcx", Cases()[1].file);
    const std::string gif = Write("pic.gif", Cases()[4].file);
    const std::string text = Write("notes.txt", {'h', 'e', 'l', 'l', 'o', '\r', '\n'});
    const std::string empty = Write("empty.pcx", {});
    const std::string missing = (dir / "none.pcx").string();
    Mode(19);
    EXPECT_EQ(ShowPcxFile(missing.c_str(), 0), 1);
    EXPECT_EQ(ShowGifFile(missing.c_str(), 0), 1);
    EXPECT_EQ(ShowPcxFile(dir.string().c_str(), 0), 1) << "a directory";
    EXPECT_EQ(ShowGifFile("", 0), 1);
    EXPECT_EQ(ShowPcxFile(gif.c_str(), 0), 2);
    EXPECT_EQ(ShowGifFile(pcx.c_str(), 0), 2);
    EXPECT_EQ(ShowPcxFile(text.c_str(), 0), 2);
    EXPECT_EQ(ShowGifFile(text.c_str(), 0), 2);
    EXPECT_EQ(ShowPcxFile(empty.c_str(), 0), 2);
    const auto before = Palette();
    EXPECT_EQ(ShowGifFile(empty.c_str(), 0), 2);
    EXPECT_EQ(Palette(), before);
    // The page was filled once, before the first call, so this covers all ten refused calls
    // together.
    EXPECT_EQ(CountPixels(Background), (GetMaxX() + 1) * (GetMaxY() + 1)) << "nothing drawn";
}

TEST_F(ShowPicture, NameIsResolvedLikeADosName) {
    Write("logo.pcx", Cases()[3].file);
    Mode(19);
    // The file was written in lower case and is asked for in upper case. An exact lookup would
    // miss it on a file system that tells the two apart.
    EXPECT_EQ(ShowPcxFile((dir / "LOGO.PCX").string().c_str(), 0), 0);
    EXPECT_EQ(GetPixel(0, 0), Cases()[3].pixels[0]);
}

TEST_F(ShowPicture, CutAtThePageEdges) {
    // 400 x 260 pixels of 256 colours: larger than mode 19's page whatever the position.
    std::vector<PictureRgb> palette = DistinctColours(256);
    PcxLayout layout{
        .width = 400, .height = 260, .pixels = PatternPixels(400, 260, 256), .palette = palette};
    const std::string path = Write("big.pcx", MakePcx(layout));
    // At (-7, -3) the page's corner shows pixel (7, 3) of the picture. At (310, 195) only a corner
    // of 10 x 5 pixels is left. The last three lie wholly off the page, two of them near the ends
    // of the int16_t range, where adding the picture's size must not wrap around.
    for (auto [x0, y0] :
         {std::pair{0, 0}, {-7, -3}, {310, 195}, {-500, 10}, {32000, 32000}, {-32000, -32000}}) {
        Mode(19);
        MoveTo(int16_t(x0), int16_t(y0));
        // With the palette kept, mode 19 stores the picture's numbers unchanged, so the page can
        // be compared with the layout directly.
        ASSERT_EQ(ShowPcxFile(path.c_str(), PictureAtPosition | PictureKeepPalette), 0);
        // Checks a grid of points instead of the whole page. The steps are small enough for some
        // to fall inside the 10 x 5 corner, such as (312, 196).
        for (int y = 0; y <= GetMaxY(); y += 7)
            for (int x = 0; x <= GetMaxX(); x += 3) {
                const int px = x - x0, py = y - y0;
                const bool inside = px >= 0 && py >= 0 && px < layout.width && py < layout.height;
                ASSERT_EQ(GetPixel(int16_t(x), int16_t(y)),
                          inside ? layout.pixels[py * layout.width + px] : Background)
                    << x0 << "," << y0 << ": " << x << "," << y;
            }
    }
}

TEST_F(ShowPicture, DamagedPicturesDrawOnlyWhatTheyHold) {
    PcxLayout layout{
        .width = 16, .height = 8, .compressed = false, .pixels = PatternPixels(16, 8, 200)};
    std::vector<uint8_t> file = MakePcx(layout);
    // Three complete rows and 9 of the 16 bytes of the fourth. The trailer is cut off too.
    file.resize(128 + 16 * 3 + 9);
    const std::string path = Write("cut.pcx", file);
    Mode(19);
    const auto before = Palette();
    // A picture with some complete rows counts as shown: the result is 0, not 2.
    ASSERT_EQ(ShowPcxFile(path.c_str(), 0), 0);
    EXPECT_EQ(Palette(), before) << "no palette in the file: none loaded";
    // The fourth row stays Background over its full width, including the 9 pixels the file still
    // has, because only complete rows are drawn.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(GetPixel(int16_t(x), int16_t(y)),
                      y < 3 ? layout.pixels[y * 16 + x] : Background);

    // Every cut of the sample files, shown in a 16- and a 256-colour mode.
    for (const PictureCase& c : Cases())
        for (size_t n = 0; n < c.file.size(); n += 3) {
            // The same name is written again for each cut, so the folder doesn't fill up with
            // files.
            const std::string cut =
                Write("cut", std::vector<uint8_t>(c.file.begin(), c.file.begin() + n));
            for (int16_t mode : {16, 19}) {
                Mode(mode);
                // Leaves 6 columns and 3 rows of page, so larger pictures are cut at the right and
                // lower edges at the same time as their data runs out.
                MoveTo(int16_t(GetMaxX() - 5), int16_t(GetMaxY() - 2));
                const int16_t result = Show(c, cut, PictureAtPosition);
                // A result of 1 would mean that the file couldn't be opened, which a cut can't
                // cause. Even the empty file, at n = 0, must give 2.
                ASSERT_TRUE(result == 0 || result == 2) << c.name << " cut at " << n;
            }
        }
}

} // namespace
