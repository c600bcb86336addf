// Matches of two and three bytes for a match tree whose buckets hash four bytes: a string
// that shares only two or three bytes with the newest position lies in another bucket, so
// these tables keep, exactly, the newest position with each pair of bytes and a chain of
// positions per hash of three bytes, newest first.
//
// Every entry names a node that an inserted position in the window owns: the oldest
// position's entries are cleared before its node is reused, and a chain link whose node
// has been reused since names a newer position than the one linking to it, which ends the
// chain.
#ifndef CODEC_SHORT_MATCHES_H
#define CODEC_SHORT_MATCHES_H

#include "codec/dictionary.h"

enum : uint32_t {
    PAIR_ENTRIES = 65536,
    TRIPLE_BITS = 15,
    WIDE_KEY = 4, // bytes that a tree bucket hashes
};

inline unsigned triple_hash(const uint8_t* s) {
    const uint32_t v = s[0] | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
    return (v * 0x9E3779B1u) >> (32 - TRIPLE_BITS);
}

// Records a position newer than every other, with its node and its bytes (at least two
// available) at s.
inline void short_add(dictionary* d, const uint8_t* s, uint32_t node, uint32_t available) {
    d->pair_last[key_of(s)] = uint16_t(node);
    if (available < 3) return;
    uint16_t* head = &d->triple_head[triple_hash(s)];
    d->triple_prev[node] = *head;
    *head = uint16_t(node);
}

// Forgets position w before its node is reused.
inline void short_evict(dictionary* d, uint32_t w, uint32_t node) {
    const uint8_t* s = bytes_at(d, w);
    uint16_t* pair = &d->pair_last[key_of(s)];
    if (*pair == node) *pair = DICT_EMPTY;
    uint16_t* head = &d->triple_head[triple_hash(s)];
    if (*head == node) *head = DICT_EMPTY;
}

// The newest position sharing three bytes with the newest position (at s, available
// bytes), else two; only two when cap is 2. Length 0: none.
inline dict_match short_match(const dictionary* d, const uint8_t* s, uint32_t available,
                              uint32_t cap) {
    // without a position of the same two bytes there is none of the same three either
    const uint32_t pair = d->pair_last[key_of(s)];
    if (pair == DICT_EMPTY) return {0, 0};
    if (cap >= 3 && available >= 3) {
        uint32_t node = d->triple_head[triple_hash(s)];
        uint32_t newer = d->newest; // the chain's positions fall from here
        while (node != DICT_EMPTY) {
            const uint32_t pos = position_of(d, node);
            if (pos >= newer) break; // a reused node: the chain ends
            const uint8_t* c = bytes_at(d, pos);
            if (c[0] == s[0] && c[1] == s[1] && c[2] == s[2]) return {pos, 3};
            newer = pos;
            node = d->triple_prev[node];
        }
    }
    return {position_of(d, pair), 2};
}

#endif
