// The dictionary-size selector of the archive header.
#include "codec/codec.h"

uint32_t window_size(unsigned selector) {
    if (selector > 255) selector = 255;
    const uint32_t step = 10880;
    uint32_t x = (255 - selector) * 256;
    uint32_t q = x / step, r = x % step;
    uint32_t b = uint32_t(1) << (q + 9);
    return b + (r * b) / step;
}
