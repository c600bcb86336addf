// GIF files in the browser build: the page's GIF decoder (gifuct-js, see web/gif.js)
// parses the file and gives the first image's colour indices, rows in display order,
// its place on the logical screen and its colour table (the local one, else the global
// one). The rest is as in the native decoder: no table gives a grey ramp that is not
// loaded into the adapter.
#include "graphics/Gif.h"

#include <emscripten.h>

namespace {

// Decodes the file in the page and keeps the image there; info gets width, height, left,
// top and the number of colours. False when the file holds no decodable image.
EM_JS(int, DecodeInPage, (const uint8_t* data, int size, int maxPixels, int* info), {
    var image =
        Module.kestraDecodeGif ? Module.kestraDecodeGif(HEAPU8.slice(data, data + size)) : null;
    if (!image || image.width <= 0 || image.height <= 0 || image.width * image.height > maxPixels ||
        image.pixels.length < image.width * image.height)
        return 0;
    Module.kestraGifImage = image;
    var values = [
        image.width, image.height, image.left, image.top, Math.min(image.colorTable.length, 256)
    ];
    for (var i = 0; i < 5; i++)
        HEAP32[(info >> 2) + i] = values[i];
    return 1;
});

// Copies the kept image's indices and colour table (3 bytes a colour) and lets it go.
EM_JS(void, TakeFromPage, (uint8_t * pixels, uint8_t* palette), {
    var image = Module.kestraGifImage;
    Module.kestraGifImage = null;
    HEAPU8.set(image.pixels.subarray(0, image.width * image.height), pixels);
    var colours = Math.min(image.colorTable.length, 256);
    for (var i = 0; i < colours; i++)
        for (var c = 0; c < 3; c++)
            HEAPU8[palette + i * 3 + c] = image.colorTable[i][c] & 255;
});

} // namespace

bool DecodeGif(std::span<const uint8_t> file, DecodedPicture& picture) {
    picture = DecodedPicture{};
    int info[5];
    if (file.empty() || !DecodeInPage(file.data(), static_cast<int>(file.size()),
                                      static_cast<int>(MaxPicturePixels), info))
        return false;
    picture.kind = PictureKind::Gif;
    picture.width = info[0];
    picture.height = info[1];
    picture.left = info[2];
    picture.top = info[3];
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
    picture.rowDecoded.assign(picture.height, 1);
    uint8_t palette[768] = {};
    TakeFromPage(picture.pixels.data(), palette);
    if (info[4] <= 0) {
        picture.paletteInFile = false;
        picture.colours = 256;
        for (int i = 0; i < 256; ++i) {
            const uint8_t v = static_cast<uint8_t>(i);
            picture.palette[i] = {v, v, v};
        }
        return true;
    }
    picture.colours = info[4];
    for (int i = 0; i < picture.colours; ++i)
        picture.palette[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
    return true;
}
