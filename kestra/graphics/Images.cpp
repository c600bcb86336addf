// Image blocks: a buffer holds one byte per pixel, top row first. The width in bytes the
// callers pass is the mode's packed width (pixels divided by the pixels one byte holds in
// that mode), so a block is widthBytes x pixels-per-byte pixels wide. The block's
// lower-left corner is the position; pixels off the page read as 0 and are not written.
#include "graphics/Kit.h"
#include "graphics/KitState.h"

namespace {

int BlockWidth(int16_t widthBytes) {
    return widthBytes > 0 ? widthBytes * ModeInfoOf(KitMode).pixelsPerByte : 0;
}

// Copies one row of the block between buffer and page, cut at the page edges.
void PutRow(const uint8_t* source, int x, int y, int width, bool mirrored) {
    if (y < 0 || y >= KitHeight) return;
    uint8_t* row = KitPixels + size_t(y) * KitWidth;
    for (int i = 0; i < width; ++i) {
        const int px = x + i;
        if (px < 0 || px >= KitWidth) continue;
        if (!mirrored) {
            row[px] = source[i];
        } else {
            const uint8_t c = source[width - 1 - i];
            if (c != 0) row[px] = c;
        }
    }
}

void Put(const uint8_t* buffer, int16_t widthBytes, int16_t height, bool mirrored) {
    const int width = BlockWidth(widthBytes);
    if (!buffer || width <= 0 || height <= 0) return;
    const int top = KitY - height + 1;
    for (int r = 0; r < height; ++r)
        PutRow(buffer + size_t(r) * width, KitX, top + r, width, mirrored);
    NoteDrawn();
}

} // namespace

int32_t ImageBufferSize(int16_t width, int16_t height) {
    if (width <= 0 || height <= 0) return 0;
    return int32_t(width) * int32_t(height);
}

void GetImage(uint8_t* buffer, int16_t widthBytes, int16_t height) {
    const int width = BlockWidth(widthBytes);
    if (!buffer || width <= 0 || height <= 0) return;
    const int top = KitY - height + 1;
    for (int r = 0; r < height; ++r) {
        uint8_t* out = buffer + size_t(r) * width;
        const int y = top + r;
        for (int i = 0; i < width; ++i) {
            const int x = KitX + i;
            out[i] = OnPage(x, y) ? KitPixels[size_t(y) * KitWidth + x] : 0;
        }
    }
}

void PutImage(const uint8_t* buffer, int16_t widthBytes, int16_t height) {
    Put(buffer, widthBytes, height, false);
}

void PutImageMirrored(const uint8_t* buffer, int16_t widthBytes, int16_t height) {
    Put(buffer, widthBytes, height, true);
}
