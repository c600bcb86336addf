// The adaptive code tree shared by encoder and decoder. Both run these procedures in the
// same order, so both hold the same tree before every token.
#ifndef CODEC_MODEL_H
#define CODEC_MODEL_H

#include <stdint.h>

enum {
    MODEL_SYMBOLS = 512,     // symbol map entries
    MODEL_SLOTS = 1024,      // node slots
    MODEL_LITERALS = 256,    // symbols 0 ... 255
    MODEL_END = 256,         // end of stream
    MODEL_FIRST_MATCH = 257, // first match symbol
    MODEL_LEAF = 0x8000,     // slot content flag: a leaf holding symbol (content & MODEL_SYMBOL)
    MODEL_SYMBOL = 0x7FFF,   // the symbol of a leaf's content
    MODEL_TOP_BITS = 6,      // levels the decoder's table of the tree's top walks at once
    MODEL_TOP_ENTRIES = 1 << MODEL_TOP_BITS,
    TOP_DEPTH_SHIFT = 12, // a top-level table entry: slot | depth << TOP_DEPTH_SHIFT
    TOP_SLOT = (1 << TOP_DEPTH_SHIFT) - 1,
    MODEL_LEADS = 2048, // run starts recorded by weight (low bits)
    // Symbols the decoder walks from the root while the top's table is out of date before
    // it builds the table again: a first use or a new class often follows soon, mostly in
    // short streams, and building costs as much as a few dozen walks through the top.
    TOP_REBUILD_WAIT = 32,
};

// The fixed area of one stream: 512 map entries and 1,024 slots of three 16-bit words
// (7,168 bytes), zeroed when a stream starts. A slot's parent belongs to its position
// (slots 2j - 1 and 2j are the first and second child of one node, so the child bit is the
// position's parity); weight and content move when slots are exchanged.
struct model_area {
    uint16_t map[MODEL_SYMBOLS];   // symbol -> slot of its leaf
    uint16_t parent[MODEL_SLOTS];  // parent slot (root: 0)
    uint16_t weight[MODEL_SLOTS];  // occurrences, halved on rescale
    uint16_t content[MODEL_SLOTS]; // first child slot, or MODEL_LEAF | symbol
};
static_assert(sizeof(model_area) == 7168, "model area layout");

// The decoder's shortcut through the top MODEL_TOP_BITS levels of the tree. Per value of
// the first bits: the slot the walk reaches and the bits it takes (fewer where it ends at a
// leaf). Every slot above that depth knows its place (its depth and the bits that lead to
// it), so when its content changes only the entries below it are filled again. A slot that has left
// the top keeps a place that no longer leads to it; it is found out when its content next changes.
struct model_top {
    uint16_t entry[MODEL_TOP_ENTRIES]; // slot | bits << TOP_DEPTH_SHIFT
    uint8_t place[MODEL_SLOTS];        // bits << 3 | (depth + 1); 0: none
    bool on;                           // kept up (by the decoder; the encoder does without)
    bool stale;                        // to be built again before it is used
    uint8_t stale_walks;               // symbols decoded without it since it went stale
    bool usable; // false when the tree's top did not allow a table (a damaged stream)
};

struct model {
    model_area* a;
    uint16_t leaves;      // symbols present
    uint16_t used;        // slots in use
    uint16_t count;       // root increments since the last rescale
    uint16_t zero;        // zero boundary S: leaves at or after it need the first-use steps
    uint16_t threshold;   // T: rescale when count exceeds it
    uint16_t width;       // W: symbols per distance class
    uint16_t classes;     // distance classes present
    uint32_t next_growth; // history at which the next class arrives
    bool ordered;         // weights known to be in slot order (from slot 1 on)
    model_top top;
    // Per weight (its low bits): the slot where a run of that weight was last seen to
    // start. A hint, checked before use, so it may be out of date.
    uint16_t lead[MODEL_LEADS];
};

// A symbol's code, root bit in bit 0. Codes longer than 64 bits keep only their length
// (model_code_slots gives their path).
struct model_code_bits {
    uint64_t bits;
    unsigned length;
};

// W for a maximum match length: floor(log2(L - 1)) + 2.
unsigned model_width(unsigned max_length);

// Zeroes the area and builds the initial tree of symbols 0 ... 256. With top_table the
// model keeps the decoder's table of the tree's top.
void model_init(model* m, model_area* area, unsigned threshold, unsigned width,
                bool top_table = false);

void model_add_classes(model* m, uint32_t h);

// Appends the distance classes that h coded bytes (capped at H - 1 by the caller) reach.
inline void model_grow(model* m, uint32_t h) {
    if (h >= m->next_growth) model_add_classes(m, h);
}

// The slot of the leaf of a symbol present in the tree, for the map entry that lags behind
// it (below).
unsigned model_find_leaf(const model* m, unsigned symbol);

