// How picture colours go into each kind of video mode.
#include "Pcx.h"
#include "PictureColours.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

namespace {

// Builds a picture one row high in which each entry of pixels is a column, so a test sets how
// often a colour is used by repeating its number. The colour count is taken from the length of the
// palette list.
DecodedPicture PictureOf(PictureKind kind, std::vector<PictureRgb> palette,
                         std::vector<uint8_t> pixels) {
    DecodedPicture picture;
    picture.kind = kind;
    picture.colours = static_cast<int>(palette.size());
    for (size_t i = 0; i < palette.size(); ++i)
        picture.palette[i] = palette[i];
    // The width has to be read before the vector is moved into the picture below.
    picture.width = static_cast<int>(pixels.size());
    picture.height = 1;
    picture.pixels = std::move(pixels);
    picture.rowDecoded = {1};
    return picture;
}

TEST(EgaColours, StandardColoursAreTheDefaultRegisters) {
    // Bits 0 to 2 of an EGA value are blue, green and red at 2/3, bits 3 to 5 the same at 1/3.
    // Brown is therefore 20 (0b010100, red at 2/3 and green at 1/3) and not 6, and the bright half
    // starts at 56, where the three 1/3 bits are set.
    const int defaults[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(NearestEgaColour(StandardColours[i]), defaults[i]) << i;
    // The 64 values are 64 different colours, so each must find itself.
    for (int ega = 0; ega < 64; ++ega)
        EXPECT_EQ(NearestEgaColour(EgaColourRgb(ega)), ega);
    // Channels round to the nearest of 0, 0x55, 0xAA and 0xFF: 0x30 and 0x60 both go to 0x55, and
    // 0xE0 goes to 0xFF.
    EXPECT_EQ(NearestEgaColour({0x30, 0x60, 0xE0}), NearestEgaColour({0x55, 0x55, 0xFF}));
}

TEST(PlanColours, SixteenColourPictureInEachMode) {
    DecodedPicture picture = PictureOf(PictureKind::Planar16, DistinctColours(16), {0, 5, 15});
    picture.palette[5] = {0xFF, 0x55, 0x00};

    PictureColourPlan ega = PlanPictureColours(picture, 16, false, nullptr);
    EXPECT_EQ(ega.colourOf[5], 5);
    EXPECT_EQ(ega.registers[5], NearestEgaColour({0xFF, 0x55, 0x00}));
    EXPECT_EQ(ega.registers[5], 0b110100); // red at 2/3 + 1/3, green at 1/3
    EXPECT_FALSE(ega.setDac[5]);
    // With the palette kept, the register stays at -1, the mark for one that isn't loaded.
    EXPECT_EQ(PlanPictureColours(picture, 16, true, nullptr).registers[5], -1);

    PictureColourPlan vga = PlanPictureColours(picture, 18, false, nullptr);
    EXPECT_EQ(vga.colourOf[15], 15);
    // Mode 18 takes its colours through the DACs, which hold 6 bits: 0xFF becomes 63 and 0x55
    // becomes 21. The registers stay at -1.
    ASSERT_TRUE(vga.setDac[5]);
    EXPECT_EQ(vga.dacs[5].r, 63);
    EXPECT_EQ(vga.dacs[5].g, 0x55 >> 2);
    EXPECT_FALSE(vga.setDac[16]);
    EXPECT_EQ(vga.registers[5], -1);

    PictureColourPlan v256 = PlanPictureColours(picture, 19, false, nullptr);
    EXPECT_TRUE(v256.setDac[15]);
    EXPECT_FALSE(v256.setDac[16]);
    EXPECT_FALSE(PlanPictureColours(picture, 25, true, nullptr).setDac[0]);
}

TEST(PlanColours, TwoColourModesGoByBrightness) {
    // With the weights 299, 587 and 114 per thousand, the four colours have a brightness of 0,
    // 236, 19 and 192, so none is close to the middle.
    const DecodedPicture picture =
        PictureOf(PictureKind::Gif,
                  {{0, 0, 0}, {0xFF, 0xFF, 0x55}, {0, 0, 0xAA}, {0xC0, 0xC0, 0xC0}}, {0, 1, 2, 3});
    for (int mode : {6, 11, 17}) {
        const PictureColourPlan plan = PlanPictureColours(picture, mode, false, nullptr);
        EXPECT_EQ(plan.colourOf[0], 0);
        EXPECT_EQ(plan.colourOf[1], WhiteColour(mode));
        EXPECT_EQ(plan.colourOf[2], 0);
        EXPECT_EQ(plan.colourOf[3], WhiteColour(mode));
    }
}

TEST(PlanColours, MonochromeIsBlackAndWhite) {
    const DecodedPicture picture =
        PictureOf(PictureKind::Monochrome, {{0, 0, 0}, {0xFF, 0xFF, 0xFF}}, {0, 1});
    const PictureColourPlan ega = PlanPictureColours(picture, 16, false, nullptr);
    // White is moved from number 1 to 15, so register 15 is loaded with 63, all six bits, and
    // register 1 is left alone.
    EXPECT_EQ(ega.colourOf[1], 15);
    EXPECT_EQ(ega.registers[0], 0);
    EXPECT_EQ(ega.registers[15], 63);
    EXPECT_EQ(ega.registers[1], -1);
    const PictureColourPlan vga = PlanPictureColours(picture, 19, false, nullptr);
    EXPECT_EQ(vga.colourOf[1], 15);
    EXPECT_TRUE(vga.setDac[15]);
    EXPECT_FALSE(vga.setDac[1]);
    const PictureColourPlan cga = PlanPictureColours(picture, 4, false, nullptr);
    EXPECT_EQ(cga.colourOf[1], 3);
    // CGA registers take one of the 16 colour numbers, so white is 15 here where the EGA register
    // above has 63.
    EXPECT_EQ(cga.registers[3], 15);
    EXPECT_EQ(PlanPictureColours(picture, 6, false, nullptr).colourOf[1], 1);
}

TEST(PlanColours, CgaPictureInTheCgaModes) {
    // Background 9 (light blue), palette 0 at high intensity: light green, red, yellow.
    DecodedPicture picture;
    ASSERT_TRUE(DecodePcx(MakePcx({.bitsPerPixel = 2,
                                   .width = 4,
                                   .height = 1,
                                   .pixels = {0, 1, 2, 3},
                                   .cgaBackground = 9,
                                   .cgaFlags = 0x20}),
                          picture));
    for (int mode : {4, 5, 10}) {
        const PictureColourPlan plan = PlanPictureColours(picture, mode, false, nullptr);
        EXPECT_EQ(plan.registers[0], 9);
        EXPECT_EQ(plan.registers[1], 10);
        EXPECT_EQ(plan.registers[2], 12);
        EXPECT_EQ(plan.registers[3], 14);
        EXPECT_EQ(plan.registers[4], -1);
        EXPECT_EQ(plan.colourOf[3], 3);
        EXPECT_EQ(PlanPictureColours(picture, mode, true, nullptr).registers[0], -1);
    }
    // Into the EGA registers as the nearest EGA colours.
    const PictureColourPlan ega = PlanPictureColours(picture, 16, false, nullptr);
    // Colours 9 and 14 have the default register values 57 and 62 in the table of the first test.
    EXPECT_EQ(ega.registers[0], 57);
    EXPECT_EQ(ega.registers[3], 62);
}

TEST(PlanColours, ManyColoursIntoSixteen) {
    // 24 colours: 16 of them used by 2 pixels each, 8 by 1 pixel, each near one of the
    // 16 popular ones. Those 16 get the registers (or DACs); the rare ones their neighbour.
    std::vector<PictureRgb> palette(256);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; ++i) {
        palette[i] = EgaColourRgb(i * 4 + 1);
        pixels.insert(pixels.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
    }
    for (int i = 0; i < 8; ++i) {
        const PictureRgb near = palette[i * 2];
        // Flipping bit 2 moves red by 4, far less than the 0x55 between EGA levels, yet enough to
        // give a different 6-bit DAC value. The rare colour is thus a colour of its own on VGA,
        // and still nearest to its neighbour.
        palette[16 + i] = {static_cast<uint8_t>(near.r ^ 4), near.g, near.b};
        pixels.push_back(static_cast<uint8_t>(16 + i));
    }
    const DecodedPicture picture = PictureOf(PictureKind::Indexed256, palette, pixels);

    const PictureColourPlan ega = PlanPictureColours(picture, 16, false, nullptr);
    for (int i = 0; i < 16; ++i) {
        // A -1 here would mean that a popular colour was sent to a register the plan never loads.
        ASSERT_GE(ega.registers[ega.colourOf[i]], 0);
        EXPECT_EQ(ega.registers[ega.colourOf[i]], i * 4 + 1) << i;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ega.colourOf[16 + i], ega.colourOf[i * 2]) << i;

    const PictureColourPlan vga = PlanPictureColours(picture, 18, false, nullptr);
    for (int i = 0; i < 16; ++i) {
        const PictureRgb dac = vga.dacs[vga.colourOf[i]];
        ASSERT_TRUE(vga.setDac[vga.colourOf[i]]);
        EXPECT_EQ(dac.r, palette[i].r >> 2);
        EXPECT_EQ(dac.b, palette[i].b >> 2);
    }
    EXPECT_FALSE(vga.setDac[16]);

    // Keeping the palette: the nearest of the colours in force.
    uint8_t dacs[48] = {};
    // Three 6-bit values for each of 16 DACs. The others stay black, so the light red below can
    // only be nearest to number 7.
    dacs[7 * 3] = 63; // DAC 7 bright red
    DecodedPicture red = PictureOf(PictureKind::Indexed256, std::vector<PictureRgb>(256), {0, 1});
    red.palette[1] = {0xF0, 0x50, 0x50};
    EXPECT_EQ(PlanPictureColours(red, 18, true, dacs).colourOf[1], 7);
    // With no DACs passed, the answer is light red of the standard colours: 0xFF, 0x55, 0x55 is
    // only 15, 5 and 5 away.
    EXPECT_EQ(PlanPictureColours(red, 16, true, nullptr).colourOf[1], 12);
}

} // namespace
