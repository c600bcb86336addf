// The match tree and the chain dictionary choose the same matches, so the streams agree
// byte for byte, on every kind of data, near the end of the input and with small windows.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "codec/codec.h"
#include "codec/compare16.h"
#include "codec/dictionary.h"
#include "codec/short_matches.h"
#include "codec_test_util.h"

namespace {

uint32_t fast_units() {
    engine_sizes sizes;
    engine_plan(0, &sizes);
    return sizes.fast;
}

// The chain dictionary's stream is what the match tree writes in every form: with two-byte
// buckets in the given block (0: the preferred size) and, in a block of the fast size,
// with four-byte buckets and the short match tables, or with two-byte buckets again.
testing::AssertionResult same_as_chain(const bytes& input, uint32_t block_units = 0) {
    const bytes chain = encode(input, {}, block_units, true);
    if (encode(input, {}, block_units) != chain)
        return testing::AssertionFailure() << "two-byte buckets";
    if (block_units != 0) return testing::AssertionSuccess();
    if (encode(input, {}, fast_units(), false, encoder_buckets::four_bytes) != chain)
        return testing::AssertionFailure() << "four-byte buckets";
    if (encode(input, {}, fast_units(), false, encoder_buckets::two_bytes) != chain)
        return testing::AssertionFailure() << "two-byte buckets in the fast block";
    return testing::AssertionSuccess();
}

bytes periodic(size_t n, size_t period, uint32_t seed) {
    bytes unit = random_bytes(period, seed), b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = unit[i % period];
    return b;
}

bytes counters(size_t n) {
    bytes b;
    for (uint32_t i = 0; b.size() < n; i++)
        for (int k = 3; k >= 0 && b.size() < n; k--)
            b.push_back(uint8_t(i >> (8 * k)));
    return b;
}

bytes mixed(size_t n, uint32_t seed) {
    // pieces of each kind, with repeats far apart
    bytes b;
    bytes parts[] = {text_bytes(n / 5, seed), binary_bytes(n / 5, seed), run_bytes(n / 10, seed),
                     random_bytes(n / 10, seed), periodic(n / 10, 7, seed)};
    for (auto& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    b.insert(b.end(), parts[0].begin(), parts[0].begin() + n / 10);
    return b;
}

// Random pairs of bytes drawn from the different pairs that the bucket table of 2^13
// entries (the preferred block's) puts into one bucket with "e "; the pairs across two of
// them fall elsewhere.
bytes pairs_sharing_a_bucket(size_t n, uint32_t seed) {
    dictionary d = {};
    d.bucket_bits = 13;
    std::vector<unsigned> same;
    const uint8_t first[2] = {'e', ' '};
    const unsigned bucket = bucket_of(&d, first);
    for (unsigned key = 0; key < 65536 && same.size() < 8; key++) {
        const uint8_t pair[2] = {uint8_t(key), uint8_t(key >> 8)};
        if (bucket_of(&d, pair) == bucket) same.push_back(key);
    }
    if (same.size() < 4) return {};
    bytes pick = random_bytes(n / 2, seed), b;
    for (uint8_t r : pick) {
        const unsigned key = same[r % same.size()];
        b.push_back(uint8_t(key));
        b.push_back(uint8_t(key >> 8));
    }
    return b;
}

// Runs of three bytes drawn from different triples with one hash in the short match
// tables, each followed by one of a few bytes: the newest position with the same three
// bytes lies down a chain of others, and with the window full, chains lead to nodes that
// newer positions have taken over.
std::vector<uint32_t> triples_of_one_hash() {
    std::vector<uint32_t> same;
    const uint8_t first[3] = {'t', 'h', 'e'};
    const unsigned hash = triple_hash(first);
    for (uint32_t v = 0; v < (1u << 24) && same.size() < 6; v++) {
        const uint8_t t[3] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
        if (triple_hash(t) == hash) same.push_back(v);
    }
    return same;
}

void append_triples(bytes& b, size_t n, const std::vector<uint32_t>& triples, uint32_t seed) {
    for (uint8_t r : random_bytes(n / 4 + 1, seed)) {
        const uint32_t v = triples[r % triples.size()];
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(r >> 6)});
    }
}

bytes triples_sharing_a_hash(size_t n, uint32_t seed) {
    bytes b;
    append_triples(b, n, triples_of_one_hash(), seed);
    b.resize(n);
    return b;
}