// The slot of the leaf of a symbol present in the tree. A first use moves the run of
// zero-weight slots before the used leaf up by one slot without repointing the leaves in
// it, which only a look-up by symbol needs: so the map entry of a symbol not yet updated
// may name a slot below its leaf, never above. The entry is set right when it is found.
inline unsigned model_leaf(const model* m, unsigned symbol) {
    const unsigned n = m->a->map[symbol];
    if (m->a->content[n] == (MODEL_LEAF | symbol)) return n;
    return model_find_leaf(m, symbol);
}

// The code of a symbol present in the tree.
model_code_bits model_code(const model* m, unsigned symbol);

// Whether the code of symbol is at least bound bits long (as model_code counts them),
// climbing at most bound levels: enough to tell that a match would cost too much.
inline bool model_code_reaches(const model* m, unsigned symbol, unsigned bound) {
    const model_area* a = m->a;
    unsigned n = model_leaf(m, symbol), length = 0;
    while (n != 0 && length < m->used) {
        if (++length >= bound) return true;
        n = a->parent[n];
    }
    return length >= bound;
}

// Writes the slots from the leaf of symbol up to (excluding) the root into path, leaf
// first; returns their number (the code length). path holds MODEL_SLOTS entries.
unsigned model_code_slots(const model* m, unsigned symbol, uint16_t* path);

// model_code followed by model_update, in one climb for most symbols. False (the model
// left as it was) when the code is longer than 64 bits: model_code_slots gives its path.
bool model_code_update(model* m, unsigned symbol, model_code_bits* code);

// Records one occurrence of symbol; may restructure the tree and rescale.
void model_update(model* m, unsigned symbol);
// The same for the symbol of the leaf in slot leaf (the map leads there): the decoder
// knows the slot its walk reached, which spares the map look-up.
void model_update_leaf(model* m, unsigned leaf);

// Builds the top-level table afresh.
void model_build_top(model* m);
// Fills again the table entries below slot, whose content has changed (the slot keeps its
// place in the top, or is found to have left it).
void model_top_refill(model* m, unsigned slot);

// Slot's content has changed: the table entries below it follow.
inline void model_top_changed(model* m, unsigned slot) {
    if (m->top.place[slot] != 0 && !m->top.stale) model_top_refill(m, slot);
}

// Two slots have traded contents; the table holds slots, not symbols, so two leaves
// trading places leave it as it is.
inline void model_top_exchanged(model* m, unsigned x, unsigned y, bool both_leaves) {
    if (m->top.on && !both_leaves) {
        model_top_changed(m, x);
        model_top_changed(m, y);
    }
}

// model_decode over the next `available` bits of a register (first bit in bit 0): the
// symbol, with *used set to the bits walked and *leaf to the slot of its leaf (MODEL_SLOTS
// for the end symbol of a damaged tree); MODEL_SYMBOLS when the walk needs more bits. With
// enough bits it starts where the top-level table leads.
inline unsigned model_decode_bits(model* m, uint64_t bits, unsigned available, unsigned* used,
                                  unsigned* leaf) {
    const uint16_t* const content = m->a->content;
    const unsigned slots = m->used;
    unsigned n = 0, depth = 0;
    if (available >= MODEL_TOP_BITS) {
        if (m->top.stale && ++m->top.stale_walks >= TOP_REBUILD_WAIT) model_build_top(m);
        if (!m->top.stale && m->top.usable) {
            const unsigned e = m->top.entry[unsigned(bits) & (MODEL_TOP_ENTRIES - 1)];
            n = e & TOP_SLOT;
            depth = e >> TOP_DEPTH_SHIFT;
            bits >>= depth;
        }
    }
    for (; depth < available; depth++) {
        const unsigned c = content[n];
        if (c & MODEL_LEAF) {
            *used = depth;
            *leaf = n;
            return c & MODEL_SYMBOL;
        }
        n = c + unsigned(bits & 1);
        bits >>= 1;
        if (n >= slots) {
            *used = depth + 1;
            *leaf = MODEL_SLOTS;
            return MODEL_END; // only a damaged tree gets here
        }
    }
    const unsigned c = content[n];
    if (c & MODEL_LEAF) {
        *used = available;
        *leaf = n;
        return c & MODEL_SYMBOL;
    }
    return MODEL_SYMBOLS;
}

// Walks from the root reading one bit per level (next_bit returns 0 or 1) and returns the
// symbol of the leaf reached. The walk stops after the slots in use, so a damaged tree
// walk cannot loop; it then returns the end symbol.
template <class BitSource> unsigned model_decode(const model* m, BitSource& next_bit) {
    const model_area* a = m->a;
    unsigned n = 0;
    for (unsigned steps = 0; steps < m->used; steps++) {
        unsigned c = a->content[n];
        if (c & MODEL_LEAF) return c & MODEL_SYMBOL;
        n = c + next_bit();
        if (n >= m->used) break;
    }
    unsigned c = a->content[n < m->used ? n : 0];
    return (c & MODEL_LEAF) ? (c & MODEL_SYMBOL) : unsigned(MODEL_END);
}

#endif
