// The model's procedures against a reference read from the format's steps alone: over
// sequences chosen to stress every path (long runs of equal weights, rescales, first uses,
// every symbol, growth between tokens) both must hold the same tree (every slot in use, the
// leaf of every symbol present, the counters) after every update.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "codec/model.h"

// The model as the format describes it, read afresh from its steps (nodes as records, one
// procedure per numbered list, the steps in their order), to hold the model's fast forms to.
namespace reference {

struct node {
    uint16_t parent;
    uint16_t weight;
    bool leaf;
    uint16_t child_or_symbol; // a leaf's symbol, or the first child
};

struct tree {
    node slot[MODEL_SLOTS];
    uint16_t map[MODEL_SYMBOLS];
    unsigned leaves, used, count, zero, threshold, width, classes;
};

// The contents of a slot (weight and child or symbol) follow it; the parent entries of
// the moved children and the map entries of the moved symbols follow their contents.
void follow(tree& t, unsigned n) {
    if (t.slot[n].leaf) {
        t.map[t.slot[n].child_or_symbol] = uint16_t(n);
    } else {
        t.slot[t.slot[n].child_or_symbol].parent = uint16_t(n);
        t.slot[t.slot[n].child_or_symbol + 1].parent = uint16_t(n);
    }
}

void exchange(tree& t, unsigned x, unsigned y) {
    std::swap(t.slot[x].weight, t.slot[y].weight);
    std::swap(t.slot[x].leaf, t.slot[y].leaf);
    std::swap(t.slot[x].child_or_symbol, t.slot[y].child_or_symbol);
    follow(t, x);
    follow(t, y);
}

// The lowest slot m (not the root) such that slots m ... last all have last's weight.
unsigned leader(const tree& t, unsigned last) {
    unsigned m = last;
    while (m > 1 && t.slot[m - 1].weight == t.slot[last].weight)
        m--;
    return m;
}

void add(tree& t, unsigned x) {
    unsigned j = t.used - 1;
    while (t.slot[j].weight == 0 && t.slot[j - 1].leaf)
        j--;
    const unsigned a = t.used;
    t.slot[a] = {uint16_t(j), t.slot[j].weight, true, t.slot[j].child_or_symbol};
    t.slot[a + 1] = {uint16_t(j), 0, true, uint16_t(x)};
    t.slot[j].leaf = false;
    t.slot[j].child_or_symbol = uint16_t(a);
    t.map[t.slot[a].child_or_symbol] = uint16_t(a);
    t.map[x] = uint16_t(a + 1);
    t.leaves++;
    t.used += 2;
}

void init(tree& t, unsigned threshold, unsigned width) {
    t = tree{};
    t.threshold = threshold;
    t.width = width;
    t.slot[0] = {0, 0, false, 1};
    t.slot[1] = {0, 0, true, MODEL_END};
    t.slot[2] = {0, 0, true, 0};
    t.map[MODEL_END] = 1;
    t.map[0] = 2;
    t.leaves = 2;
    t.used = 3;
    for (unsigned x = 1; x <= 255; x++)
        add(t, x);
}

void rescale(tree& t) {
    for (unsigned j = 0; j < t.used; j++)
        t.slot[j].weight = uint16_t((t.slot[j].weight + 1) / 2);
    // The pairs from S's children towards the root; from the last pair when S holds a leaf.
    const unsigned last = t.slot[t.zero].leaf ? t.used - 1 : t.slot[t.zero].child_or_symbol + 1u;
    for (unsigned b = last;; b -= 2) {
        unsigned p = t.slot[b - 1].parent;
        t.slot[p].weight = uint16_t(t.slot[b - 1].weight + t.slot[b].weight);
        if (p == 0) {
            t.count = t.slot[0].weight;
            return;
        }
        while (p >= 2 && t.slot[p - 1].weight < t.slot[p].weight) { // the root stays
            const unsigned m = leader(t, p - 1);
            exchange(t, m, p);
            p = m;
        }
    }
}

// Steps 2 to 5 of an update, from slot n.
void climb(tree& t, unsigned n) {
    for (unsigned steps = 0; n != 0; steps++) {
        if (steps > t.used) return; // a cycle: the comparison shows the fault
        t.slot[n].weight++;
        if (n >= 2 && t.slot[n].weight > t.slot[n - 1].weight) {
            const unsigned m = leader(t, n - 1);
            exchange(t, m, n);
            n = m;
        }
        n = t.slot[n].parent;
    }
    t.slot[0].weight++;
    if (++t.count > t.threshold) rescale(t);
}

void first_use(tree& t, unsigned x, unsigned n) {
    // The node whose first child is the destination. The format's steps take S and that
    // node for internal ones; where either holds a leaf (exchanges move contents, S stays a
    // slot), the leaf of x stays where it is, as the codec has always done.
    const bool s_leaf = t.zero != 0 && t.slot[t.zero].leaf;
    const unsigned e =
        t.zero == 0 ? (t.slot[1].weight == 0 ? 0 : 2) : t.slot[t.zero].child_or_symbol + 1;
    const unsigned d = s_leaf || e == n || t.slot[e].leaf ? n : t.slot[e].child_or_symbol;
    if (d != n) {
        for (unsigned j = d + 2; j < t.used; j++)
            t.slot[j].parent++;
        for (unsigned j = n; j >= d + 1; j--) {
            t.slot[j].weight = t.slot[j - 1].weight;
            t.slot[j].leaf = t.slot[j - 1].leaf;
            t.slot[j].child_or_symbol = t.slot[j - 1].child_or_symbol;
            if (t.slot[j].leaf) t.map[t.slot[j].child_or_symbol] = uint16_t(j);
        }
        t.slot[d].leaf = true;
        t.slot[d].child_or_symbol = uint16_t(x);
        t.map[x] = uint16_t(d);
    }
    t.slot[d].weight = 1;
    t.zero = t.slot[d].parent;
    climb(t, t.zero);
}

void update(tree& t, unsigned x) {
    unsigned n = t.map[x];
    if (n >= t.zero) {
        if (t.slot[n].weight == 0) return first_use(t, x, n);
        if (n >= 3 && t.slot[n - 2].leaf && t.slot[n - 2].weight == t.slot[n].weight) {
            std::swap(t.slot[n].child_or_symbol, t.slot[n - 2].child_or_symbol);
            follow(t, n);
            follow(t, n - 2);
            return climb(t, n - 2);
        }
        t.slot[n].weight++;
        return climb(t, t.slot[n].parent);
    }
    climb(t, n);
}

void grow(tree& t, uint32_t h) {
    if (h == 0) return;
    for (;;) {
        const unsigned c = (t.leaves - 257) / t.width;
        const unsigned first = MODEL_FIRST_MATCH + c * t.width;
        if (h < (uint32_t(1) << c) || first + t.width > MODEL_SYMBOLS) return;
        for (unsigned i = 0; i < t.width; i++)
            add(t, first + i);
        t.classes++;
        for (unsigned i = 0, a = std::min(c + 1, t.width); a > 0; i++, a--)
            for (unsigned k = 0; k < a; k++)
                update(t, first + i);
    }
}

// The code of x, root bit in bit 0, as a leaf-to-root walk of the child bits gives it.
model_code_bits code(const tree& t, unsigned x) {
    model_code_bits c = {0, 0};
    for (unsigned n = t.map[x]; n != 0; n = t.slot[n].parent) {
        const unsigned bit = n % 2 == 0; // slots 2j - 1 and 2j: first and second child
        c.bits = c.bits << 1 | bit;
        c.length++;
    }
    return c;
}

} // namespace reference