// A triple that comes back just as its only earlier position leaves the window, after a
// window of others with its hash and one with its first two bytes: the search walks the
// whole chain, down to the node that the new position has just taken over.
bytes a_triple_back_as_it_leaves(uint32_t seed) {
    const uint32_t window = 32768;
    std::vector<uint32_t> same = triples_of_one_hash();
    const uint32_t t = same[0];
    same.erase(same.begin());
    bytes b = {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), 0};
    append_triples(b, window, same, seed);
    b.resize(window - 5);
    // its first two bytes once more, so that the search looks for three
    b.insert(b.end(), {uint8_t(t), uint8_t(t >> 8), 0xFE, 0});
    b.push_back(0xFF); // a literal: the search at the window's size is not inside a match
    b.insert(b.end(), {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), 9});
    append_triples(b, 1000, same, seed + 1);
    return b;
}

TEST(Dictionaries, SameStreamsOnEveryKindOfData) {
    std::vector<bytes> inputs = {text_bytes(300000, 1),
                                 binary_bytes(300000, 2),
                                 run_bytes(300000, 3),
                                 random_bytes(100000, 4),
                                 periodic(200000, 3, 5),
                                 periodic(200000, 1000, 6),
                                 periodic(100000, 40000, 7),
                                 counters(200000),
                                 mixed(400000, 8),
                                 bytes(70000, 0),
                                 triples_sharing_a_hash(150000, 12),
                                 a_triple_back_as_it_leaves(13)};
    for (size_t i = 0; i < inputs.size(); i++)
        ASSERT_TRUE(same_as_chain(inputs[i])) << "input " << i;
}

TEST(Dictionaries, SameStreamsNearTheEndOfShortInputs) {
    for (size_t n = 0; n < 1100; n += (n < 40 || (n > 1010 && n < 1040)) ? 1 : 37) {
        for (uint32_t seed = 0; seed < 3; seed++) {
            bytes input = seed == 0 ? run_bytes(n, seed) : periodic(n, 1 + seed * 2, seed);
            ASSERT_TRUE(same_as_chain(input)) << "length " << n;
        }
    }
}

// Covered positions are inserted two at a time where their walks cannot meet. A period of
// H - 1 puts the string whose node the second walk takes over into the first walk's
// bucket; short periods and runs put both walks into one bucket.
TEST(Dictionaries, SameStreamsWhereInsertionsSideBySideCouldMeet) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    for (uint32_t period : {32767u, 32766u, 2u, 3u}) {
        bytes input = periodic(80000, period, period);
        for (size_t i = 0; i < input.size(); i += 997)
            input[i] ^= 0x5A; // mismatches keep the matches short
        ASSERT_TRUE(same_as_chain(input)) << "period " << period;
    }
    // Bytes 0x01, 0x41, 0x81 and 0xC1 make only 16 pairs, so neighbouring positions often
    // share a bucket.
    bytes few = random_bytes(150000, 10);
    for (auto& b : few)
        b = uint8_t(0x01 | (b & 0xC0));
    ASSERT_TRUE(same_as_chain(few));
    // Different pairs that share a bucket (of the smallest table) in one tree.
    bytes shared = pairs_sharing_a_bucket(150000, 11);
    ASSERT_FALSE(shared.empty());
    ASSERT_TRUE(same_as_chain(shared));
    bytes input = mixed(200000, 9);
    // a window of 512 positions: the period of H - 1 in a small window
    const uint32_t units = sizes.minimum / 5;
    ASSERT_TRUE(same_as_chain(input, units));
}

TEST(Dictionaries, SameStreamsWithASmallWindow) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    for (uint32_t units : {sizes.minimum / 2, sizes.minimum / 5}) {
        bytes input = mixed(200000, units);
        ASSERT_TRUE(same_as_chain(input, units)) << units;
    }
}

// Sixteen-byte comparisons of the walks: the vector form and the byte loop give the same
// masks, and the first differing byte and its order agree with memcmp, also for bytes on
// either side of 0x80 (where a signed comparison would turn the order round).
struct compare_case {
    const char* name;
    unsigned at; // first differing byte (16: none)
    uint8_t a_byte, b_byte;
    bool later_opposite; // a later byte differs the other way round
};

class SixteenBytes : public testing::TestWithParam<compare_case> {};

