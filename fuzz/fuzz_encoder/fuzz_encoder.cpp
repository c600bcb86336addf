// The encoder's match finders against each other: the chain dictionary, the match tree
// with two-byte buckets and the match tree with four-byte buckets and the short match
// tables must write the same stream, whatever the reads, and the stream must decode to the
// input. The first bytes choose how the rest is repeated (to reach past the window, with a
// changed byte in each copy) and how the reads are split.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "codec/codec.h"
#include "codec/tests/codec_test_util.h"

namespace {

enum { MAX_INPUT = 70000 }; // past two windows

// The fuzzer's bytes copied until the input is `copies` times as long, each copy with one
// byte changed, so that long matches, their ends and the window's edge all come up.
bytes expand(const uint8_t* data, size_t size, unsigned copies, uint32_t seed) {
    bytes b;
    if (size == 0) return b;
    for (unsigned c = 0; c <= copies && b.size() + size <= MAX_INPUT; c++) {
        const size_t at = b.size();
        b.insert(b.end(), data, data + size);
        seed = seed * 1103515245u + 12345u;
        if (c > 0) b[at + (seed >> 8) % size] ^= uint8_t(1 + (seed >> 24) % 255);
    }
    return b;
}

std::vector<uint32_t> reads_from(uint32_t seed) {
    std::vector<uint32_t> reads;
    for (int i = 0; i < 7; i++) {
        seed = seed * 1103515245u + 12345u;
        reads.push_back(1 + (seed >> 16) % 3000);
    }
    return reads;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const unsigned copies = data[0];
    const uint32_t seed = data[1] | uint32_t(data[2]) << 8;
    const bytes input = expand(data + 3, size - 3, copies, seed);

    engine_sizes sizes;
    engine_plan(0, &sizes);
    const bytes chain = encode(input, {}, 0, true);
    const bytes two = encode(input, reads_from(seed), 0);
    const bytes four =
        encode(input, reads_from(seed + 1), sizes.fast, false, encoder_buckets::four_bytes);
    const bytes chosen = encode(input, {}, sizes.fast);
    if (two != chain || four != chain || chosen != chain) __builtin_trap();
    if (decode(chain).data != input) __builtin_trap();
    return 0;
}
