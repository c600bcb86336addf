// Feeds arbitrary bytes to the decoder with random block and delivery sizes. The first
// bytes choose the sizes and whether a valid header is put in front; the decoder must stay
// inside its buffers and come to an end.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "codec/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const unsigned mode = data[0], block_choice = data[1], split_seed = data[2] | data[3] << 8;
    data += 4;
    size -= 4;

    uint8_t header[STREAM_CHECK_SIZE];
    const uint8_t standard[STREAM_CHECK_SIZE] = {0x09, 0xFF, 0xFE, 0x00, 0x80,
                                                 0x00, 0x04, 0x00, 0x20};
    if (mode & 1) {
        memcpy(header, standard, sizeof header);
        if (mode & 2) {
            // a random window and length, still valid
            header[3] = 0;
            header[4] = uint8_t(2 + (mode >> 2) % 127);
            header[5] = 0;
            header[6] = uint8_t(1 + (mode >> 4) % 64);
        }
    } else {
        if (size < STREAM_CHECK_SIZE) return 0;
        memcpy(header, data, sizeof header);
        data += STREAM_CHECK_SIZE;
        size -= STREAM_CHECK_SIZE;
    }

    engine_sizes sizes;
    if (!decoder_check_header(header, &sizes)) return 0;
    uint32_t units = sizes.minimum + (sizes.maximum - sizes.minimum) * block_choice / 255;
    size_t bytes = size_t(units) * CODEC_UNIT;
    uint8_t* block = static_cast<uint8_t*>(malloc(bytes));
    step_area area;
    codec_decoder decoder = {};
    if (!decoder_init(&decoder, header, block, bytes, &area)) {
        free(block);
        return 0;
    }

    uint32_t seed = split_seed * 2654435761u + 1;
    size_t at = 0;
    bool feed = true;
    uint64_t produced = 0;
    for (unsigned steps = 0;; steps++) {
        uint32_t n = 0;
        if (feed && at < size) {
            seed = seed * 1103515245u + 12345u;
            uint32_t want = 1 + (seed >> 16) % (area.size < 700 ? area.size : 700);
            n = size - at < want ? uint32_t(size - at) : want;
            memcpy(area.data, data + at, n);
            at += n;
        }
        int r = decoder_step(&decoder, n, &area);
        if (r == STEP_DONE) break;
        feed = r == STEP_NEED_INPUT;
        if (r == STEP_OUTPUT_READY) {
            // touch every byte handed out
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < area.size; i++)
                sum = sum + area.data[i];
            produced += area.size;
        }
        if (steps > 100000000) abort(); // a loop without end
    }
    (void)produced;
    free(block);
    return 0;
}
