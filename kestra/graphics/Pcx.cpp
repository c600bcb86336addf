#include "Pcx.h"

#include <algorithm>

namespace {

constexpr size_t HeaderSize = 128;
constexpr size_t TrailerPaletteSize = 769; // the 0x0C marker and 256 RGB triples

uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

struct PcxLayout {
    int version, encoding, bitsPerPixel, planes, bytesPerLine;
    int width, height;
};

bool ReadLayout(std::span<const uint8_t> file, PcxLayout& layout) {
    if (file.size() < HeaderSize || file[0] != 0x0A) return false;
    layout.version = file[1];
    layout.encoding = file[2];
    layout.bitsPerPixel = file[3];
    layout.planes = file[65];
    layout.bytesPerLine = Word(file, 66);
    const int xMin = Word(file, 4), yMin = Word(file, 6);
    const int xMax = Word(file, 8), yMax = Word(file, 10);
    layout.width = xMax - xMin + 1;
    layout.height = yMax - yMin + 1;

    if (layout.encoding > 1 || layout.width <= 0 || layout.height <= 0) return false;
    const int bpp = layout.bitsPerPixel;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) return false;
    // Colour numbers of up to 8 bits: 24-bit pictures (8 bits in 3 planes) are not shown.
    if (layout.planes < 1 || bpp * layout.planes > 8) return false;
    // A line must hold the row's pixels; anything beyond is padding (odd counts included).
    if (static_cast<int64_t>(layout.bytesPerLine) * 8 < static_cast<int64_t>(layout.width) * bpp)
        return false;
    return static_cast<int64_t>(layout.width) * layout.height <= MaxPicturePixels;
}

// The CGA colours for 2-bit pictures: background from the high nibble of the first
// palette byte; from the fourth, bit 7 the colour-burst-off palette (mode 5: cyan, red,
// white), else bit 6 the palette (green, red, brown or cyan, magenta, white), and bit 5
// the high intensity.
void CgaPalette(std::span<const uint8_t> file, DecodedPicture& picture) {
    static constexpr uint8_t Dim[3][3] = {{2, 4, 6}, {3, 5, 7}, {3, 4, 7}};
    static constexpr uint8_t Bright[3][3] = {{10, 12, 14}, {11, 13, 15}, {11, 12, 15}};
    const int background = file[16] >> 4;
    const int which = (file[19] & 0x80) ? 2 : (file[19] >> 6) & 1;
    const bool bright = (file[19] >> 5) & 1;
    picture.cgaBackground = background;
    picture.palette[0] = StandardColours[background];
    for (int i = 0; i < 3; ++i)
        picture.palette[i + 1] = StandardColours[bright ? Bright[which][i] : Dim[which][i]];
}

// Up to 16 colours from the header. Version 3 files and writers that left the header
// palette empty mean the standard 16 colours.
void HeaderPalette(std::span<const uint8_t> file, int version, DecodedPicture& picture) {
    const bool empty =
        std::all_of(file.begin() + 16, file.begin() + 64, [](uint8_t b) { return b == 0; });
    for (int i = 0; i < picture.colours; ++i) {
        if (version == 3 || empty)
            picture.palette[i] = StandardColours[i];
        else
            picture.palette[i] = {file[16 + 3 * i], file[17 + 3 * i], file[18 + 3 * i]};
    }
}

// 256 colours from the trailer, when the file ends in one; else a grey ramp that is only
// used to map the picture into modes with fewer colours.
size_t TrailerPalette(std::span<const uint8_t> file, DecodedPicture& picture) {
    const size_t at = file.size() - TrailerPaletteSize;
    if (file.size() >= HeaderSize + TrailerPaletteSize && file[at] == 0x0C) {
        for (int i = 0; i < 256; ++i)
            picture.palette[i] = {file[at + 1 + 3 * i], file[at + 2 + 3 * i], file[at + 3 + 3 * i]};
        return at;
    }
    picture.paletteInFile = false;
    for (int i = 0; i < 256; ++i) {
        const uint8_t v = static_cast<uint8_t>(i);
        picture.palette[i] = {v, v, v};
    }
    return file.size();
}

void SetPalette(std::span<const uint8_t> file, const PcxLayout& layout, size_t& dataEnd,
                DecodedPicture& picture) {
    const int bits = layout.bitsPerPixel * layout.planes;
    picture.colours = 1 << bits;
    dataEnd = file.size();
    if (bits == 1) {
        picture.kind = PictureKind::Monochrome;
        picture.palette[0] = {0, 0, 0};
        picture.palette[1] = {0xFF, 0xFF, 0xFF};
    } else if (layout.bitsPerPixel == 2 && layout.planes == 1) {
        picture.kind = PictureKind::Cga;
        CgaPalette(file, picture);
    } else if (bits <= 4) {
        picture.kind = PictureKind::Planar16;
        HeaderPalette(file, layout.version, picture);
    } else {
        picture.kind = PictureKind::Indexed256;
        picture.colours = 256;
        dataEnd = TrailerPalette(file, picture);
    }
}

// Turns one decoded scan line (all planes, bytesPerLine each) into colour numbers: plane
// p gives bits p * bpp and up of each pixel.
void UnpackLine(const uint8_t* line, const PcxLayout& layout, uint8_t* row) {
    const int bpp = layout.bitsPerPixel;
    const int mask = (1 << bpp) - 1;
    std::fill(row, row + layout.width, 0);
    for (int p = 0; p < layout.planes; ++p) {
        const uint8_t* plane = line + static_cast<size_t>(p) * layout.bytesPerLine;
        for (int x = 0; x < layout.width; ++x) {
            const int bit = x * bpp;
            const int value = (plane[bit >> 3] >> (8 - bpp - (bit & 7))) & mask;
            row[x] = static_cast<uint8_t>(row[x] | value << (p * bpp));
        }
    }
}

} // namespace

bool DecodePcx(std::span<const uint8_t> file, DecodedPicture& picture) {
    picture = DecodedPicture{};
    PcxLayout layout;
    if (!ReadLayout(file, layout)) return false;
    size_t dataEnd = 0;
    SetPalette(file, layout, dataEnd, picture);

    picture.width = layout.width;
    picture.height = layout.height;
    picture.pixels.assign(static_cast<size_t>(layout.width) * layout.height, 0);
    picture.rowDecoded.assign(layout.height, 0);

    // Runs may cross line ends (some writers did so), so the data is one stream of bytes
    // cut into lines of bytesPerLine x planes.
    const size_t lineSize = static_cast<size_t>(layout.bytesPerLine) * layout.planes;
    std::vector<uint8_t> line(lineSize);
    size_t filled = 0, at = HeaderSize;
    int y = 0;
    while (y < layout.height && at < dataEnd) {
        uint8_t value = file[at++];
        size_t count = 1;
        if (layout.encoding == 1 && (value & 0xC0) == 0xC0) {
            if (at >= dataEnd) break;
            count = value & 0x3F;
            value = file[at++];
        }
        while (count > 0 && y < layout.height) {
            const size_t n = std::min(count, lineSize - filled);
            std::fill_n(line.begin() + filled, n, value);
            filled += n;
            count -= n;
            if (filled == lineSize) {
                UnpackLine(line.data(), layout,
                           picture.pixels.data() + static_cast<size_t>(y) * layout.width);
                picture.rowDecoded[y++] = 1;
                filled = 0;
            }
        }
    }
    return y > 0;
}