namespace {

// How the next symbol is chosen among the `present` symbols (literals, end, the match
// symbols of the classes present), step i of the sequence.
enum class pick { round_robin, one_symbol, uniform, skewed, bursts, every_symbol_early };

struct sequence_case {
    const char* name;
    pick how;
    unsigned threshold;
    unsigned width;
    unsigned steps;
    bool top; // the decoder's table kept up as well
};

unsigned next_symbol(const sequence_case& c, std::mt19937& rng, unsigned i, unsigned present,
                     unsigned& burst_symbol, unsigned& burst_left) {
    switch (c.how) {
    case pick::round_robin: return i % present;
    // Every 97th step takes another symbol (step 0 takes 0, step 97 takes 1), so rare leaves keep
    // appearing beside the heavy one.
    case pick::one_symbol: return i % 97 == 0 ? (i / 97) % present : 'e';
    case pick::uniform: return rng() % present;
    case pick::skewed: {
        // about geometric: a few symbols very often, most seldom
        unsigned s = 0;
        while (s + 1 < present && (rng() & 3) != 0)
            s += 1 + rng() % 3;
        return s < present ? s : present - 1;
    }
    case pick::bursts:
        if (burst_left == 0) {
            burst_symbol = rng() % present;
            burst_left = 1 + rng() % 300;
        }
        burst_left--;
        return burst_symbol;
    // Steps of 7 reach all of 257 + 15 * 11 = 422 symbols within 422 steps, because 7 does not
    // divide 422.
    case pick::every_symbol_early: return (i * 7) % present;
    }
    return 0;
}

std::string difference(const model& a, const reference::tree& b) {
    if (a.leaves != b.leaves || a.used != b.used || a.count != b.count || a.zero != b.zero ||
        a.classes != b.classes)
        return "counters: leaves " + std::to_string(a.leaves) + "/" + std::to_string(b.leaves) +
               ", used " + std::to_string(a.used) + "/" + std::to_string(b.used) + ", count " +
               std::to_string(a.count) + "/" + std::to_string(b.count) + ", zero " +
               std::to_string(a.zero) + "/" + std::to_string(b.zero) + ", classes " +
               std::to_string(a.classes) + "/" + std::to_string(b.classes);
    for (unsigned j = 0; j < b.used; j++) {
        const reference::node& n = b.slot[j];
        if (j != 0 && a.a->parent[j] != n.parent) return "parent " + std::to_string(j);
        if (a.a->weight[j] != n.weight) return "weight " + std::to_string(j);
        if (a.a->content[j] != (n.leaf ? MODEL_LEAF | n.child_or_symbol : n.child_or_symbol))
            return "content " + std::to_string(j);
    }
    for (unsigned x = 0; x < MODEL_FIRST_MATCH + b.classes * b.width; x++)
        if (model_leaf(&a, x) != b.map[x]) return "leaf of " + std::to_string(x);
    return "";
}

// The first slot from 2 on that outweighs its predecessor (MODEL_SLOTS: none). The fast
// climb trusts its recorded run starts only while m.ordered says there is none.
unsigned first_disorder(const model& m) {
    for (unsigned j = 2; j < m.used; j++)
        if (m.a->weight[j] > m.a->weight[j - 1]) return j;
    return MODEL_SLOTS;
}

class ModelAgainstReference : public testing::TestWithParam<sequence_case> {};

TEST_P(ModelAgainstReference, SameTreeAfterEveryUpdate) {
    const sequence_case& c = GetParam();
    model_area fast_area;
    model fast;
    model_init(&fast, &fast_area, c.threshold, c.width, c.top);
    static reference::tree plain;
    reference::init(plain, c.threshold, c.width);
    ASSERT_EQ(difference(fast, plain), "") << "initial tree";
    std::mt19937 rng(c.steps ^ c.threshold);
    unsigned burst_symbol = 0, burst_left = 0;
    for (unsigned i = 0; i < c.steps; i++) {
        // The history grows through the sequence (every class arrives early in the
        // "early" case), so new symbols come in between updates.
        const uint32_t h =
            c.how == pick::every_symbol_early ? 32767 : (i * 5 < 32767 ? i * 5 : 32767);
        model_grow(&fast, h);
        reference::grow(plain, h);
        ASSERT_EQ(difference(fast, plain), "") << "growth before step " << i;
        ASSERT_TRUE(!fast.ordered || first_disorder(fast) == MODEL_SLOTS) << "growth, step " << i;
        const unsigned present = MODEL_FIRST_MATCH + plain.classes * c.width;
        const unsigned symbol = next_symbol(c, rng, i, present, burst_symbol, burst_left);
        // In turn: the plain update, the decoder's way (from the leaf its walk reached) and
        // the encoder's (the code as it was before the update, from the same climb).
        if (i % 3 == 0) {
            model_update(&fast, symbol);
        } else if (i % 3 == 1) {
            model_update_leaf(&fast, model_leaf(&fast, symbol));
        } else {
            const model_code_bits before = reference::code(plain, symbol);
            model_code_bits code;
            ASSERT_TRUE(model_code_update(&fast, symbol, &code)) << "step " << i;
            ASSERT_EQ(code.length, before.length) << "step " << i << ", symbol " << symbol;
            ASSERT_EQ(code.bits, before.bits) << "step " << i << ", symbol " << symbol;
        }
        reference::update(plain, symbol);
        ASSERT_EQ(difference(fast, plain), "") << "step " << i << ", symbol " << symbol;
        ASSERT_TRUE(!fast.ordered || first_disorder(fast) == MODEL_SLOTS) << "step " << i;
        if (c.top && fast.top.stale) model_build_top(&fast);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ModelAgainstReference,
    testing::Values(sequence_case{"RoundRobinLongRuns", pick::round_robin, 8192, 11, 60000, false},
                    sequence_case{"RoundRobinRescales", pick::round_robin, 512, 9, 20000, true},
                    sequence_case{"OneSymbolRescales", pick::one_symbol, 512, 11, 20000, false},
                    sequence_case{"UniformRescales", pick::uniform, 512, 11, 30000, true},
                    sequence_case{"Uniform", pick::uniform, 8192, 11, 60000, false},
                    sequence_case{"SkewedWideClasses", pick::skewed, 32768, 15, 60000, false},
                    sequence_case{"Bursts", pick::bursts, 2048, 11, 40000, true},
                    sequence_case{"EverySymbolEarly", pick::every_symbol_early, 1024, 11, 30000,
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
