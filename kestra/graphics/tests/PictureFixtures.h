// Picture files made by the tests themselves: PCX written byte by byte, GIF through
// giflib's encoder.
#pragma once

#include "Picture.h"

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <vector>

// The defaults describe a compressed 256-colour picture, so a test names only what differs.
// Designated initialisers must follow the order of declaration: moving a field here breaks the
// tests that set it.
struct PcxLayout {
    int bitsPerPixel = 8, planes = 1;
    int width = 0, height = 0;
    int bytesPerLine = 0; // 0: the least that holds a row, rounded up to even
    int version = 5;
    bool compressed = true;
    std::vector<uint8_t> pixels{};           // width x height colour numbers
    std::vector<PictureRgb> palette{};       // header (up to 16) or trailer (256) entries
    bool trailer = true;                     // 8-bit pictures: append the 256-colour palette
    uint8_t cgaBackground = 0, cgaFlags = 0; // 2-bit pictures: header bytes 16 and 19
};

// 21 one-bit pixels need 3 bytes and get 4. A length set by the caller is used as it stands, odd
// or even, and must be enough for a row because PcxLine writes by it.
inline int PcxBytesPerLine(const PcxLayout& s) {
    if (s.bytesPerLine) return s.bytesPerLine;
    const int bytes = (s.width * s.bitsPerPixel + 7) / 8;
    return bytes + (bytes & 1);
}

