// ShowPcxFile and ShowGifFile: read the file, decode it, map its colours into the mode in
// force and draw it through the kit's own operations, cut at the page edges.
#include "Gif.h"
#include "Kit.h"
#include "Pcx.h"
#include "PictureColours.h"

#include "dos/dos_file.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

enum : int16_t { Shown = 0, CannotOpen = 1, NotThatFormat = 2 };

// Larger files are no pictures the adapters could show.
constexpr size_t MaxPictureFileSize = 64u << 20;

int16_t ReadPictureFile(const char* name, std::vector<uint8_t>& bytes) {
    // Only a regular file, up to the size it had when opened: a folder, a FIFO or a device
    // cannot be opened.
    const int file = name == nullptr ? -1 : dos_open_read(name);
    if (file < 0) return CannotOpen;
    const int64_t size = dos_read_bound(file);
    if (size > int64_t(MaxPictureFileSize)) {
        dos_close(file);
        return NotThatFormat;
    }
    bytes.resize(static_cast<size_t>(size));
    const int32_t got = dos_read(file, bytes.data(), static_cast<uint32_t>(size));
    dos_close(file);
    if (got < 0) return CannotOpen;
    bytes.resize(static_cast<size_t>(got));
    return Shown;
}

// Neighbouring DACs go out in one call: with 3, 4, 5 and 9 marked, SetDacs gets (3, 3) and then
// (9, 1). Unmarked DACs and registers at -1 keep their values.
void LoadPalette(const PictureColourPlan& plan) {
    for (int i = 0; i < 16; ++i)
        if (plan.registers[i] >= 0) SetPaletteRegister(static_cast<int16_t>(i), plan.registers[i]);
    for (int first = 0; first < 256;) {
        if (!plan.setDac[first]) {
            ++first;
            continue;
        }
        uint8_t rgb[256 * 3];
        int count = 0;
        for (; first + count < 256 && plan.setDac[first + count]; ++count) {
            rgb[3 * count] = plan.dacs[first + count].r;
            rgb[3 * count + 1] = plan.dacs[first + count].g;
            rgb[3 * count + 2] = plan.dacs[first + count].b;
        }
        SetDacs(static_cast<int16_t>(first), static_cast<int16_t>(count), rgb);
        first += count;
    }
}

// The rows the file held, with the block's upper-left corner at (left, top); pixels
// beyond the page are not drawn.
void DrawPicture(const DecodedPicture& picture, const PictureColourPlan& plan, int left, int top) {
    const int maxX = GetMaxX(), maxY = GetMaxY();
    // Cutting the columns here spares a test per pixel. With left -10, width 400 and maxX 319, x
    // runs from 10 to 329; a picture wholly to one side gives lastX < firstX and draws nothing.
    const int firstX = std::max(0, -left), lastX = std::min(picture.width - 1, maxX - left);
    const int16_t colourBefore = GetColor();
    // No colour number is -1, so the first pixel drawn always sets the colour; after that SetColor
    // is called only when the number changes.
    int colour = -1;
    for (int y = 0; y < picture.height; ++y) {
        const int screenY = top + y;
        if (!picture.rowDecoded[y] || screenY < 0 || screenY > maxY) continue;
        const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
        for (int x = firstX; x <= lastX; ++x) {
            if (plan.colourOf[row[x]] != colour) {
                colour = plan.colourOf[row[x]];
                SetColor(static_cast<int16_t>(colour));
            }
            DrawPoint(static_cast<int16_t>(left + x), static_cast<int16_t>(screenY));
        }
    }
    SetColor(colourBefore);
}

// Decoding comes before any change to the palette or page, so a file that fails leaves both as
// they were. A bad file is reported in the text modes too.
int16_t ShowPictureFile(const char* name, int16_t flags,
                        bool (*decode)(std::span<const uint8_t>, DecodedPicture&)) {
    std::vector<uint8_t> bytes;
    if (const int16_t result = ReadPictureFile(name, bytes); result != Shown) return result;
    DecodedPicture picture;
    if (!decode(bytes, picture)) return NotThatFormat;
    bytes = {};

    const int mode = GetVideoMode();
    if (ColoursOfMode(mode) == ModeColours::Text) return Shown; // no pixels to draw on
    const bool keepPalette = (flags & PictureKeepPalette) != 0;
    uint8_t dacs[16 * 3];
    // Only here does the plan need the DACs in force; otherwise dacs stays unfilled and null is
    // passed.
    const bool readDacs = keepPalette && ColoursOfMode(mode) == ModeColours::Vga16;
    if (readDacs) GetDacs(0, 16, dacs);
    const PictureColourPlan plan =
        PlanPictureColours(picture, mode, keepPalette, readDacs ? dacs : nullptr);
    if (!keepPalette) LoadPalette(plan);

    int left = picture.left, top = picture.top;
    // The picture's own offset counts from the cursor with this flag, else from the page corner:
    // offset 10 with the cursor at 100 starts at column 110.
    if (flags & PictureAtPosition) {
        left += GetCursorX();
        top += GetCursorY();
    }
    DrawPicture(picture, plan, left, top);
    return Shown;
}

} // namespace

int16_t ShowPcxFile(const char* name, int16_t flags) {
    return ShowPictureFile(name, flags, DecodePcx);
}

int16_t ShowGifFile(const char* name, int16_t flags) {
    return ShowPictureFile(name, flags, DecodeGif);
}
