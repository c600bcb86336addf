// The codec compiled like the extractor (static, musl, no C++ runtime): decodes built-in
// streams, then encodes generated data and decodes it again in a decoder block of the
// minimum size, checking bytes and check value.
#include <stdio.h>
#include <string.h>

#include "codec/codec.h"

namespace {

// A zero crc means the check value is not compared, so a sample whose real check value is 0 would
// go unchecked. All three entries use 0 and are judged by their length and by holding nothing but
// the letter 'a'.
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

// Shared by both decoding routines: decode hands over all of it, decode_compare only the stream's
// minimum size, so their runs must not overlap.
alignas(16) uint8_t block[3584 * CODEC_UNIT];
uint8_t output[1 << 16];

// Decodes s, feeding its bytes 7 at a time; returns the decoded length or -1.
long decode(const sample& s) {
    engine_sizes sizes;
    if (!decoder_check_header(s.stream, &sizes) || sizes.preferred * CODEC_UNIT > sizeof block)
        return -1;
    step_area area;
    static codec_decoder d;
    if (!decoder_init(&d, s.stream, block, sizeof block, &area)) return -1;
    // Input starts after the first STREAM_CHECK_SIZE bytes, which decoder_init has already been
    // given through s.stream.
    uint32_t at = STREAM_CHECK_SIZE, out = 0, n = 0;
    bool feed = true;
    for (;;) {
        n = 0;
        if (feed && at < s.stream_size) {
            n = s.stream_size - at < 7 ? s.stream_size - at : 7;
            // The area limits a delivery too, and since each step may change it, its size is read
            // again every time.
            if (n > area.size) n = area.size;
            memcpy(area.data, s.stream + at, n);
            at += n;
        }
        int r = decoder_step(&d, n, &area);
        if (r == STEP_DONE) return out;
        // After STEP_OUTPUT_READY the area describes output, so nothing may be copied into it; the
        // next step gets n = 0 just to carry on.
        feed = r == STEP_NEED_INPUT; // at the end of the stream n = 0 tells the decoder
        if (r == STEP_OUTPUT_READY) {
            if (out + area.size > sizeof output) return -1;
            memcpy(output + out, area.data, area.size);
            out += area.size;
        }
    }
}

// Text-like words, runs and noise.
uint32_t make_data(uint8_t* out, uint32_t n) {
    static const char* words[] = {"archive ", "stream ", "of ", "the ", "token\r\n", "window "};
    // The fixed seed gives the same data on every run. The first round makes it 3429651764: kind
    // is 52332 % 10 = 2, a word, and the word index is 1, so the data begins with "stream ".
    uint32_t seed = 7, i = 0;
    while (i < n) {
        seed = seed * 1103515245u + 12345u;
        unsigned kind = (seed >> 16) % 10;
        if (kind < 7) {
            for (const char* w = words[(seed >> 8) % 6]; *w && i < n; w++)
                out[i++] = uint8_t(*w);
        } else if (kind < 9) {
            // A run is 0 to 299 bytes long. An empty one writes nothing, but the seed still moves
            // on, and the i < n test cuts the last run at the end of the buffer.
            for (unsigned k = 0; k < (seed >> 20) % 300 && i < n; k++)
                out[i++] = uint8_t(seed >> 24);
        } else {
            out[i++] = uint8_t(seed >> 13);
        }
    }
    return n;
}

enum { DATA_SIZE = 200000 };
uint8_t data[DATA_SIZE];
// Room for 225064 bytes, so data that does not shrink has some slack; encode_data gives up rather
// than write past it.
uint8_t stream[DATA_SIZE + DATA_SIZE / 8 + 64];
alignas(16) uint8_t encoder_block[CODEC_DECODER_MEMORY];

// Encodes data into stream; returns the stream's length or -1.
long encode_data(uint32_t n) {
    step_area area;
    static codec_encoder e;
    if (!encoder_init(&e, 0, encoder_block, sizeof encoder_block, &area)) return -1;
    uint32_t at = 0, out = 0, give = 0;
    bool feed = true;
    for (;;) {
        give = 0;
        if (feed) {
            // Once at reaches n this gives 0, the only sign of the end the encoder gets, as the
            // total is never passed to it.
            give = n - at < area.size ? n - at : area.size;
            memcpy(area.data, data + at, give);
            at += give;
        }
        int r = encoder_step(&e, give, &area);
        if (r == STEP_DONE) return out;
        feed = r == STEP_NEED_INPUT;
        if (r == STEP_OUTPUT_READY) {
            if (out + area.size > sizeof stream) return -1;
            memcpy(stream + out, area.data, area.size);
            out += area.size;
        }
    }
}

// Decodes stream in a minimum block with deliveries of 1 ... 97 bytes, comparing as it
// goes; true when every byte came back.
bool decode_compare(uint32_t stream_size, uint32_t n) {
    engine_sizes sizes;
    if (!decoder_check_header(stream, &sizes)) return false;
    if (sizes.minimum * CODEC_UNIT > sizeof block) return false;
    step_area area;
    static codec_decoder d;
    // Passing the minimum rather than sizeof block keeps the decoder from relying on the larger
    // buffer behind it.
    if (!decoder_init(&d, stream, block, sizes.minimum * CODEC_UNIT, &area)) return false;
    uint32_t at = STREAM_CHECK_SIZE, out = 0, turn = 0;
    uint16_t crc = 0;
    bool feed = true;
    for (;;) {
        uint32_t give = 0;
        if (feed && at < stream_size) {
            // Sizes go 1, 2 ... 97 and then 1 again. Only deliveries advance turn, so steps that
            // just drain output do not skip a size.
            give = 1 + turn++ % 97;
            if (give > stream_size - at) give = stream_size - at;
            if (give > area.size) give = area.size;
            memcpy(area.data, stream + at, give);
            at += give;
        }
        int r = decoder_step(&d, give, &area);
        if (r == STEP_DONE) break;
        feed = r == STEP_NEED_INPUT;
        if (r == STEP_OUTPUT_READY) {
            // The length test comes first, so memcmp never reads beyond the n bytes of the
            // original.
            if (out + area.size > n || memcmp(area.data, data + out, area.size) != 0) return false;
            crc = crc16_update(area.data, area.size, crc);
            out += area.size;
        }
    }
    // Matching pieces alone would accept a stream that ends early, hence out == n. The check value
    // built piece by piece must also equal the one taken over data in a single pass.
    return out == n && decoder_stream_complete(&d) && crc == crc16_update(data, n, 0);
}

} // namespace

