// The PCX and GIF decoders on files made here: every PCX kind DOS programs wrote, GIF
// images interlaced or not with global and local tables, and damaged files of both.
#include "Gif.h"
#include "Pcx.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

bool SameColour(PictureRgb a, PictureRgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Compares every pixel and then requires that all rows are marked as decoded. The sizes are
// asserted first because the loop indexes both vectors. A failed ASSERT leaves this helper only;
// the calling test goes on.
void ExpectPixels(const DecodedPicture& picture, const std::vector<uint8_t>& pixels) {
    ASSERT_EQ(picture.pixels.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(picture.pixels[i], pixels[i])
            << "pixel " << i % picture.width << "," << i / picture.width;
    EXPECT_EQ(picture.DecodedRows(), picture.height);
}

// ---- PCX ------------------------------------------------------------------------------

struct PcxKindCase {
    const char* name;
    // A bytesPerLine of 0 lets PcxBytesPerLine work out the length.
    int bitsPerPixel, planes, width, bytesPerLine;
    bool compressed;
    PictureKind kind;
    int colours;
};

// GoogleTest finds this by argument lookup and prints the name of a failing case instead of its
// raw bytes.
void PrintTo(const PcxKindCase& c, std::ostream* out) {
    *out << c.name;
}

class PcxKinds : public testing::TestWithParam<PcxKindCase> {};

// Writes a picture with MakePcx and reads it back with DecodePcx, so the expected pixels are
// simply those put into the layout.
TEST_P(PcxKinds, PixelsComeBackAsWritten) {
    const PcxKindCase& c = GetParam();
    PcxLayout layout;
    layout.bitsPerPixel = c.bitsPerPixel;
    layout.planes = c.planes;
    layout.width = c.width;
    layout.height = 9;
    layout.bytesPerLine = c.bytesPerLine;
    layout.compressed = c.compressed;
    // The pattern stays below the colour count, so each value fits the bits that the planes offer
    // and none is cut off when written.
    layout.pixels = PatternPixels(layout.width, layout.height, c.colours);
    layout.palette = DistinctColours(c.colours);

    DecodedPicture picture;
    ASSERT_TRUE(DecodePcx(MakePcx(layout), picture));
    EXPECT_EQ(picture.kind, c.kind);
    EXPECT_EQ(picture.colours, c.colours);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, 9);
    ExpectPixels(picture, layout.pixels);
}

// Most widths end inside a byte or leave padding that the decoder must skip. 21 one-bit pixels
// need 3 bytes and are padded to 4. The OddPadding cases and Packed16 set an odd length above the
// least: 13 pixels fit in 2 bytes but the line has 3, and 11 four-bit pixels fit in 6 but the line
// has 7.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PcxKinds,
    testing::Values(
        PcxKindCase{"Monochrome", 1, 1, 21, 0, true, PictureKind::Monochrome, 2},
        PcxKindCase{"MonochromeOddPadding", 1, 1, 13, 3, true, PictureKind::Monochrome, 2},
        PcxKindCase{"Ega16", 1, 4, 19, 0, true, PictureKind::Planar16, 16},
        PcxKindCase{"Ega16OddPadding", 1, 4, 12, 5, true, PictureKind::Planar16, 16},
        PcxKindCase{"EightColours", 1, 3, 17, 0, true, PictureKind::Planar16, 8},
        PcxKindCase{"Cga", 2, 1, 15, 0, true, PictureKind::Cga, 4},
        PcxKindCase{"Packed16", 4, 1, 11, 7, true, PictureKind::Planar16, 16},
        PcxKindCase{"Vga256", 8, 1, 33, 0, true, PictureKind::Indexed256, 256},
        PcxKindCase{"Vga256OddPadding", 8, 1, 10, 11, true, PictureKind::Indexed256, 256},
        PcxKindCase{"Vga256Plain", 8, 1, 10, 0, false, PictureKind::Indexed256, 256},
        PcxKindCase{"Ega16Plain", 1, 4, 19, 0, false, PictureKind::Planar16, 16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PcxPalette, HeaderTrailerAndStandardColours) {
    PcxLayout ega{.bitsPerPixel = 1, .planes = 4, .width = 4, .height = 2};
    ega.pixels = PatternPixels(4, 2, 16);
    ega.palette = DistinctColours(16);
    DecodedPicture picture;
    ASSERT_TRUE(DecodePcx(MakePcx(ega), picture));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(SameColour(picture.palette[i], ega.palette[i])) << i;

    // Version 3 says "no palette": the standard colours, whatever the header holds.
    ega.version = 3;
    ASSERT_TRUE(DecodePcx(MakePcx(ega), picture));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(SameColour(picture.palette[i], StandardColours[i])) << i;
    // So does a header palette left empty.
    ega.version = 5;
    // With an empty list MakePcx leaves the 48 palette bytes of the header at zero. Entry 9 is
    // checked because it would be black if those zeros were taken as colours.
    ega.palette.clear();
    ASSERT_TRUE(DecodePcx(MakePcx(ega), picture));
    EXPECT_TRUE(SameColour(picture.palette[9], StandardColours[9]));
    // The standard colours used in place of an empty header palette still count as a palette in
    // the file. Only the missing trailer further down clears this flag.
    EXPECT_TRUE(picture.paletteInFile);

    // The layout's defaults are one plane of 8 bits, so the palette goes into the trailer. Three
    // pixels make a line of 4 bytes, with one byte of padding to skip in each row.
    PcxLayout vga{.width = 3, .height = 2};
    // 200 and 255 have both top bits set, as a run marker has, so the encoder must write each as a
    // run of one.
    vga.pixels = {0, 200, 255, 1, 2, 3};
    vga.palette = DistinctColours(256);
    ASSERT_TRUE(DecodePcx(MakePcx(vga), picture));
    EXPECT_TRUE(picture.paletteInFile);
    for (int i : {0, 1, 200, 255})
        EXPECT_TRUE(SameColour(picture.palette[i], vga.palette[i])) << i;
    ExpectPixels(picture, vga.pixels);

    // Without the trailer the pixels still decode; the palette is a stand-in.
    vga.trailer = false;
    ASSERT_TRUE(DecodePcx(MakePcx(vga), picture));
    EXPECT_FALSE(picture.paletteInFile);
    // The palette is looked for at the end of the file and the pixels start after the header, so
    // losing the first must not disturb the second.
    ExpectPixels(picture, vga.pixels);
}

TEST(PcxPalette, CgaColoursFromTheHeaderFields) {
    // The flags byte and the standard colour numbers expected for pixels 1 to 3. High intensity
    // adds 8 to each: 2, 4, 6 become 10, 12, 14. In 0xE0 bits 7, 6 and 5 are all set, and bit 7
    // wins over bit 6: 3, 4, 7 plus 8 give 11, 12, 15.
    struct Case {
        uint8_t flags;
        int colour1, colour2, colour3;
    };
    // Bit 6 picks cyan/magenta/white over green/red/brown, bit 5 the high intensity, bit 7
    // (colour burst off) cyan/red/white.
    for (const Case c : {Case{0x00, 2, 4, 6}, Case{0x20, 10, 12, 14}, Case{0x40, 3, 5, 7},
                         Case{0x60, 11, 13, 15}, Case{0x80, 3, 4, 7}, Case{0xE0, 11, 12, 15}}) {
        PcxLayout cga{
            .bitsPerPixel = 2, .width = 8, .height = 1, .cgaBackground = 9, .cgaFlags = c.flags};
        // The row fills two bytes, 0x1B and 0xE4. The second has its top bits set and so is also
        // written as a run of one.
        cga.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
        DecodedPicture picture;
        ASSERT_TRUE(DecodePcx(MakePcx(cga), picture));
        // The background sits in the high four bits of header byte 16, so 9 is stored as 0x90.
        // Pixel value 0 takes its colour from there and not from the flags.
        EXPECT_EQ(picture.cgaBackground, 9);
        EXPECT_TRUE(SameColour(picture.palette[0], StandardColours[9]));
        EXPECT_TRUE(SameColour(picture.palette[1], StandardColours[c.colour1])) << int(c.flags);
        EXPECT_TRUE(SameColour(picture.palette[2], StandardColours[c.colour2])) << int(c.flags);
        EXPECT_TRUE(SameColour(picture.palette[3], StandardColours[c.colour3])) << int(c.flags);
        ExpectPixels(picture, cga.pixels);
    }
}

TEST(PcxRuns, RunsAcrossLineEndsAndLongRuns) {
    // 4 x 3 picture of one colour written as a single run of 12 bytes plus the trailer; and
    // a run of 63 copies followed by the rest, as some writers did.
    std::vector<uint8_t> file =
        MakePcx({.width = 4, .height = 3, .pixels = std::vector<uint8_t>(12, 0xC7)});
    // Keeps the header and drops the encoded rows, so that the data can be written by hand.
    file.resize(128);
    PutWord(file, 66, 4);
    // 0xCC is the run marker 0xC0 plus a count of 12. The run fills three lines of 4 bytes, so a
    // decoder that starts afresh at each line would lose the last two.
    file.insert(file.end(), {0xCC, 0xC7});
    DecodedPicture picture;
    ASSERT_TRUE(DecodePcx(file, picture));
    ExpectPixels(picture, std::vector<uint8_t>(12, 0xC7));

    PcxLayout wide{.width = 100, .height = 2};
    // A count has six bits, so the first row of 100 fives is split into runs of 63 and 37. The
    // second has 99 fives, runs of 63 and 36, and then the 0xFF, which needs a marker of its own.
    wide.pixels.assign(200, 5);
    wide.pixels[199] = 0xFF;
    ASSERT_TRUE(DecodePcx(MakePcx(wide), picture));
    ExpectPixels(picture, wide.pixels);
}

TEST(PcxHeader, RefusedHeaders) {
    struct Case {
        const char* what;
        size_t at;
        int value;
    };
    // Each case below changes one byte of this accepted header, so the refusal can only come from
    // that field.
    const std::vector<uint8_t> good =
        MakePcx({.width = 8, .height = 4, .pixels = PatternPixels(8, 4, 256)});
    // The coordinates are words with the low byte first, and changing that byte is enough. An x
    // minimum of 9 lies past the x maximum of 7, and a y minimum of 5 past the y maximum of 3.
    for (const Case c : {Case{"marker", 0, 0x0B}, Case{"encoding", 2, 2},
                         Case{"bits per pixel", 3, 3}, Case{"24-bit planes", 65, 3},
                         Case{"no planes", 65, 0}, Case{"line shorter than a row", 66, 7},
                         Case{"x max before x min", 4, 9}, Case{"y max before y min", 6, 5}}) {
        std::vector<uint8_t> bad = good;
        bad[c.at] = static_cast<uint8_t>(c.value);
        DecodedPicture picture;
        EXPECT_FALSE(DecodePcx(bad, picture)) << c.what;
    }
    // 20000 x 65280 pixels: more than any decoder should allocate for.
    std::vector<uint8_t> huge = good;
    // The header stores the last column and row, so these values mean 20000 x 65280, about 1.3
    // billion bytes. The line length is set to match the width; otherwise the file could be
    // refused for a short line instead of for its size.
    PutWord(huge, 8, 19999);
    PutWord(huge, 10, 0xFEFF);
    PutWord(huge, 66, 20000);
    DecodedPicture picture;
    EXPECT_FALSE(DecodePcx(huge, picture)) << "too large";
    // The header is 128 bytes long: one byte less is refused, and so is a whole header with
    // nothing after it.
    EXPECT_FALSE(DecodePcx(std::span(good.data(), 127), picture)) << "short header";
    EXPECT_FALSE(DecodePcx(std::span(good.data(), 128), picture)) << "no pixel data";
    const std::vector<uint8_t> gif =
        MakeGif({.width = 2, .height = 2, .pixels = {0, 1, 1, 0}, .global = DistinctColours(2)});
    EXPECT_FALSE(DecodePcx(gif, picture)) << "a GIF";
}

TEST(PcxDamage, TruncatedFileKeepsItsCompleteRows) {
    // Without compression a row is exactly 16 bytes, so the cut below falls at a known place in
    // the picture.
    PcxLayout layout{.width = 16, .height = 8, .compressed = false};
    layout.pixels = PatternPixels(16, 8, 256);
    layout.palette = DistinctColours(256);
    std::vector<uint8_t> file = MakePcx(layout);
    file.resize(128 + 16 * 3 + 5); // three rows and a part
    DecodedPicture picture;
    ASSERT_TRUE(DecodePcx(file, picture));
    EXPECT_EQ(picture.DecodedRows(), 3);
    // The cut also takes away the trailer at the end of the file.
    EXPECT_FALSE(picture.paletteInFile);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(picture.rowDecoded[y], y < 3) << y;
    // 48 bytes are the three complete rows. What the part of the fourth row holds isn't checked.
    EXPECT_TRUE(
        std::equal(picture.pixels.begin(), picture.pixels.begin() + 48, layout.pixels.begin()));
}

// ---- GIF ------------------------------------------------------------------------------

TEST(Gif, ImageWithGlobalTable) {
    GifLayout layout{.width = 13,
                     .height = 7,
                     .pixels = PatternPixels(13, 7, 16),
                     .global = DistinctColours(16)};
    DecodedPicture picture;
    ASSERT_TRUE(DecodeGif(MakeGif(layout), picture));
    EXPECT_EQ(picture.kind, PictureKind::Gif);
    EXPECT_EQ(picture.colours, 16);
    EXPECT_TRUE(picture.paletteInFile);
    EXPECT_TRUE(SameColour(picture.palette[15], layout.global[15]));
    ExpectPixels(picture, layout.pixels);
}

TEST(Gif, InterlacedRowsGoBackInPlace) {
    // The four passes start at rows 0, 4, 2 and 1 and step by 8, 8, 4 and 2. Height 1 has rows in
    // the first pass only, height 2 in the first and the last. Height 5 comes as 0, 4, 2, 1, 3,
    // and from 11 on the first pass has more than one row.
    for (int height : {1, 2, 5, 8, 11, 17}) {
        GifLayout layout{.width = 6,
                         .height = height,
                         .interlaced = true,
                         .pixels = PatternPixels(6, height, 256),
                         .global = DistinctColours(256)};
        DecodedPicture picture;
        ASSERT_TRUE(DecodeGif(MakeGif(layout), picture)) << height;
        ExpectPixels(picture, layout.pixels);
    }
}

TEST(Gif, LocalTableWinsAndPositionIsKept) {
    // The image is smaller than the screen and has an offset. The decoded pixels cover the 4 x 3
    // image alone, with the offset reported beside them. The control block before the image has to
    // be skipped.
    GifLayout layout{.screenWidth = 40,
                     .screenHeight = 30,
                     .left = 7,
                     .top = 5,
                     .width = 4,
                     .height = 3,
                     .pixels = PatternPixels(4, 3, 4),
                     .global = DistinctColours(2),
                     .local = DistinctColours(4),
                     .controlExtension = true};
    // DistinctColours(2) is the start of DistinctColours(4). Without the reversal the first two
    // entries would be the same in both tables and couldn't show which one was used.
    std::reverse(layout.local.begin(), layout.local.end());
    DecodedPicture picture;
    ASSERT_TRUE(DecodeGif(MakeGif(layout), picture));
    EXPECT_EQ(picture.left, 7);
    EXPECT_EQ(picture.top, 5);
    EXPECT_EQ(picture.colours, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameColour(picture.palette[i], layout.local[i])) << i;
    ExpectPixels(picture, layout.pixels);
}

TEST(Gif, OnlyTheFirstImage) {
    // The first image is all colour 0 and the second all colour 1, so a single pixel taken from
    // the second one fails the comparison.
    GifLayout layout{.width = 5,
                     .height = 4,
                     .pixels = std::vector<uint8_t>(20, 0),
                     .global = DistinctColours(2),
                     .secondImage = true};
    DecodedPicture picture;
    ASSERT_TRUE(DecodeGif(MakeGif(layout), picture));
    ExpectPixels(picture, layout.pixels);
}

TEST(Gif, NoColourTableAtAll) {
    // 2 x 1 pixels 0 and 1, no global and no local table: the codes clear, 0, 1, end in
    // 3 bits each.
    const std::vector<uint8_t> file = {'G',  'I', 'F',  '8', '7', 'a',  2,    0, 1,  0,
                                       0x00, 0,   0,    ',', 0,   0,    0,    0, 2,  0,
                                       1,    0,   0x00, 2,   2,   0x44, 0x0A, 0, ';'};
    DecodedPicture picture;
    ASSERT_TRUE(DecodeGif(file, picture));
    // A missing colour table doesn't make the file unreadable: the pixel numbers are returned,
    // with the flag telling the caller not to rely on the colours.
    EXPECT_FALSE(picture.paletteInFile);
    ExpectPixels(picture, {0, 1});
}

TEST(Gif, NotAGifAndNoImage) {
    DecodedPicture picture;
    const std::vector<uint8_t> pcx = MakePcx({.width = 2, .height = 2, .pixels = {0, 1, 2, 3}});
    EXPECT_FALSE(DecodeGif(pcx, picture));
    EXPECT_FALSE(DecodeGif({}, picture));
    // A screen descriptor and the trailer, no image.
    std::vector<uint8_t> empty =
        MakeGif({.width = 2, .height = 2, .pixels = {0, 1, 1, 0}, .global = DistinctColours(2)});
    // The signature and screen descriptor take 13 bytes and the table of two colours 6, so the
    // file is cut just before its image. The byte added next is the GIF trailer, which makes it a
    // properly ended file with nothing to show.
    empty.resize(13 + 6);
    empty.push_back(0x3B);
    EXPECT_FALSE(DecodeGif(empty, picture));
}

// ---- Damaged files of both kinds --------------------------------------------------------

std::vector<std::vector<uint8_t>> SampleFiles() {
    // Small files that between them take the decoders through planes, runs, the 256-colour
    // trailer, CGA header colours, interlacing and a local table. They are short because the
    // truncation test decodes each once for every possible length.
    std::vector<std::vector<uint8_t>> files;
    files.push_back(MakePcx({.bitsPerPixel = 1,
                             .planes = 4,
                             .width = 19,
                             .height = 6,
                             .pixels = PatternPixels(19, 6, 16),
                             .palette = DistinctColours(16)}));
    files.push_back(MakePcx({.width = 23,
                             .height = 5,
                             .pixels = PatternPixels(23, 5, 256),
                             .palette = DistinctColours(256)}));
    files.push_back(
        MakePcx({.bitsPerPixel = 2, .width = 9, .height = 4, .pixels = PatternPixels(9, 4, 4)}));
    files.push_back(MakeGif({.width = 12,
                             .height = 9,
                             .interlaced = true,
                             .pixels = PatternPixels(12, 9, 256),
                             .global = DistinctColours(256)}));
    files.push_back(MakeGif({.left = 3,
                             .top = 2,
                             .width = 7,
                             .height = 5,
                             .pixels = PatternPixels(7, 5, 8),
                             .global = DistinctColours(2),
                             .local = DistinctColours(8)}));
    return files;
}

// What must hold for any picture that a decoder accepts, however damaged the file. One width is
// widened before multiplying so that the product can't overflow an int. An accepted picture needs
// at least one decoded row; with none, the decoder should have returned false.
void ExpectConsistent(const DecodedPicture& picture) {
    ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(picture.width) * picture.height);
    ASSERT_EQ(picture.rowDecoded.size(), static_cast<size_t>(picture.height));
    EXPECT_GT(picture.DecodedRows(), 0);
    EXPECT_LE(picture.colours, 256);
}

TEST(PictureDamage, EveryTruncationIsSafe) {
    for (const auto& file : SampleFiles())
        for (size_t n = 0; n <= file.size(); ++n) {
            // A copy of exactly n bytes, so that the sanitizers see any read past its end.
            const std::vector<uint8_t> cut(file.begin(), file.begin() + n);
            DecodedPicture picture;
            if (DecodePcx(cut, picture)) ExpectConsistent(picture);
            if (DecodeGif(cut, picture)) ExpectConsistent(picture);
        }
}

TEST(PictureDamage, CorruptedBytesAreSafe) {
    // The fixed seed gives the same changes on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (const auto& file : SampleFiles())
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bad = file;
            // One to four bytes change. Two changes may hit the same place, or write the value
            // already there, so a round can leave the file as it was and still be valid.
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; ++i)
                bad[random() % bad.size()] = static_cast<uint8_t>(random());
            DecodedPicture picture;
            if (DecodePcx(bad, picture)) ExpectConsistent(picture);
            if (DecodeGif(bad, picture)) ExpectConsistent(picture);
        }
}

} // namespace
