// The adaptive Huffman model: a slot list in non-increasing weight order with sibling
// pairs, a zero boundary for symbols not yet seen, first-use steps, climbs with leader
// exchange, and a rescale when the root count passes the threshold.
#include "codec/model.h"

#include <stddef.h>
#include <string.h>

namespace {

// Built for size (-Os), the model finds every leader by the scan, keeps no hints, keeps the
// exchange step out of line and has only the plain forms of the climb's steps.
#if defined(__OPTIMIZE_SIZE__)
constexpr bool compact = true;
#define MODEL_SMALL_OUT_OF_LINE __attribute__((noinline))
#else
constexpr bool compact = false;
#define MODEL_SMALL_OUT_OF_LINE
#endif
constexpr bool run_hints = !compact;

// The procedures of a stream's start, of growth and of the rescale run seldom: built for
// size wherever the rest is built for speed (the extractor's image holds them).
#if defined(__GNUC__)
#define MODEL_COLD __attribute__((cold))
#else
#define MODEL_COLD
#endif

inline bool is_leaf(const model_area* a, unsigned slot) {
    return a->content[slot] & MODEL_LEAF;
}

// Makes the parent entries of moved children and the map entries of moved symbols follow
// the content now held by slot.
inline void repoint(model_area* a, unsigned slot) {
    unsigned c = a->content[slot];
    if (c & MODEL_LEAF) {
        a->map[c & MODEL_SYMBOL] = slot;
    } else {
        a->parent[c] = slot;
        a->parent[c + 1] = slot;
    }
}

// Exchanges weight and content of slots x < y (their parent entries stay with the
// positions); the map and parent entries follow.
inline void exchange(model* m, unsigned x, unsigned y) {
    model_area* a = m->a;
    uint16_t w = a->weight[x];
    a->weight[x] = a->weight[y];
    a->weight[y] = w;
    uint16_t c = a->content[x];
    a->content[x] = a->content[y];
    a->content[y] = c;
    repoint(a, x);
    repoint(a, y);
}

// repoint for slot's new content c without a branch, for the climb, where whether a slot
// holds a leaf or a node is hard to foresee: the map and the parent entries are one array
// of words (the map first), so a leaf writes its map entry twice where a node writes both
// children's.
inline void repoint_unbranched(model_area* a, unsigned slot, unsigned c) {
    uint16_t* const words = reinterpret_cast<uint16_t*>(a);
    const unsigned leaf = c >> 15;
    const unsigned i = leaf ? (c & MODEL_SYMBOL) : MODEL_SYMBOLS + c;
    words[i] = uint16_t(slot);
    words[i + (leaf ^ 1)] = uint16_t(slot);
}
static_assert(offsetof(model_area, parent) == sizeof(uint16_t) * MODEL_SYMBOLS,
              "the parent entries follow the map");

// The number of zero 16-bit lanes at the end of x that holds the highest-numbered of four
// consecutive weights (x nonzero).
inline unsigned equal_high_lanes(uint64_t x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return unsigned(__builtin_ctzll(x)) / 16;
#else
    return unsigned(__builtin_clzll(x)) / 16;
#endif
}

// The lowest slot m >= 1 such that slots m ... last all have the weight of slot last.
// Runs of equal weights can be long (many symbols seen equally often), so the scan reads
// four weights at a time; in the first four that are not all c, the equal ones nearest m
// are the high lanes of the difference that are zero.
inline unsigned leader(const model_area* a, unsigned last) {
    const uint16_t c = a->weight[last];
    const uint64_t four = c * 0x0001000100010001ull;
    unsigned m = last;
    while (m >= 5) {
        uint64_t w;
        memcpy(&w, &a->weight[m - 4], sizeof w);
        if (w != four) return m - equal_high_lanes(w ^ four);
        m -= 4;
    }
    while (m > 1 && a->weight[m - 1] == c)
        m--;
    return m;
}

// Whether the weights of slots 1 ... used - 1 are in non-increasing order. The steps that
// can leave them out of order (a new symbol, a first use, a rescale, a count at the zero
// boundary) record it in m->ordered; the climb keeps an order it finds.
MODEL_COLD bool in_order(const model* m) {
    const uint16_t* const weight = m->a->weight;
    for (unsigned j = 2; j < m->used; j++)
        if (weight[j] > weight[j - 1]) return false;
    return true;
}

inline void note_order(model* m) {
    if (run_hints) m->ordered = in_order(m);
}

// The leaf that the next new symbol splits: from the last slot in use back over the
// zero-weight slots that follow a leaf.
MODEL_COLD unsigned split_slot(const model* m) {
    const model_area* a = m->a;
    unsigned j = m->used - 1;
    while (a->weight[j] == 0 && j > 1 && is_leaf(a, j - 1))
        j--;
    return j;
}

// Splits leaf j (split_slot) to make room for symbol x. Returns the slot split_slot gives
// now, without its walk: the walk from the new last slot steps back over the new leaf, onto
// j's old symbol (now at the first new slot), and on over the slots it passed before down
// to j + 1 when that symbol's weight is 0.
unsigned add_symbol(model* m, unsigned x, unsigned j) {
    model_area* a = m->a;
    unsigned s = m->used;
    const unsigned next = a->weight[j] == 0 ? j + 1 : s;
    m->top.stale = true;
    // j keeps its weight; the new slots take j's weight and 0 at the end of the list
    if (a->weight[j] > a->weight[s - 1]) m->ordered = false;
    a->content[s] = a->content[j];
    a->weight[s] = a->weight[j];
    a->parent[s] = j;
    a->content[s + 1] = MODEL_LEAF | x;
    a->weight[s + 1] = 0;
    a->parent[s + 1] = j;
    a->content[j] = s;
    repoint(a, s);
    a->map[x] = s + 1;
    m->leaves++;
    m->used += 2;
    return next;
}

// Adds count symbols from first on, in order.
MODEL_COLD void add_symbols(model* m, unsigned first, unsigned count) {
    for (unsigned x = first, j = split_slot(m); x < first + count; x++)
        j = add_symbol(m, x, j);
}

// The first child of an internal slot; past every slot for a leaf (or a slot out of
// range), which only a damaged stream can make the first-use steps ask for.
inline unsigned first_child(const model_area* a, unsigned slot) {
    if (slot >= MODEL_SLOTS || (a->content[slot] & MODEL_LEAF)) return MODEL_SLOTS;
    return a->content[slot];
}

// Halves every weight (rounding up), then recomputes the internal weights pair by pair
// from the last pair before the zero-weight region towards the root, moving a node that
// now outweighs its predecessor forward as the climb does.
MODEL_COLD void rescale(model* m) {
    model_area* a = m->a;
    m->top.stale = true;
    for (unsigned j = 0; j < m->used; j++)
        a->weight[j] = (a->weight[j] + 1) / 2;
    unsigned b = first_child(a, m->zero) + 1;
    if (b >= m->used) b = m->used - 1;
    for (unsigned guard = 0; b >= 2 && guard < m->used; guard++, b -= 2) {
        unsigned p = a->parent[b - 1];
        if (p >= m->used) break;
        a->weight[p] = a->weight[b - 1] + a->weight[b];
        if (p == 0) break;
        while (p > 1 && a->weight[p - 1] < a->weight[p]) {
            unsigned l = leader(a, p - 1);
            exchange(m, l, p);
            p = l;
        }
    }
    m->count = a->weight[0];
    note_order(m);
}

// Every update ends at the root: its weight and the count towards the rescale.
inline void root_step(model* m) {
    m->a->weight[0]++;
    if (++m->count > m->threshold) rescale(m);
}

// The leader of the run of weight c that ends at slot last, through the run start last
// recorded for c when it still holds: with weights in slot order, a slot l <= last of
// weight c whose predecessor differs (or is the root) is what leader() would find. Out of
// order (which only the steps that record it can cause) a run may be broken: the scan.
inline unsigned run_leader(const model* m, unsigned last, unsigned c) {
    const uint16_t* const weight = m->a->weight;
    const unsigned l = m->lead[c & (MODEL_LEADS - 1)];
    if (run_hints && m->ordered && l - 1 < last && weight[l] == c && (l == 1 || weight[l - 1] != c))
        return l;
    return leader(m->a, last);
}

// Slot n, now of weight w, has come to outweigh its predecessor, of weight before: it
// changes places with the leader of that run (whose start moves one slot on). Returns the
// slot that now holds n's node.
MODEL_SMALL_OUT_OF_LINE inline unsigned promote(model* m, unsigned n, unsigned w, unsigned before) {
    model_area* const a = m->a;
    const unsigned l = run_leader(m, n - 1, before);
    const unsigned at_l = a->content[l], at_n = a->content[n];
    const bool leaves = at_l & at_n & MODEL_LEAF;
    if (compact) {
        exchange(m, l, n);
    } else {
        // The exchange from what is known: the leader holds the run's weight, n its new
        // weight w.
        a->weight[l] = uint16_t(w);
        a->weight[n] = uint16_t(before);
        a->content[l] = uint16_t(at_n);
        a->content[n] = uint16_t(at_l);
        repoint_unbranched(a, l, at_n);
        repoint_unbranched(a, n, at_l);
    }
    // Most exchanges lie below the table's levels: one test of their places first (0 for
    // both in the encoder, which keeps no table).
    const model_top* const t = &m->top;
    if (compact || __builtin_expect((t->place[l] | t->place[n]) != 0, 0))
        model_top_exchanged(m, l, n, leaves);
    if (run_hints) m->lead[before & (MODEL_LEADS - 1)] = uint16_t(l + 1);
    return l;
}

// n, as a value the compiler cannot see through: each load indexed by it then scales the
// index in the load itself rather than sharing an address computed once for both arrays,
// which puts a step more on the climb's chain of loads.
inline unsigned opaque(unsigned n) {
#if defined(__GNUC__) && !defined(__OPTIMIZE_SIZE__)
    __asm__("" : "+r"(n));
#endif
    return n;
}

// Adds 1 to the weights from slot n (not the root) up to the root. A node that now
// outweighs its predecessor first changes places with the leader of the run of equal
// weights before it, which keeps the weights in slot order. The walk ends after the slots
// in use (and at a parent entry past them), whatever a damaged stream did to the tree.
// Most levels need no exchange, and their steps are the fewest that can do them: the
// run start that such a level could record (its slot was the first of its run) is left to
// the exchanges and to the leader's scan, which costs less than a store on every level.
// Always inline: the encoder's coding climb goes on with it after its first exchange, and
// a call there costs the encoder 2 % more instructions on already compressed data.
__attribute__((always_inline)) inline void climb_levels(model* m, unsigned n) {
    model_area* const a = m->a;
    uint16_t* const weight = a->weight;
    const uint16_t* const parent = a->parent;
    const unsigned last = m->used - 1;
    // n - 1 < last: n is a slot in use and not the root
    if (n - 1 < last) {
        for (unsigned guard = last + 1; guard != 0; guard--) {
            const uint16_t w = ++weight[opaque(n)];
            const unsigned before = weight[n - 1];
            if (__builtin_expect(w > before && n > 1, 0)) n = promote(m, n, w, before);
            n = parent[opaque(n)];
            if (n - 1 >= last) break;
        }
    }
    root_step(m);
}

void climb(model* m, unsigned n) {
    climb_levels(m, n);
}

// Takes back the weights a climb without exchange added to the levels from slot n up.
void take_back(model* m, unsigned n, unsigned levels) {
    for (; levels > 0; levels--, n = m->a->parent[n])
        m->a->weight[n]--;
}

// climb from the leaf n of a symbol whose code is wanted as well, as model_code gives it
// before the update. Up to the first exchange the climb goes through the very slots of
// that code, and until then it has changed weights and run starts only: the code's
// parent entries are as they were. So each level adds its bit; at the first exchange the
// rest of the code is read off the parent entries before the exchange, and the climb goes
// on as the climb does (without the run starts of its plain levels). A code longer than 64 bits
// takes back the weights it added (the levels so far had no exchange, so they are the same slots)
// and returns length 0.
model_code_bits climb_coding(model* m, unsigned n) {
    model_area* const a = m->a;
    uint16_t* const weight = a->weight;
    const uint16_t* const parent = a->parent;
    const unsigned last = m->used - 1, leaf = n;
    uint64_t bits = 0;
    for (unsigned length = 1;; length++) {
        bits = bits << 1 | ((n & 1) ^ 1);
        const uint16_t w = ++weight[opaque(n)];
        const unsigned before = weight[n - 1];
        if (__builtin_expect(w > before && n > 1, 0)) {
            unsigned total = length;
            for (unsigned p = parent[n]; p != 0; p = parent[p], total++) {
                if (total == 64) {
                    take_back(m, leaf, length);
                    return {0, 0};
                }
                bits = bits << 1 | ((p & 1) ^ 1);
            }
            climb_levels(m, parent[promote(m, n, w, before)]);
            return {bits, total};
        }
        n = parent[opaque(n)];
        if (n - 1 >= last) {
            root_step(m);
            return {bits, length};
        }
        if (length == 64) {
            take_back(m, leaf, length);
            return {0, 0};
        }
    }
}

// Without vector instructions (the extractor's build) the compiler keeps the plain loops
// below one word at a time, and the extractor's C library moves overlapping bytes upwards
// one at a time (a backward string instruction), which made every first use cost thousands
// of cycles there: so these steps go a machine word at a time. With vector instructions
// the plain loops and memmove are faster.
#if defined(__SSE2__)
constexpr bool word_steps = false;
#define MODEL_WORD_STEPS
#else
constexpr bool word_steps = true;
#define MODEL_WORD_STEPS MODEL_COLD
#endif

// Moves words[0 ... count - 1] to words[1 ... count].
inline void move_up_one(uint16_t* words, unsigned count) {
    if (!word_steps) {
        memmove(words + 1, words, count * sizeof *words);
        return;
    }
    unsigned i = count;
    for (; i >= 4; i -= 4) { // from the top, four words at a time
        uint64_t four;
        memcpy(&four, words + i - 4, sizeof four);
        memcpy(words + i - 3, &four, sizeof four);
    }
    for (; i > 0; i--)
        words[i] = words[i - 1];
}

// Adds 1 to words[0 ... count - 1]. They are slot numbers, far below 65,535, so four at a
// time no lane carries into the next.
inline void add_one_each(uint16_t* words, unsigned count) {
    unsigned i = 0;
    if (word_steps) {
        for (; i + 4 <= count; i += 4) {
            uint64_t four;
            memcpy(&four, words + i, sizeof four);
            four += 0x0001000100010001ull;
            memcpy(words + i, &four, sizeof four);
        }
    }
    for (; i < count; i++)
        words[i]++;
}

// Whether any of bytes[0 ... count - 1] is nonzero.
inline bool any_nonzero(const uint8_t* bytes, unsigned count) {
    uint64_t any = 0;
    unsigned i = 0;
    if (word_steps) {
        for (; i + 8 <= count; i += 8) {
            uint64_t eight;
            memcpy(&eight, bytes + i, sizeof eight);
            any |= eight;
        }
    }
    for (; i < count; i++)
        any |= bytes[i];
    return any != 0;
}

// Moves the zero-weight run d ... n - 1 up by one slot, and every later slot's parent
// number with it. The map entries of the moved leaves are left behind (model_leaf finds
// them), and the table of the tree's top needs building again only when a moved slot lies
// in the top.
MODEL_WORD_STEPS void shift_zero_run(model* m, unsigned d, unsigned n) {
    model_area* const a = m->a;
    const unsigned used = m->used;
    uint16_t* const parent = a->parent;
    if (d + 2 < used) add_one_each(&parent[d + 2], used - (d + 2));
    move_up_one(&a->weight[d], n - d);
    move_up_one(&a->content[d], n - d);
    model_top* const t = &m->top;
    if (t->on && !t->stale && any_nonzero(&t->place[d], n - d + 1)) t->stale = true;
}

// First occurrence of the symbol whose zero-weight leaf is slot n: the leaf moves to the
// front of the zero-weight region (the first child under the zero boundary), gets weight
// 1, and the boundary moves to its parent, from which the climb goes on.
void first_use(model* m, unsigned symbol, unsigned n) {
    model_area* a = m->a;
    unsigned s = m->zero;
    unsigned d;
    if (s == 0) {
        d = a->weight[1] == 0 ? 1 : first_child(a, 2);
    } else {
        unsigned e = first_child(a, s) + 1;
        d = e == n ? n : first_child(a, e);
    }
    if (d < n) {
        shift_zero_run(m, d, n);
        a->content[d] = MODEL_LEAF | symbol;
        a->map[symbol] = d;
    } else {
        d = n;
    }
    a->weight[d] = 1;
    // The moved run holds zero weights, so the order can only break beside slot d (and
    // does when one of the two tests fails).
    const unsigned after = d + 1;
    const bool fits = (d < 2 || a->weight[d - 1] >= 1) &&
                      (after >= m->used || after >= MODEL_SLOTS || a->weight[after] <= 1);
    if (!fits)
        m->ordered = false;
    else if (!m->ordered)
        note_order(m);
    m->zero = a->parent[d];
    if (m->zero == 0)
        root_step(m);
    else
        climb(m, m->zero);
}

} // namespace

