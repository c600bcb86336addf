// Arbitrary bytes through both picture decoders and the colour planning of every kind of
// mode: no read outside the input, no crash, a consistent picture when one is accepted.
#include "Gif.h"
#include "Pcx.h"
#include "PictureColours.h"

#include <cstdlib>

static void Check(const DecodedPicture& picture) {
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height ||
        picture.rowDecoded.size() != static_cast<size_t>(picture.height) ||
        picture.DecodedRows() == 0 || picture.colours > 256)
        std::abort();
    for (int mode : {4, 6, 9, 12, 16, 18, 19})
        for (bool keep : {false, true}) {
            const PictureColourPlan plan = PlanPictureColours(picture, mode, keep, nullptr);
            const int limit = mode == 19 ? 256 : mode == 6 ? 2 : mode == 4 || mode == 12 ? 4 : 16;
            for (uint8_t colour : plan.colourOf)
                if (colour >= limit) std::abort();
        }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    DecodedPicture picture;
    if (DecodePcx(bytes, picture)) Check(picture);
    if (DecodeGif(bytes, picture)) Check(picture);
    return 0;
}