int main() {
    int failures = 0;
    for (const sample& s : samples) {
        long n = decode(s);
        // A failed decode returns -1, which as a size_t would be an enormous length, so it is kept
        // away from crc16_update.
        uint16_t crc = n < 0 ? 0 : crc16_update(output, size_t(n), 0);
        bool ok = n == long(s.length) && (s.crc == 0 || crc == s.crc);
        for (long i = 0; ok && i < n; i++)
            ok = output[i] == 'a';
        printf("%s %s\n", ok ? "ok  " : "FAIL", s.name);
        failures += !ok;
    }
    // The length 9 leaves out the string's terminating zero.
    uint16_t check = crc16_update(reinterpret_cast<const uint8_t*>("123456789"), 9, 0);
    printf("%s crc 0x%04X\n", check == 0x2189 ? "ok  " : "FAIL", check);
    failures += check != 0x2189;

    uint32_t n = make_data(data, DATA_SIZE);
    long size = encode_data(n);
    // The size test must come first: -1 cast to uint32_t would pass as a stream of 4294967295
    // bytes.
    bool round = size > 0 && decode_compare(uint32_t(size), n);
    printf("%s round trip of %u bytes through %ld\n", round ? "ok  " : "FAIL", n, size);
    failures += !round;
    return failures ? 1 : 0;
}