unsigned model_width(unsigned max_length) {
    unsigned v = max_length - 1, log = 0;
    while (v > 1) {
        v >>= 1;
        log++;
    }
    return log + 2;
}

namespace {

// The tree of symbols 0 ... 256 that every stream starts with.
struct initial_model {
    model_area area;
    model m;
};

MODEL_COLD initial_model build_initial() {
    initial_model b;
    model* const m = &b.m;
    model_area* const area = &b.area;
    memset(&b, 0, sizeof b);
    m->a = area;
    area->content[0] = 1;
    area->content[1] = MODEL_LEAF | MODEL_END;
    area->parent[1] = 0;
    area->content[2] = MODEL_LEAF | 0;
    area->parent[2] = 0;
    area->map[MODEL_END] = 1;
    area->map[0] = 2;
    m->leaves = 2;
    m->used = 3;
    m->count = 0;
    m->zero = 0;
    m->classes = 0;
    m->next_growth = 1;
    add_symbols(m, 1, MODEL_LITERALS - 1);
    note_order(m);
    return b;
}

} // namespace

void model_init(model* m, model_area* area, unsigned threshold, unsigned width, bool top_table) {
    // Built once, then copied: a stream's start costs a copy of the area.
    static const initial_model initial = build_initial();
    memcpy(area, &initial.area, sizeof *area);
    *m = initial.m;
    m->a = area;
    m->threshold = threshold;
    m->width = width;
    m->top.on = top_table;
    m->top.stale = true;
}

