// The engines' memory plans: the window size of a selector and how the encoder's block is
// divided. The extractor sizes its decoder block from these plans without linking the
// encoder.
#ifndef CODEC_PLAN_H
#define CODEC_PLAN_H

#include <stdint.h>

#include "codec/layout.h"
#include "codec/short_matches.h"

enum {
    MIN_BUCKET_BITS = 9,
    MAX_BUCKET_BITS = 15,
    FAST_BUCKET_BITS = 16, // a bucket for every pair of bytes
};

// The parts of an encoder block, in their order.
struct block_layout {
    uint32_t history;
    unsigned bucket_bits;
    uint32_t input, output;
    bool short_tables; // four-byte tree buckets with the short match tables
};

inline uint32_t link_bytes(uint32_t history) {
    return round16(2 * history);
}

inline uint32_t short_table_bytes(uint32_t history) {
    return 2 * PAIR_ENTRIES + (2u << TRIPLE_BITS) + link_bytes(history);
}

inline uint32_t layout_bytes(const block_layout& l) {
    return MODEL_AREA_BYTES + (2u << l.bucket_bits) + 2 * link_bytes(l.history) + l.input +
           l.output + (l.short_tables ? short_table_bytes(l.history) : 0);
}

// The layout of the fast size: a bucket table wider than the plans' (a bucket per pair of
// bytes: a quarter faster on compressed data than 2^15 buckets), the short match tables,
// the largest input buffer and the preferred output buffer.
inline block_layout fast_layout(uint32_t history) {
    return {history, FAST_BUCKET_BITS, MAX_BUFFER, PREFERRED_BUFFER, true};
}

inline uint32_t min_input(uint32_t history) {
    return round16(MIN_BUFFER + history + CODEC_MAX_LENGTH);
}

// Spends spare memory: the bucket table first, then the buffers towards their preferred
// sizes, the bucket table again, then both buffers to their largest.
void spend_spare(block_layout& l, uint32_t spare);

#endif
