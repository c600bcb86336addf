// Sizes shared by the engines' memory plans.
#ifndef CODEC_LAYOUT_H
#define CODEC_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

#include "codec/codec.h"

inline constexpr uint32_t MODEL_AREA_BYTES = 7168;
inline constexpr uint32_t MIN_BUFFER = 512; // smallest input/output buffer and window slack
inline constexpr uint32_t PREFERRED_BUFFER = 8192;
inline constexpr uint32_t MAX_BUFFER = 65520;
// The decoder keeps this many unread bytes while input may follow.
inline constexpr uint32_t LOOKAHEAD_BYTES = 69;

// The same sizes in memory units.
inline constexpr uint32_t MODEL_AREA_UNITS = MODEL_AREA_BYTES / CODEC_UNIT; // 448
inline constexpr uint32_t MIN_BUFFER_UNITS = MIN_BUFFER / CODEC_UNIT;       // 32
inline constexpr uint32_t PREFERRED_BUFFER_UNITS = PREFERRED_BUFFER / CODEC_UNIT;
inline constexpr uint32_t MAX_BUFFER_UNITS = MAX_BUFFER / CODEC_UNIT; // 4,095

// Ranges of the stream header's fields that a decoder accepts.
inline constexpr uint32_t HEADER_MAX_LENGTH = 16384;  // largest L
inline constexpr uint32_t CHECK_MIN_LENGTH = 16;      // smallest L for decoder_check_header
inline constexpr uint32_t DECODE_MIN_LENGTH = 256;    // smallest L for decoder_init
inline constexpr uint32_t HEADER_MIN_THRESHOLD = 512; // T range
inline constexpr uint32_t HEADER_MAX_THRESHOLD = 32768;

// Block sizes are kept below 2 GB so that every offset fits in 32 bits.
inline constexpr size_t BLOCK_SIZE_LIMIT = 0x7FFFFFFF;

inline uint32_t round16(uint32_t bytes) {
    return (bytes + CODEC_UNIT - 1) & ~uint32_t(CODEC_UNIT - 1);
}
inline uint32_t units(uint32_t bytes) {
    return (bytes + CODEC_UNIT - 1) / CODEC_UNIT;
}
// Takes a part of the spare memory in whole units.
inline uint32_t whole_units(uint32_t bytes) {
    return bytes & ~uint32_t(CODEC_UNIT - 1);
}

// The engines' tables are 16-bit words: an odd block start gives up its first byte.
inline uint8_t* align_block(void* block, size_t* size) {
    uint8_t* p = static_cast<uint8_t*>(block);
    if ((uintptr_t(p) & 1) != 0 && *size > 0) {
        p++;
        (*size)--;
    }
    return p;
}

// Each byte with its bit order reversed: the stream packs bits least significant first,
// the code's extra bits go most significant first.
struct reverse_table {
    uint8_t entry[256];
};

constexpr reverse_table make_reverse_table() {
    reverse_table t{};
    for (unsigned i = 0; i < 256; i++)
        for (unsigned b = 0; b < 8; b++)
            if (i & (1u << b)) t.entry[i] |= uint8_t(0x80 >> b);
    return t;
}

inline constexpr reverse_table reversed_bytes = make_reverse_table();

#endif
