// How a decoded picture's colours go into a video mode: the colour number each palette
// index is drawn with, and the palette registers or DACs to load first.
#pragma once

#include "Picture.h"

enum class ModeColours : uint8_t {
    Text,   // 0-3, 7: nothing is drawn
    Two,    // 6, 11, 15, 17: black and white
    Four,   // 4, 5, 10: 4 palette registers holding CGA colour numbers 0-15
    Greys,  // 12: four grey levels
    Cga16,  // 8, 9: 16 palette registers holding CGA colour numbers 0-15
    Ega16,  // 13, 14, 16: 16 palette registers holding EGA colour numbers 0-63
    Vga16,  // 18, 28, 29: DACs 0-15
    Vga256, // 19-27: 256 DACs
};
ModeColours ColoursOfMode(int mode);

// The colour number that shows white in a mode.
int WhiteColour(int mode);

struct PictureColourPlan {
    std::array<uint8_t, 256> colourOf{}; // palette index -> colour number to draw
    std::array<int16_t, 16> registers{}; // value for each palette register, -1 unchanged
    std::array<bool, 256> setDac{};      // DACs to load...
    std::array<PictureRgb, 256> dacs{};  // ...with these 6-bit components
};

// The EGA colour number (bits 0-2 blue, green, red at 2/3, bits 3-5 at 1/3) nearest to
// an RGB colour, and back.
int NearestEgaColour(PictureRgb colour);
PictureRgb EgaColourRgb(int ega);

// keepPalette: the adapter's palette stays and the picture's colours are drawn with the
// nearest colours in force (or as they are when they fit the mode). currentDacs: the 16
// DACs now in force in the VGA 16-colour modes (6-bit, 48 bytes), or null for the
// standard colours.
PictureColourPlan PlanPictureColours(const DecodedPicture& picture, int mode, bool keepPalette,
                                     const uint8_t* currentDacs);
