// Pictures decoded from PCX and GIF files, independent of any screen: the pixels as palette
// indices, the palette, and where the pixel block lies in the picture's area. The display
// side (ShowPcxFile, ShowGifFile) maps the palette into the video mode in force.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class PictureKind : uint8_t {
    Monochrome, // 1 bit per pixel, black and white
    Cga,        // 2 bits per pixel, the CGA palette from the header
    Planar16,   // up to 16 colours from the 16-entry header palette (EGA and kin)
    Indexed256, // 8 bits per pixel, the 256-colour palette at the end
    Gif,        // the colour table of a GIF image
};

struct PictureRgb {
    uint8_t r = 0, g = 0, b = 0; // 8 bits each
};

// Largest pixel block a decoder accepts (width x height); larger ones are refused rather
// than allocated. Far beyond anything the adapters show (1024 x 768).
constexpr int64_t MaxPicturePixels = 16 * 1024 * 1024;

struct DecodedPicture {
    PictureKind kind = PictureKind::Monochrome;
    int width = 0, height = 0;             // the pixel block
    int left = 0, top = 0;                 // its offset inside the picture's area
    std::vector<uint8_t> pixels;           // width x height indices, top row first
    std::vector<uint8_t> rowDecoded;       // 1 for each row the file really held
    std::array<PictureRgb, 256> palette{}; // entries past `colours` are black
    int colours = 0;                       // 2, 4, 16 or 256 meaningful entries
    bool paletteInFile = true;             // false: a stand-in (grey ramp), not loaded
    int cgaBackground = 0;                 // Cga: background colour number 0-15

    int DecodedRows() const;
};

// The 16 standard colours of the CGA/EGA text palette (the EGA default registers).
extern const std::array<PictureRgb, 16> StandardColours;
