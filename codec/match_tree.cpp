// Insertion walk of the match tree: the new position becomes its bucket's root and the old
// tree is split along the walk into the strings below and above it.
#include "codec/match_tree.h"

#include <string.h>

#include "codec/codec.h"
#include "codec/compare16.h"
#include "codec/short_matches.h"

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

// Thirty-two bytes compared as two sixteen-byte halves, the masks joined.
inline compare16 compare_32(const uint8_t* a, const uint8_t* b) {
    const compare16 low = compare_16(a, b), high = compare_16(a + 16, b + 16);
    return {low.differ | high.differ << 16, low.smaller | high.smaller << 16};
}

// Common prefix of a and b from `from` on (the bytes before agree), at most limit, sixteen
// bytes at a time.
inline uint32_t extend_common(const uint8_t* a, const uint8_t* b, uint32_t from, uint32_t limit) {
    while (from + 16 <= limit) {
        const uint32_t diff = compare_16(a + from, b + from).differ;
        if (diff != 0) return from + uint32_t(__builtin_ctz(diff));
        from += 16;
    }
    while (from + 8 <= limit) {
        uint64_t x = load8(a + from), y = load8(b + from);
        if (x != y) return from + first_difference(x, y);
        from += 8;
    }
    while (from < limit && a[from] == b[from])
        from++;
    return from;
}

// The insertion walk that also tracks the best match on the way.
dict_match search_walk(dictionary* d, uint32_t limit, uint32_t cap) {
    uint16_t* const smaller = d->link_a;
    uint16_t* const larger = d->link_b;
    const uint32_t p = d->newest;
    const uint32_t node = d->newest_node;
    const uint32_t window = d->window;
    const uint8_t* const s = bytes_at(d, p);
    uint16_t* root = &d->buckets[tree_bucket(d, s)];
    uint32_t cur = *root;
    *root = uint16_t(node);

    // An earlier walk's equal strings: the node at the same distance agrees with p at least
    // as far as they reach.
    const dict_hint hint = dict_hint_for(d, p, limit);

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
                if (back == hint.back && hint.length > length) length = hint.length;
            }
            length = extend_common(s, cs, length, limit);
        }
        const uint32_t capped = length < cap ? length : cap;
        if (capped > best_length) {
            best_length = capped;
            best.position = p - back;
            best.length = capped;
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
                dict_learn_hint(d, p, back, length);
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

// One insertion walk without a search, taken a node at a time so that two can run side by
// side: their nodes lie in different trees, and the processor overlaps the two chains of
// loads. The side a node goes to is chosen without a branch (it is as often one as the
// other), which keeps a wrong guess in one walk from throwing away the other's work.
struct add_walk {
    const uint8_t* s; // p's bytes
    uint16_t* below;  // where the next string below p hangs
    uint16_t* above;  // where the next string above p hangs
    uint32_t p, node; // p and its node
    uint32_t cur;     // the node to visit next
    uint32_t parent_back, len_below, len_above;
    uint32_t limit;
    dict_hint hint; // see search_walk
};

inline void start_walk(dictionary* d, add_walk& w, uint32_t p, uint32_t node, uint32_t limit) {
    w.s = bytes_at(d, p);
    w.p = p;
    w.node = node;
    uint16_t* root = &d->buckets[tree_bucket(d, w.s)];
    w.cur = *root;
    *root = uint16_t(node);
    w.below = &d->link_a[node];
    w.above = &d->link_b[node];
    w.parent_back = w.len_below = w.len_above = 0;
    w.limit = limit;
    w.hint = dict_hint_for(d, p, limit);
}

enum { PAIRED_STEPS = 16 };

template <typename T> inline T* select_pointer(uintptr_t mask, T* yes, T* no) {
    return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(yes) & mask) |
                                (reinterpret_cast<uintptr_t>(no) & ~mask));
}
inline uint32_t select32(uint32_t mask, uint32_t yes, uint32_t no) {
    return (yes & mask) | (no & ~mask);
}

