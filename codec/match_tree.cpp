// Insertion walk of the match tree: the new position becomes its bucket's root and the old
// tree is split along the walk into the strings below and above it.
#include "codec/match_tree.h"

#include <string.h>

#include "codec/codec.h"

namespace {

inline const uint8_t* bytes_at(const dictionary* d, uint32_t pos) {
    return d->buffer + (pos - d->base);
}

inline uint32_t position_of(const dictionary* d, uint32_t node) {
    return node <= d->newest_node ? d->newest - (d->newest_node - node)
                                  : d->newest - (d->newest_node + d->window - node);
}

inline unsigned bucket_of(const dictionary* d, const uint8_t* s) {
    unsigned b0 = s[0], b1 = s[1];
    unsigned high = (b1 >> 1) & ((1u << (d->bucket_bits - 8)) - 1);
    return high * 256 + ((b0 * 2) & 255) + (b1 & 1);
}

// Common prefix of a and b from length on, at most limit.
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

// The candidate a walk found: none while the best length is below a pair.
inline dict_match found(uint32_t p, uint32_t best_back, uint32_t best_length) {
    if (best_length < 2) return dict_match{0, 0};
    return dict_match{p - best_back, best_length};
}

// A child link of the node at parent_pos, or empty when its node now holds a newer position.
inline uint16_t valid_child(const dictionary* d, uint16_t child, uint32_t parent_pos) {
    return child != DICT_EMPTY && position_of(d, child) < parent_pos ? child : uint16_t(DICT_EMPTY);
}

} // namespace

void tree_evict(dictionary* d, uint32_t w) {
    uint16_t* root = &d->buckets[bucket_of(d, bytes_at(d, w))];
    // w is normally exactly H before the newest position, which has the same node.
    const uint32_t node = d->newest - w == d->window ? d->newest_node : w % d->window;
    if (*root == node) *root = DICT_EMPTY;
}

namespace {

// The insertion walk; Search also tracks the best match on the way. A node's two links
// share one pair of words, so both children are on the cache line the walk loads.
template <bool Search> dict_match insert_walk(dictionary* d, uint32_t limit, uint32_t cap) {
    uint16_t* const links = d->tree_links;
    const uint32_t p = d->newest;
    const uint16_t node = uint16_t(d->newest_node);
    const uint32_t window = d->window;
    const uint8_t* s = bytes_at(d, p);
    // Distance back from p of a node's position (the node of p itself counts as H back).
    auto back_of = [node, window](uint32_t n) {
        uint32_t back = uint32_t(node) - n;
        return int32_t(back) <= 0 ? back + window : back;
    };
    uint16_t* root = &d->buckets[bucket_of(d, s)];
    uint32_t cur = *root;
    *root = node;
    if (limit >= 3) {
        // The next position's walk starts at its bucket's root: fetch its links and bytes.
        const uint32_t next_root = d->buckets[bucket_of(d, s + 1)];
        if (next_root != DICT_EMPTY && back_of(next_root) < window) {
            __builtin_prefetch(&links[2 * next_root]);
            __builtin_prefetch(s - back_of(next_root));
        }
    }

    uint32_t below = 2u * node + TREE_SMALLER; // link where the next string below p hangs
    uint32_t above = 2u * node + TREE_LARGER;  // link where the next string above p hangs
    uint32_t len_below = 0, len_above = 0;
    uint32_t parent_back = 0;
    uint32_t best_back = 0;
    uint32_t best_length = 1; // a match needs the two key bytes

    while (cur != DICT_EMPTY) {
        const uint32_t back = back_of(cur);
        if (back <= parent_back || back >= window) break; // the link's node has been reused
        const uint8_t* cs = s - back;
        const uint32_t length = extend(s, cs, len_below < len_above ? len_below : len_above, limit);
        if (Search) {
            uint32_t capped = length < cap ? length : cap;
            bool better = capped > best_length;
            best_length = better ? capped : best_length;
            best_back = better ? back : best_back;
        }
        if (length == limit && limit == CODEC_MAX_LENGTH) {
            // Equal over L bytes: p replaces the older string, which no later search needs.
            const uint32_t cpos = p - back;
            links[below] = valid_child(d, links[2 * cur + TREE_SMALLER], cpos);
            links[above] = valid_child(d, links[2 * cur + TREE_LARGER], cpos);
            return found(p, best_back, best_length);
        }
        // cur's string is below p's when they differ before the limit with cur's byte
        // smaller; the walk goes on along its larger link, where the next string below
        // hangs. Otherwise (also when p's string ends inside it) it is above, and the walk
        // goes on along its smaller link.
        uint32_t next;
        if (length < limit && cs[length] < s[length]) {
            links[below] = uint16_t(cur);
            next = below = 2 * cur + TREE_LARGER;
            len_below = length;
        } else {
            links[above] = uint16_t(cur);
            next = above = 2 * cur + TREE_SMALLER;
            len_above = length;
        }
        cur = links[next];
        parent_back = back;
    }
    links[below] = DICT_EMPTY;
    links[above] = DICT_EMPTY;
    return found(p, best_back, best_length);
}

} // namespace

dict_match tree_insert(dictionary* d, uint32_t limit, uint32_t cap) {
    return insert_walk<true>(d, limit, cap);
}

void tree_add(dictionary* d, uint32_t limit) {
    insert_walk<false>(d, limit, 0);
}
