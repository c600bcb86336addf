// The engines' memory plans: the window size of a dictionary-size selector and the sizes
// of an encoder block, which the extractor also sizes its decoder block by.
#include "codec/plan.h"

#include "codec/codec.h"

uint32_t window_size(unsigned selector) {
    if (selector > CODEC_MAX_SELECTOR) selector = CODEC_MAX_SELECTOR;
    const uint32_t step = 10880; // x per doubling of the window
    uint32_t x = (CODEC_MAX_SELECTOR - selector) * 256;
    uint32_t q = x / step, r = x % step;
    uint32_t b = uint32_t(CODEC_MIN_WINDOW) << q;
    return b + (r * b) / step;
}

void spend_spare(block_layout& l, uint32_t spare) {
    auto widen = [&]() {
        while (l.bucket_bits < MAX_BUCKET_BITS && spare >= (2u << l.bucket_bits)) {
            spare -= 2u << l.bucket_bits;
            l.bucket_bits++;
        }
    };
    auto grow = [&](uint32_t& part, uint32_t target) {
        if (part >= target) return;
        uint32_t more = target - part;
        if (more > (spare & ~15u)) more = spare & ~15u;
        part += more;
        spare -= more;
    };
    widen();
    grow(l.input, round16(PREFERRED_BUFFER + l.history + CODEC_MAX_LENGTH));
    grow(l.output, PREFERRED_BUFFER);
    widen();
    grow(l.input, MAX_BUFFER);
    grow(l.output, MAX_BUFFER);
}

bool engine_plan(unsigned selector, engine_sizes* sizes) {
    if (selector > CODEC_MAX_SELECTOR) return false;
    uint32_t h = window_size(selector);
    uint32_t links = 2 * units(link_bytes(h));
    uint32_t buckets_min = units(2u << MIN_BUCKET_BITS), buckets_max = units(2u << MAX_BUCKET_BITS);
    uint32_t window_units = units(h + CODEC_MAX_LENGTH);
    // The minimum carries two spare units, the preferred size 512 more bytes of input room.
    sizes->minimum = MODEL_AREA_UNITS + buckets_min + links + MIN_BUFFER_UNITS + window_units +
                     MIN_BUFFER_UNITS + 2;
    sizes->preferred = MODEL_AREA_UNITS + buckets_min + links + MIN_BUFFER_UNITS +
                       PREFERRED_BUFFER_UNITS + window_units + PREFERRED_BUFFER_UNITS;
    sizes->maximum = MODEL_AREA_UNITS + buckets_max + links + MAX_BUFFER_UNITS + MAX_BUFFER_UNITS;
    sizes->fast = units(layout_bytes(fast_layout(h)));
    return true;
}
