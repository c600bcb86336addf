// The decoder's table of the tree's top levels, built whole when the tree has changed
// much (new symbols, first uses, rescales) and otherwise filled again below the slot whose
// content has changed.
#include <string.h>

#include "codec/model.h"

namespace {

inline unsigned place_of(unsigned depth, unsigned bits) {
    return bits << 3 | (depth + 1);
}

// Fills the entries of the walks that reach slot n after `depth` bits (their low bits
// `bits`).
void fill(model* m, unsigned n, unsigned depth, unsigned bits) {
    model_top* t = &m->top;
    const unsigned c = m->a->content[n];
    if (depth < MODEL_TOP_BITS) t->place[n] = uint8_t(place_of(depth, bits));
    if (depth == MODEL_TOP_BITS || (c & MODEL_LEAF)) {
        const uint16_t e = uint16_t(n | depth << TOP_DEPTH_SHIFT);
        for (unsigned v = bits; v < MODEL_TOP_ENTRIES; v += 1u << depth)
            t->entry[v] = e;
        return;
    }
    if (c + 1 >= m->used) {
        t->usable = false; // only a damaged tree: the decoder walks bit by bit
        return;
    }
    fill(m, c, depth + 1, bits);
    fill(m, c + 1, depth + 1, bits | 1u << depth);
}

} // namespace

void model_build_top(model* m) {
    model_top* t = &m->top;
    memset(t->place, 0, sizeof t->place);
    t->usable = true;
    t->stale = false;
    t->stale_walks = 0;
    fill(m, 0, 0, 0);
}

void model_top_refill(model* m, unsigned slot) {
    model_top* t = &m->top;
    const unsigned place = t->place[slot];
    const unsigned depth = (place & 7) - 1, bits = place >> 3;
    // Still there? Follow the bits from the root.
    const uint16_t* content = m->a->content;
    unsigned n = 0;
    for (unsigned d = 0; d < depth && n < m->used; d++) {
        const unsigned c = content[n];
        if (c & MODEL_LEAF) break;
        n = c + ((bits >> d) & 1);
    }
    if (n != slot) {
        t->place[slot] = 0;
        return;
    }
    fill(m, slot, depth, bits);
}
