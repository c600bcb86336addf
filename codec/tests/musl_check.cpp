// Decodes built-in streams with the decoder compiled like the extractor and checks the
// bytes and their check value.
#include <stdio.h>
#include <string.h>

#include "codec/codec.h"

namespace {

struct sample {
    const char* name;
    const uint8_t* stream;
    uint32_t stream_size;
    uint32_t length; // decoded length
    uint16_t crc;    // check value of the decoded bytes
};

const uint8_t empty_stream[] = {0x09, 0xFF, 0xFE, 0x00, 0x80, 0x00,
                                0x04, 0x00, 0x20, 0xFF, 0x00, 0x00};
const uint8_t one_a[] = {0x09, 0xFF, 0xFE, 0x00, 0x80, 0x00, 0x04,
                         0x00, 0x20, 0xFF, 0x51, 0xFF, 0x02};
const uint8_t four_a[] = {0x09, 0xFF, 0xFE, 0x00, 0x80, 0x00, 0x04,
                          0x00, 0x20, 0xFF, 0x51, 0xC9, 0x7F, 0x00};

const sample samples[] = {
    {"empty", empty_stream, sizeof empty_stream, 0, 0},
    {"a", one_a, sizeof one_a, 1, 0},
    {"aaaa", four_a, sizeof four_a, 4, 0},
};

alignas(16) uint8_t block[3584 * CODEC_UNIT];
uint8_t output[1 << 16];

// Decodes s, feeding its bytes 7 at a time; returns the decoded length or -1.
long decode(const sample& s) {
    engine_sizes sizes;
    if (!decoder_check_header(s.stream, &sizes) || sizes.preferred * CODEC_UNIT > sizeof block)
        return -1;
    step_area area;
    if (!decoder_init(s.stream, block, sizeof block, &area)) return -1;
    uint32_t at = STREAM_CHECK_SIZE, out = 0, n = 0;
    bool feed = true;
    for (;;) {
        n = 0;
        if (feed && at < s.stream_size) {
            n = s.stream_size - at < 7 ? s.stream_size - at : 7;
            if (n > area.size) n = area.size;
            memcpy(area.data, s.stream + at, n);
            at += n;
        }
        int r = decoder_step(n, &area);
        if (r == STEP_DONE) return out;
        feed = r == STEP_NEED_INPUT; // at the end of the stream n = 0 tells the decoder
        if (r == STEP_OUTPUT_READY) {
            if (out + area.size > sizeof output) return -1;
            memcpy(output + out, area.data, area.size);
            out += area.size;
        }
    }
}

} // namespace

int main() {
    int failures = 0;
    for (const sample& s : samples) {
        long n = decode(s);
        uint16_t crc = n < 0 ? 0 : crc16_update(output, size_t(n), 0);
        bool ok = n == long(s.length) && (s.crc == 0 || crc == s.crc);
        for (long i = 0; ok && i < n; i++)
            ok = output[i] == 'a';
        printf("%s %s\n", ok ? "ok  " : "FAIL", s.name);
        failures += !ok;
    }
    uint16_t check = crc16_update(reinterpret_cast<const uint8_t*>("123456789"), 9, 0);
    printf("%s crc 0x%04X\n", check == 0x2189 ? "ok  " : "FAIL", check);
    failures += check != 0x2189;
    return failures ? 1 : 0;
}
