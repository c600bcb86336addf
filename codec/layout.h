// Sizes shared by the engines' memory plans.
#ifndef CODEC_LAYOUT_H
#define CODEC_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

#include "codec/codec.h"

enum {
    MODEL_AREA_BYTES = 7168,
    MIN_BUFFER = 512, // smallest input/output buffer and smallest window slack
    PREFERRED_BUFFER = 8192,
    MAX_BUFFER = 65520,
    LOOKAHEAD_BYTES = 69, // the decoder keeps this many unread bytes while input may follow
};

inline uint32_t round16(uint32_t bytes) {
    return (bytes + 15) & ~uint32_t(15);
}
inline uint32_t units(uint32_t bytes) {
    return (bytes + 15) / 16;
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
