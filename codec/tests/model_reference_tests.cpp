// The model's update procedures against a plain reference copy of them (the straightforward
// form they were first written in): over sequences chosen to stress every path (long runs
// of equal weights, rescales, first uses, every symbol, growth between tokens) both must
// leave the whole model area and the model's counters the same after every update.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "codec/model.h"

namespace reference {

bool is_leaf(const model_area* a, unsigned slot) {
    return a->content[slot] & MODEL_LEAF;
}

void repoint(model_area* a, unsigned slot) {
    unsigned c = a->content[slot];
    if (c & MODEL_LEAF) {
        a->map[c & MODEL_SYMBOL] = slot;
    } else {
        a->parent[c] = slot;
        a->parent[c + 1] = slot;
    }
}

void exchange(model* m, unsigned x, unsigned y) {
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

// The lowest slot m >= 1 such that slots m ... last all have the weight of slot last.
unsigned leader(const model_area* a, unsigned last) {
    unsigned m = last;
    while (m > 1 && a->weight[m - 1] == a->weight[last])
        m--;
    return m;
}

void add_symbol(model* m, unsigned x) {
    model_area* a = m->a;
    unsigned j = m->used - 1;
    while (a->weight[j] == 0 && j > 1 && is_leaf(a, j - 1))
        j--;
    unsigned s = m->used;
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
}

unsigned first_child(const model_area* a, unsigned slot) {
    if (slot >= MODEL_SLOTS || (a->content[slot] & MODEL_LEAF)) return MODEL_SLOTS;
    return a->content[slot];
}

void rescale(model* m) {
    model_area* a = m->a;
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
}

void root_step(model* m) {
    m->a->weight[0]++;
    if (++m->count > m->threshold) rescale(m);
}

void climb(model* m, unsigned n) {
    model_area* a = m->a;
    for (unsigned guard = 0; n != 0 && n < m->used && guard < m->used; guard++) {
        a->weight[n]++;
        if (n > 1 && a->weight[n] > a->weight[n - 1]) {
            unsigned l = leader(a, n - 1);
            exchange(m, l, n);
            n = l;
        }
        n = a->parent[n];
    }
    root_step(m);
}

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
        for (unsigned j = d + 2; j < m->used; j++)
            a->parent[j]++;
        for (unsigned j = n; j > d; j--) {
            a->weight[j] = a->weight[j - 1];
            a->content[j] = a->content[j - 1];
            if (a->content[j] & MODEL_LEAF) a->map[a->content[j] & MODEL_SYMBOL] = j;
        }
        a->content[d] = MODEL_LEAF | symbol;
        a->map[symbol] = d;
    } else {
        d = n;
    }
    a->weight[d] = 1;
    m->zero = a->parent[d];
    if (m->zero == 0)
        root_step(m);
    else
        climb(m, m->zero);
}

void update(model* m, unsigned symbol) {
    model_area* a = m->a;
    unsigned n = a->map[symbol];
    if (n >= m->zero) {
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
        n = a->parent[n];
        if (n == 0) {
            root_step(m);
            return;
        }
    }
    climb(m, n);
}

void grow(model* m, uint32_t h) {
    const unsigned w = m->width;
    while (h >= m->next_growth) {
        unsigned c = m->classes;
        unsigned first = MODEL_FIRST_MATCH + c * w;
        if (c >= 31 || first + w > MODEL_SYMBOLS || m->used + 2 * w > MODEL_SLOTS) {
            m->next_growth = UINT32_MAX;
            return;
        }
        m->next_growth = uint32_t(1) << c;
        if (h == 0 || h < m->next_growth) return;
        for (unsigned i = 0; i < w; i++)
            add_symbol(m, first + i);
        m->classes++;
        unsigned times = c + 1 < w ? c + 1 : w;
        for (unsigned i = 0; times > 0; i++, times--)
            for (unsigned t = 0; t < times; t++)
                update(m, first + i);
    }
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
    case pick::every_symbol_early: return (i * 7) % present;
    }
    return 0;
}

std::string difference(const model& a, const model& b) {
    for (unsigned j = 0; j < MODEL_FIRST_MATCH + unsigned(b.classes * b.width); j++)
        if (model_leaf(&a, j) != b.a->map[j]) return "map " + std::to_string(j);
    for (unsigned j = 0; j < MODEL_SLOTS; j++) {
        if (a.a->parent[j] != b.a->parent[j]) return "parent " + std::to_string(j);
        if (a.a->weight[j] != b.a->weight[j]) return "weight " + std::to_string(j);
        if (a.a->content[j] != b.a->content[j]) return "content " + std::to_string(j);
    }
    if (a.leaves != b.leaves || a.used != b.used || a.count != b.count || a.zero != b.zero ||
        a.classes != b.classes || a.next_growth != b.next_growth)
        return "counters";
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

TEST_P(ModelAgainstReference, SameAreaAfterEveryUpdate) {
    const sequence_case& c = GetParam();
    model_area fast_area, plain_area;
    model fast, plain;
    model_init(&fast, &fast_area, c.threshold, c.width, c.top);
    model_init(&plain, &plain_area, c.threshold, c.width);
    std::mt19937 rng(c.steps ^ c.threshold);
    unsigned burst_symbol = 0, burst_left = 0;
    for (unsigned i = 0; i < c.steps; i++) {
        // The history grows through the sequence (every class arrives early in the
        // "early" case), so new symbols come in between updates.
        const uint32_t h =
            c.how == pick::every_symbol_early ? 32767 : (i * 5 < 32767 ? i * 5 : 32767);
        model_grow(&fast, h);
        reference::grow(&plain, h);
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
            const model_code_bits before = model_code(&plain, symbol);
            model_code_bits code;
            ASSERT_TRUE(model_code_update(&fast, symbol, &code)) << "step " << i;
            ASSERT_EQ(code.length, before.length) << "step " << i << ", symbol " << symbol;
            ASSERT_EQ(code.bits, before.bits) << "step " << i << ", symbol " << symbol;
        }
        reference::update(&plain, symbol);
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