// Overwrites two bytes that must already exist, low byte first: 0xFEFF is stored as 0xFF, 0xFE.
inline void PutWord(std::vector<uint8_t>& out, size_t at, int v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The scan line of one row: each plane's bits, high bit first, padded with zero bytes.
inline std::vector<uint8_t> PcxLine(const PcxLayout& s, int y) {
    const int bpl = PcxBytesPerLine(s);
    std::vector<uint8_t> line(static_cast<size_t>(bpl) * s.planes, 0);
    for (int p = 0; p < s.planes; ++p)
        for (int x = 0; x < s.width; ++x) {
            // Takes this plane's share of the colour number. With four one-bit planes, colour 5
            // (0101) sets a bit in planes 0 and 2.
            const int value =
                (s.pixels[y * s.width + x] >> (p * s.bitsPerPixel)) & ((1 << s.bitsPerPixel) - 1);
            const int bit = x * s.bitsPerPixel;
            // The leftmost pixel goes into the highest bits: at 2 bits per pixel, pixel 1 is
            // shifted left by 8 - 2 - 2 = 4. This relies on the bit count dividing 8, so that no
            // pixel is split over two bytes.
            line[p * bpl + bit / 8] |=
                static_cast<uint8_t>(value << (8 - s.bitsPerPixel - bit % 8));
        }
    return line;
}

// Called with one line at a time, so its runs stop at the line's end. A run stops at 63 because
// the count has six bits.
inline void PcxEncode(const std::vector<uint8_t>& line, std::vector<uint8_t>& out) {
    for (size_t i = 0; i < line.size();) {
        size_t run = 1;
        while (i + run < line.size() && line[i + run] == line[i] && run < 63)
            ++run;
        // A byte of 0xC0 or above would be read as a marker, so even a single one gets a count:
        // 0xC7 is written as 0xC1, 0xC7.
        if (run > 1 || (line[i] & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

inline std::vector<uint8_t> MakePcx(const PcxLayout& s) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 0x0A;
    out[1] = static_cast<uint8_t>(s.version);
    out[2] = s.compressed ? 1 : 0;
    out[3] = static_cast<uint8_t>(s.bitsPerPixel);
    PutWord(out, 4, 0);
    PutWord(out, 6, 0);
    // The header holds the last column and row, not the size.
    PutWord(out, 8, s.width - 1);
    PutWord(out, 10, s.height - 1);
    out[65] = static_cast<uint8_t>(s.planes);
    PutWord(out, 66, PcxBytesPerLine(s));
    const bool eightBit = s.bitsPerPixel * s.planes == 8;
    if (!eightBit)
        for (size_t i = 0; i < s.palette.size() && i < 16; ++i) {
            out[16 + 3 * i] = s.palette[i].r;
            out[17 + 3 * i] = s.palette[i].g;
            out[18 + 3 * i] = s.palette[i].b;
        }
    // Has to come after the palette loop, because bytes 16 and 19 are also the red values of
    // palette entries 0 and 1.
    if (s.bitsPerPixel == 2 && s.planes == 1) {
        out[16] = static_cast<uint8_t>(s.cgaBackground << 4);
        out[19] = s.cgaFlags;
    }
    for (int y = 0; y < s.height; ++y) {
        const std::vector<uint8_t> line = PcxLine(s, y);
        if (s.compressed)
            PcxEncode(line, out);
        else
            out.insert(out.end(), line.begin(), line.end());
    }
    // A marker byte and 256 triples, 769 bytes in all. A shorter palette is filled up with black
    // so that the length stays right.
    if (eightBit && s.trailer) {
        out.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            const PictureRgb c =
                i < static_cast<int>(s.palette.size()) ? s.palette[i] : PictureRgb{};
            out.insert(out.end(), {c.r, c.g, c.b});
        }
    }
    return out;
}

struct GifLayout {
    int screenWidth = 0, screenHeight = 0; // 0: the image's size
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<uint8_t> pixels{};    // width x height, top row first
    std::vector<PictureRgb> global{}; // empty: no global table (a power of two otherwise)
    std::vector<PictureRgb> local{};  // empty: no local table
    bool secondImage = false;         // a further image after the first (all colour 1)
    bool controlExtension = false;    // a graphic control block before the image
};

// giflib hands back the pointer given to EGifOpen as UserData. Returning n reports that everything
// was written.
inline int GifWriteToVector(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// giflib copies the colours, so the local vector may go. The caller frees the result.
inline ColorMapObject* GifMap(const std::vector<PictureRgb>& colours) {
    if (colours.empty()) return nullptr;
    std::vector<GifColorType> c(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
        c[i] = {colours[i].r, colours[i].g, colours[i].b};
    return GifMakeMapObject(static_cast<int>(colours.size()), c.data());
}

inline std::vector<uint8_t> MakeGif(const GifLayout& s) {
    std::vector<uint8_t> out;
    int error = 0;
    // The output vector must stay in place until the file is closed, since giflib writes through
    // its address.
    GifFileType* gif = EGifOpen(&out, GifWriteToVector, &error);
    EGifSetGifVersion(gif, s.controlExtension);
    ColorMapObject* global = GifMap(s.global);
    ColorMapObject* local = GifMap(s.local);
    const int sw = s.screenWidth ? s.screenWidth : s.left + s.width;
    const int sh = s.screenHeight ? s.screenHeight : s.top + s.height;
    EGifPutScreenDesc(gif, sw, sh, 8, 0, global);
    if (s.controlExtension) {
        const GifByteType block[4] = {0, 0, 0, 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    EGifPutImageDesc(gif, s.left, s.top, s.width, s.height, s.interlaced, local);
    // EGifPutLine takes a line it may change, so each row is copied out of the const layout first.
    std::vector<GifPixelType> row(s.width);
    auto put = [&](int y) {
        std::memcpy(row.data(), s.pixels.data() + static_cast<size_t>(y) * s.width, s.width);
        EGifPutLine(gif, row.data(), s.width);
    };
    // giflib stores lines in the order they are given, even with the interlace flag set, so the
    // four passes are made here.
    if (s.interlaced) {
        for (int y = 0; y < s.height; y += 8)
            put(y);
        for (int y = 4; y < s.height; y += 8)
            put(y);
        for (int y = 2; y < s.height; y += 4)
            put(y);
        for (int y = 1; y < s.height; y += 2)
            put(y);
    } else {
        for (int y = 0; y < s.height; ++y)
            put(y);
    }
    if (s.secondImage) {
        EGifPutImageDesc(gif, 0, 0, s.width, s.height, false, nullptr);
        std::vector<GifPixelType> ones(s.width, 1);
        for (int y = 0; y < s.height; ++y)
            EGifPutLine(gif, ones.data(), s.width);
    }
    // Closing writes the end of the file, so the vector is complete only after this. The two maps
    // are still ours to free.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return out;
}

// A small ramp of colours 0..colours-1 with a recognisable pattern.
inline std::vector<uint8_t> PatternPixels(int width, int height, int colours) {
    // The x * y term makes each row step differently, so swapped or shifted rows are noticed. At
    // (2, 1) with 16 colours: 14 + 3 + 2 = 19, giving 3.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = static_cast<uint8_t>((x * 7 + y * 3 + x * y) % colours);
    return pixels;
}

// Channels wrap at 256. As 37 is odd, red alone differs for all 256 entries. A shorter list is the
// start of a longer one.
inline std::vector<PictureRgb> DistinctColours(int count) {
    std::vector<PictureRgb> colours(count);
    for (int i = 0; i < count; ++i)
        colours[i] = {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11),
                      static_cast<uint8_t>(i * 97)};
    return colours;
}
