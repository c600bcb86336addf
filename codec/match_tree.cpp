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

} // namespace

void tree_evict(dictionary* d, uint32_t w) {
    uint16_t* root = &d->buckets[bucket_of(d, bytes_at(d, w))];
    if (*root == w % d->window) *root = DICT_EMPTY;
}

namespace {

// The insertion walk; Search also tracks the best match on the way.
template <bool Search> dict_match insert_walk(dictionary* d, uint32_t limit, uint32_t cap) {
    uint16_t* smaller = d->link_a;
    uint16_t* larger = d->link_b;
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

    uint16_t* below = &smaller[node]; // where the next string below p hangs
    uint16_t* above = &larger[node];  // where the next string above p hangs
    uint32_t len_below = 0, len_above = 0;
    uint32_t parent_back = 0;
    dict_match best = {0, 0};
    uint32_t best_length = 1; // a match needs the two key bytes

    while (cur != DICT_EMPTY) {
        const uint32_t back = back_of(cur);
        if (back <= parent_back || back >= window) break; // the link's node has been reused
        const uint32_t cpos = p - back;
        const uint8_t* cs = s - back;
        uint32_t length = extend(s, cs, len_below < len_above ? len_below : len_above, limit);
        if (Search) {
            uint32_t capped = length < cap ? length : cap;
            if (capped > best_length) {
                best_length = capped;
                best.position = cpos;
                best.length = capped;
            }
        }
        if (length == limit && limit == CODEC_MAX_LENGTH) {
            // Equal over L bytes: p replaces the older string, which no later search needs.
            *below = valid_child(d, smaller[cur], cpos);
            *above = valid_child(d, larger[cur], cpos);
            return best;
        }
        uint32_t next;
        if (length < limit && cs[length] < s[length]) {
            *below = uint16_t(cur);
            below = &larger[cur];
            len_below = length;
            next = larger[cur];
        } else {
            // cur's string is greater, or p's string ended inside it
            *above = uint16_t(cur);
            above = &smaller[cur];
            len_above = length;
            next = smaller[cur];
        }
        cur = next;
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