// Visits the next node; false once the walk has ended (its last links written). Branchless
// chooses the side without a branch (for two walks side by side); alone, a walk runs
// faster on the processor's guesses.
template <bool Branchless>
__attribute__((always_inline)) inline bool add_step(dictionary* d, add_walk& w) {
    const uint32_t window = d->window;
    const uint32_t cur = w.cur;
    uint32_t back = w.node - cur;
    back += int32_t(back) <= 0 ? window : 0;
    if (cur == DICT_EMPTY || back <= w.parent_back || back >= window) {
        *w.below = DICT_EMPTY;
        *w.above = DICT_EMPTY;
        return false;
    }
    const uint8_t* cs = w.s - back;
    uint32_t length = w.len_below < w.len_above ? w.len_below : w.len_above;
    bool other_first;
    compare16 c;
    uint64_t x, y;
    if (!Branchless && length < w.limit && cs[length] != w.s[length]) {
        // alone: most nodes differ at once
        other_first = cs[length] < w.s[length];
    } else if (Branchless && length + 32 <= w.limit &&
               // one comparison settles most nodes, where one of eight bytes would often
               // leave the branch to a wrong guess; the side comes from the same loads.
               // Thirty-two bytes: text agrees over sixteen at one node in five.
               (c = compare_32(w.s + length, cs + length)).differ != 0) {
        other_first = first_smaller(c);
        length += uint32_t(__builtin_ctz(c.differ));
    } else if (!Branchless && length + 8 <= w.limit &&
               (x = load8(w.s + length)) != (y = load8(cs + length))) {
        length += first_difference(x, y);
        other_first = string_order(y) < string_order(x);
    } else {
        // the bytes compared above all agree (eight or sixteen), or the limit is near
        if (back == w.hint.back && w.hint.length > length) length = w.hint.length;
        length = extend_common(w.s, cs, length, w.limit);
        if (length == CODEC_MAX_LENGTH) {
            // Equal over L bytes: p replaces the older string.
            *w.below = valid_child(d, d->link_a[cur], w.p - back);
            *w.above = valid_child(d, d->link_b[cur], w.p - back);
            dict_learn_hint(d, w.p, back, length);
            return false;
        }
        other_first = length < w.limit && cs[length] < w.s[length];
    }
    if (!Branchless) {
        if (other_first) {
            *w.below = uint16_t(cur);
            w.below = &d->link_b[cur];
            w.len_below = length;
            w.cur = *w.below;
        } else {
            *w.above = uint16_t(cur);
            w.above = &d->link_a[cur];
            w.len_above = length;
            w.cur = *w.above;
        }
        w.parent_back = back;
        return true;
    }
    // cur below p: it hangs on the lower side and p's strings continue on its larger side
    const uintptr_t side = -uintptr_t(other_first);
    *select_pointer(side, w.below, w.above) = uint16_t(cur);
    uint16_t* next = select_pointer(side, &d->link_b[cur], &d->link_a[cur]);
    w.below = select_pointer(side, next, w.below);
    w.above = select_pointer(side, w.above, next);
    w.len_below = select32(uint32_t(side), length, w.len_below);
    w.len_above = select32(uint32_t(side), w.len_above, length);
    w.parent_back = back;
    w.cur = *next;
    return true;
}

void add_alone(dictionary* d, uint32_t limit) {
    add_walk w;
    start_walk(d, w, d->newest, d->newest_node, limit);
    while (add_step<false>(d, w)) {
    }
}

} // namespace

dict_match tree_insert(dictionary* d, uint32_t limit, uint32_t cap) {
    if (d->pair_last == nullptr) return search_walk(d, limit, cap);
    // Four-byte buckets: a match of four bytes or more is in p's tree, a shorter one comes
    // from the short match tables.
    const uint8_t* s = bytes_at(d, d->newest);
    dict_match m = {0, 0};
    if (limit >= WIDE_KEY) {
        if (cap >= WIDE_KEY)
            m = search_walk(d, limit, cap);
        else
            add_alone(d, limit);
    }
    if (m.length < WIDE_KEY) m = short_match(d, s, limit, cap);
    short_add(d, s, d->newest_node, limit);
    return m;
}

bool tree_add_two(dictionary* d, uint32_t limit, uint32_t evict) {
    const uint32_t p = d->newest, node = d->newest_node;
    const uint32_t q = p + 1, q_node = node + 1 == d->window ? 0 : node + 1;
    const unsigned first = tree_bucket(d, bytes_at(d, p));
    if (tree_bucket(d, bytes_at(d, q)) == first) return false;
    // q's node holds q - H until q takes it over; only a string of p's bucket can be met
    if (q >= d->window && tree_bucket(d, bytes_at(d, q - d->window)) == first) return false;
    add_walk a, b;
    start_walk(d, a, p, node, limit);
    if (d->pair_last != nullptr) short_add(d, a.s, node, limit);
    if (evict != NO_POSITION) tree_evict(d, evict, q_node);
    start_walk(d, b, q, q_node, limit);
    if (d->pair_last != nullptr) short_add(d, b.s, q_node, limit);
    // Side by side while the walks are short; a walk that goes on longer is likely to go
    // the same way many times, which the processor's guesses do better.
    bool more_a = true, more_b = true;
    for (unsigned steps = 0; more_a && more_b && steps < PAIRED_STEPS; steps++) {
        more_a = add_step<true>(d, a);
        more_b = add_step<true>(d, b);
    }
    while (more_a)
        more_a = add_step<false>(d, a);
    while (more_b)
        more_b = add_step<false>(d, b);
    return true;
}

void tree_add(dictionary* d, uint32_t limit) {
    if (d->pair_last == nullptr) return add_alone(d, limit);
    if (limit >= WIDE_KEY) add_alone(d, limit);
    short_add(d, bytes_at(d, d->newest), d->newest_node, limit);
}