MODEL_COLD void model_add_classes(model* m, uint32_t h) {
    const unsigned w = m->width;
    for (;;) {
        unsigned c = m->classes; // = (leaves - 257) div W
        unsigned first = MODEL_FIRST_MATCH + c * w;
        if (c >= 31 || first + w > MODEL_SYMBOLS || m->used + 2 * w > MODEL_SLOTS) {
            m->next_growth = UINT32_MAX; // the alphabet is complete
            return;
        }
        m->next_growth = uint32_t(1) << c;
        if (h == 0 || h < m->next_growth) return;
        add_symbols(m, first, w);
        m->classes++;
        unsigned times = c + 1 < w ? c + 1 : w;
        for (unsigned i = 0; times > 0; i++, times--)
            for (unsigned t = 0; t < times; t++)
                model_update(m, first + i);
        note_order(m);
    }
}

MODEL_COLD unsigned model_find_leaf(const model* m, unsigned symbol) {
    model_area* const a = m->a;
    for (unsigned n = a->map[symbol]; n < m->used; n++)
        if (a->content[n] == (MODEL_LEAF | symbol)) return a->map[symbol] = uint16_t(n);
    return a->map[symbol]; // only a damaged tree gets here
}

model_code_bits model_code(const model* m, unsigned symbol) {
    const model_area* a = m->a;
    model_code_bits code = {0, 0};
    unsigned n = model_leaf(m, symbol);
    for (unsigned guard = 0; n != 0 && guard < m->used; guard++) {
        code.bits = (code.bits << 1) | ((n & 1) ^ 1);
        code.length++;
        n = a->parent[n];
    }
    return code;
}

