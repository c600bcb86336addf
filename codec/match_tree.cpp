// Insertion walk of the match tree: the new position becomes its bucket's root and the old
// tree is split along the walk into the strings below and above it.
#include "codec/match_tree.h"

#include <string.h>

#include "codec/codec.h"

namespace {

// A child link of the node at parent_pos, or empty when its node now holds a newer position.
inline uint16_t valid_child(const dictionary* d, uint16_t child, uint32_t parent_pos) {
    return child != DICT_EMPTY && position_of(d, child) < parent_pos ? child : uint16_t(DICT_EMPTY);
}

inline uint64_t load8(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

// The bytes of an 8-byte load in string order, first byte highest.
inline uint64_t string_order(uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return v;
#else
    return __builtin_bswap64(v);
#endif
}

// Index of the first differing byte of two 8-byte loads that differ.
inline uint32_t first_difference(uint64_t x, uint64_t y) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return uint32_t(__builtin_clzll(x ^ y)) >> 3;
#else
    return uint32_t(__builtin_ctzll(x ^ y)) >> 3;
#endif
}

// Common prefix of a and b from `from` on (the bytes before agree), at most limit, eight
// bytes at a time.
inline uint32_t extend8(const uint8_t* a, const uint8_t* b, uint32_t from, uint32_t limit) {
    while (from + 8 <= limit) {
        uint64_t x = load8(a + from), y = load8(b + from);
        if (x != y) return from + first_difference(x, y);
        from += 8;
    }
    while (from < limit && a[from] == b[from])
        from++;
    return from;
}

} // namespace

namespace {

// The insertion walk; Search also tracks the best match on the way.
template <bool Search> dict_match insert_walk(dictionary* d, uint32_t limit, uint32_t cap) {
    uint16_t* const smaller = d->link_a;
    uint16_t* const larger = d->link_b;
    const uint32_t p = d->newest;
    const uint32_t node = d->newest_node;
    const uint32_t window = d->window;
    const uint8_t* const s = bytes_at(d, p);
    uint16_t* root = &d->buckets[bucket_of(d, s)];
    uint32_t cur = *root;
    *root = uint16_t(node);

    // An earlier walk's equal strings: the node at the same distance agrees with p at least
    // as far as they reach.
    const uint32_t since_hint = p - d->hint_position;
    const uint32_t hint_back = d->hint_length > since_hint ? d->hint_back : 0;
    uint32_t hint_length = d->hint_length - since_hint;
    if (hint_length > limit) hint_length = limit;

    uint16_t* below = &smaller[node]; // where the next string below p hangs
    uint16_t* above = &larger[node];  // where the next string above p hangs
    uint32_t len_below = 0, len_above = 0;
    uint32_t parent_back = 0;
    dict_match best = {0, 0};
    uint32_t best_length = 1; // a match needs the two key bytes

    while (cur != DICT_EMPTY) {
        // Distance back from p of the node's position, 1 ... H (the node of p itself
        // counts as H back). A child is older than its parent unless its node has been
        // reused since the link was made.
        uint32_t back = node - cur;
        if (int32_t(back) <= 0) back += window;
        if (back <= parent_back || back >= window) break;
        const uint8_t* cs = s - back;
        uint32_t length = len_below < len_above ? len_below : len_above;
        if (length < limit && cs[length] == s[length]) {
            length++;
            // long agreements are where the hint pays
            if (length + 8 <= limit && load8(s + length) == load8(cs + length)) {
                length += 8;
                if (back == hint_back && hint_length > length) length = hint_length;
            }
            length = extend8(s, cs, length, limit);
        }
        if (Search) {
            uint32_t capped = length < cap ? length : cap;
            if (capped > best_length) {
                best_length = capped;
                best.position = p - back;
                best.length = capped;
            }
        }
        if (length < limit && cs[length] < s[length]) {
            *below = uint16_t(cur);
            below = &larger[cur];
            len_below = length;
            cur = *below;
        } else {
            if (length == CODEC_MAX_LENGTH) {
                // Equal over L bytes: p replaces the older string, which no later search
                // needs.
                *below = valid_child(d, smaller[cur], p - back);
                *above = valid_child(d, larger[cur], p - back);
                d->hint_position = p;
                d->hint_back = back;
                d->hint_length = length;
                return best;
            }
            // cur's string is greater, or p's string ended inside it
            *above = uint16_t(cur);
            above = &smaller[cur];
            len_above = length;
            cur = *above;
        }
        parent_back = back;
    }
    *below = DICT_EMPTY;
    *above = DICT_EMPTY;
    return best;
}

} // namespace

dict_match tree_insert(dictionary* d, uint32_t limit, uint32_t cap) {
    return insert_walk<true>(d, limit, cap);
}

void tree_add(dictionary* d, uint32_t limit) {
    insert_walk<false>(d, limit, 0);
}
