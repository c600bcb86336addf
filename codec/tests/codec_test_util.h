// Drivers of the step interfaces for tests: whole buffers in, whole streams out, with
// chosen read sizes and block sizes.
#ifndef CODEC_TESTS_UTIL_H
#define CODEC_TESTS_UTIL_H

#include <stdint.h>

#include <functional>
#include <vector>

#include "codec/codec.h"

using bytes = std::vector<uint8_t>;

// Encodes data handing the engine reads of reads[i % reads.size()] bytes (empty: as much
// as it has room for); block_units = 0 uses the preferred size; chain: with the chain walk
// of the dictionary instead of the match tree; buckets: how the tree keys its buckets.
bytes encode(const bytes& data, std::vector<uint32_t> reads = {}, uint32_t block_units = 0,
             bool chain = false, encoder_buckets buckets = encoder_buckets::chosen);

// The same for a dictionary-size selector (block_units = 0: the preferred size for it).
bytes encode_for_selector(const bytes& data, unsigned selector, uint32_t block_units, bool chain,
                          encoder_buckets buckets);

struct decoded {
    bool started = false; // header accepted
    bytes data;
    std::vector<uint32_t> chunks; // sizes of the STEP_OUTPUT_READY areas
    unsigned steps = 0;
};

// Decodes stream feeding deliveries of `feed` bytes (0: as much as there is room for).
decoded decode(const bytes& stream, uint32_t feed = 0, uint32_t block_units = 0);

// Reproducible test data.
bytes random_bytes(size_t n, uint32_t seed);
bytes text_bytes(size_t n, uint32_t seed);
bytes binary_bytes(size_t n, uint32_t seed);
bytes run_bytes(size_t n, uint32_t seed);

#endif
