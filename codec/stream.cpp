// The dictionary-size selector of the archive header.
#include "codec/codec.h"

uint32_t window_size(unsigned selector) {
    if (selector > CODEC_MAX_SELECTOR) selector = CODEC_MAX_SELECTOR;
    const uint32_t step = 10880; // x per doubling of the window
    uint32_t x = (CODEC_MAX_SELECTOR - selector) * 256;
    uint32_t q = x / step, r = x % step;
    uint32_t b = uint32_t(CODEC_MIN_WINDOW) << q;
    return b + (r * b) / step;
}
