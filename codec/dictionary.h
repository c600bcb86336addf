// The encoder's dictionary of window positions: buckets of groups of chains. A bucket
// (chosen by the two bytes at a position) lists groups in increasing key order; a group
// holds every position with the same two bytes, chained in increasing order of the bytes
// that follow. Inserting a position finds its longest match in the same walk.
#ifndef CODEC_DICTIONARY_H
#define CODEC_DICTIONARY_H

#include <stdint.h>
#include <string.h>

enum { DICT_EMPTY = 0xFFFF };

struct dictionary {
    uint16_t* buckets;     // 2^B entries: head node of the bucket's first group
    uint16_t* link_a;      // head: next group's head; other members: prefix length with predecessor
    uint16_t* link_b;      // chain successor
    unsigned bucket_bits;  // B: 9 ... 15, 16 in a block of the fast size
    uint32_t window;       // H: node of position p is p mod H
    const uint8_t* buffer; // bytes from position base on
    uint32_t base;
    uint32_t newest;      // the position being coded (every member lies in [newest - H, newest])
    uint32_t newest_node; // newest mod H
    // What the match tree's last walk or the last coded match learnt: the strings at
    // hint_position and hint_position - hint_back agree over hint_length bytes (0: nothing
    // known).
    uint32_t hint_position;
    uint32_t hint_back;
    uint32_t hint_length;
    // With room for them (a larger block), the match tree keys its buckets on four bytes
    // and these tables find the shorter matches exactly (null: two-byte buckets, no tables).
    uint16_t* pair_last;   // 65,536 entries: node of the newest position with each two bytes
    uint16_t* triple_head; // 2^TRIPLE_BITS: node of the newest position with each triple hash
    uint16_t* triple_prev; // H entries: the next older position with the same triple hash
};

// The bytes at a position of the window.
inline const uint8_t* bytes_at(const dictionary* d, uint32_t pos) {
    return d->buffer + (pos - d->base);
}

// Position of a node in the dictionary (never the newest position's own node).
inline uint32_t position_of(const dictionary* d, uint32_t node) {
    return node <= d->newest_node ? d->newest - (d->newest_node - node)
                                  : d->newest - (d->newest_node + d->window - node);
}

// The two bytes that all members of a group share.
inline unsigned key_of(const uint8_t* s) {
    return s[0] | unsigned(s[1]) << 8;
}

// The bucket of the string at s: its two bytes hashed to B bits. A multiplicative hash
// spreads the pairs of text over the buckets that a small table has (keeping some bits of
// each byte would put letters together with the punctuation and digits that share them).
// A table of 2^16 buckets (the fast size's) gives every pair a bucket of its own.
inline unsigned bucket_of(const dictionary* d, const uint8_t* s) {
    if (d->bucket_bits == 16) return key_of(s);
    return (key_of(s) * 0x9E3779B1u) >> (32 - d->bucket_bits);
}

// The match tree's bucket of the string at s: its first four bytes hashed when the short
// match tables are there, otherwise its two bytes as in the chain dictionary.
inline unsigned tree_bucket(const dictionary* d, const uint8_t* s) {
    if (d->pair_last == nullptr) return bucket_of(d, s);
    uint32_t v;
    memcpy(&v, s, sizeof v);
    return (v * 0x9E3779B1u) >> (32 - d->bucket_bits);
}

// Common prefix of a and b from length on, at most limit (eight bytes at a time while they
// agree; the first differing byte is the lowest set byte of the difference).
inline uint32_t extend(const uint8_t* a, const uint8_t* b, uint32_t length, uint32_t limit) {
    while (length + 8 <= limit) {
        uint64_t x, y;
        memcpy(&x, a + length, 8);
        memcpy(&y, b + length, 8);
        if (x != y) return length + (__builtin_ctzll(x ^ y) >> 3);
        length += 8;
    }
    while (length < limit && a[length] == b[length])
        length++;
    return length;
}

// Notes that the strings at p and back bytes before it agree over length bytes.
inline void dict_learn_hint(dictionary* d, uint32_t p, uint32_t back, uint32_t length) {
    d->hint_position = p;
    d->hint_back = back;
    d->hint_length = length;
}

// What the hint tells a walk from p that compares at most limit bytes: the distance whose
// string agrees with p's (0: none) and over how many bytes.
struct dict_hint {
    uint32_t back, length;
};
inline dict_hint dict_hint_for(const dictionary* d, uint32_t p, uint32_t limit) {
    const uint32_t since = p - d->hint_position;
    const uint32_t length = d->hint_length - since;
    return {d->hint_length > since ? d->hint_back : 0, length < limit ? length : limit};
}

struct dict_match {
    uint32_t position;
    uint32_t length; // 0: no candidate
};

// Empties the bucket table.
void dict_reset(dictionary* d);

// Moves on to the next position (newest + 1; both start at 0) without a division.
inline void dict_advance(dictionary* d) {
    d->newest++;
    if (++d->newest_node == d->window) d->newest_node = 0;
}

// Inserts the newest position with lookahead limit limit and returns its candidate match.
dict_match dict_insert(dictionary* d, uint32_t limit);

// The most recent chain member after candidate m that shares at least m.length bytes.
uint32_t dict_refine(const dictionary* d, dict_match m);

// Removes the oldest position w (= newest - H) if it was inserted.
void dict_remove(dictionary* d, uint32_t w, uint32_t limit);

#endif