TEST_P(SixteenBytes, AgreesWithTheByteOrder) {
    const compare_case& k = GetParam();
    uint8_t a[16], b[16];
    for (unsigned i = 0; i < 16; i++)
        a[i] = b[i] = uint8_t(0x41 + 13 * i);
    if (k.at < 16) {
        a[k.at] = k.a_byte;
        b[k.at] = k.b_byte;
    }
    if (k.later_opposite) {
        a[15] = k.b_byte;
        b[15] = k.a_byte;
    }
    const compare16 c = compare_16(a, b), bytewise = compare_16_bytewise(a, b);
    EXPECT_EQ(c.differ, bytewise.differ);
    EXPECT_EQ(c.smaller, bytewise.smaller);
    if (k.at == 16) {
        EXPECT_EQ(c.differ, 0u);
        return;
    }
    ASSERT_NE(c.differ, 0u);
    EXPECT_EQ(unsigned(__builtin_ctz(c.differ)), k.at);
    EXPECT_EQ(first_smaller(c), memcmp(b, a, 16) < 0);
}

const compare_case compare_cases[] = {
    {"Equal", 16, 0, 0, false},
    {"FirstByteSmaller", 0, 0x62, 0x61, false},
    {"FirstByteLarger", 0, 0x61, 0x62, false},
    {"EighthAcross0x80", 7, 0x80, 0x7F, true},
    {"NinthAcross0x80", 8, 0x7F, 0x80, true},
    {"LastZeroAgainstFF", 15, 0x00, 0xFF, false},
    {"LastFFAgainstZero", 15, 0xFF, 0x00, false},
    {"MiddleHighBytes", 5, 0xC1, 0xC0, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SixteenBytes, testing::ValuesIn(compare_cases),
                         [](const testing::TestParamInfo<compare_case>& i) {
                             return std::string(i.param.name);
                         });

} // namespace

// A smaller window (selector 200) with four-byte buckets, in its fast size.
TEST(Dictionaries, SameStreamsWithFourByteBucketsInASmallerWindow) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(200, &sizes));
    for (const bytes& input : {mixed(200000, 14), triples_sharing_a_hash(60000, 15)}) {
        const bytes chain = encode_for_selector(input, 200, 0, true, encoder_buckets::chosen);
        ASSERT_FALSE(chain.empty());
        EXPECT_EQ(encode_for_selector(input, 200, sizes.fast, false, encoder_buckets::four_bytes),
                  chain);
    }
}

// Four-byte buckets where the block has room for their tables and the first bytes repeat
// four bytes often, and on short inputs that came whole of every kind; two-byte buckets for
// long data without matches and in smaller blocks; a very short input that came whole, or
// a short one without room for the tables, takes a small table of two-byte buckets.
TEST(Dictionaries, FourByteBucketsWhereMatchesAreMany) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    const struct {
        bytes input;
        uint32_t units;
        bool four;
        unsigned bucket_bits;
    } cases[] = {
        {text_bytes(100000, 1), sizes.fast, true, 16},
        {run_bytes(100000, 2), sizes.fast, true, 16},
        {text_bytes(8000, 3), sizes.fast, true, 16},
        {text_bytes(4096, 3), sizes.fast, true, 16},
        {random_bytes(512, 5), sizes.fast, true, 16},
        {text_bytes(511, 3), sizes.fast, false, 10},
        {text_bytes(4096, 3), sizes.preferred, false, 13},
        {text_bytes(300, 3), sizes.fast, false, 10},
        {text_bytes(300, 3), sizes.preferred, false, 10},
        {bytes(), sizes.fast, false, 9},
        {random_bytes(100000, 4), sizes.fast, false, 16},
        {text_bytes(100000, 1), sizes.maximum, false, 15},
        {text_bytes(100000, 1), sizes.preferred, false, 13},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> block(size_t(c.units) * CODEC_UNIT);
        codec_encoder e = {};
        step_area area;
        ASSERT_TRUE(encoder_init(&e, 0, block.data(), block.size(), &area));
        const uint32_t n = uint32_t(std::min<size_t>(area.size, c.input.size()));
        memcpy(area.data, c.input.data(), n);
        // the whole of a short input, then its end
        if (encoder_step(&e, n, &area) == STEP_NEED_INPUT) encoder_step(&e, 0, &area);
        EXPECT_EQ(e.dict.pair_last != nullptr, c.four) << c.input.size() << " " << c.units;
        EXPECT_EQ(e.dict.bucket_bits, c.bucket_bits) << c.input.size() << " " << c.units;
    }
}