unsigned model_code_slots(const model* m, unsigned symbol, uint16_t* path) {
    const model_area* a = m->a;
    unsigned length = 0;
    unsigned n = model_leaf(m, symbol);
    while (n != 0 && length < m->used) {
        path[length++] = n;
        n = a->parent[n];
    }
    return length;
}

namespace {

// model_update from the symbol's leaf n.
inline void update_at(model* m, unsigned symbol, unsigned n) {
    model_area* a = m->a;
    if (n >= m->zero) {
        // A leaf at or after the zero boundary: first use; or it trades symbols with the
        // equally weighted leaf two slots before and climbs from there; or it counts its
        // own occurrence and the climb starts at its parent.
        if (a->weight[n] == 0) {
            first_use(m, symbol, n);
            return;
        }
        if (n >= 3 && is_leaf(a, n - 2) && a->weight[n - 2] == a->weight[n]) {
            uint16_t c = a->content[n];
            a->content[n] = a->content[n - 2];
            a->content[n - 2] = c;
            repoint(a, n);
            repoint(a, n - 2);
            climb(m, n - 2);
            return;
        }
        a->weight[n]++;
        if (run_hints && n > 1 && a->weight[n] > a->weight[n - 1]) m->ordered = false;
        n = a->parent[n];
        if (n == 0) {
            root_step(m);
            return;
        }
    }
    climb(m, n);
}

} // namespace

bool model_code_update(model* m, unsigned symbol, model_code_bits* code) {
    const unsigned n = model_leaf(m, symbol);
    // Leaves at or after the zero boundary change the tree before they climb.
    if (compact || n >= m->zero) {
        *code = model_code(m, symbol);
        if (code->length > 64) return false;
        update_at(m, symbol, n);
        return true;
    }
    *code = climb_coding(m, n);
    return code->length != 0;
}

MODEL_COLD void model_update(model* m, unsigned symbol) {
    update_at(m, symbol, model_leaf(m, symbol));
}

void model_update_leaf(model* m, unsigned leaf) {
    update_at(m, m->a->content[leaf] & MODEL_SYMBOL, leaf);
}
