// The match tree and the chain dictionary choose the same matches, so the streams agree
// byte for byte, on every kind of data, near the end of the input and with small windows.
#include <gtest/gtest.h>

#include <string.h>

#include "codec/codec.h"
#include "codec/compare16.h"
#include "codec/dictionary.h"
#include "codec_test_util.h"

namespace {

bytes encode_with_chain(const bytes& input, uint32_t block_units = 0) {
    return encode(input, {}, block_units, true);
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

TEST(Dictionaries, SameStreamsOnEveryKindOfData) {
    std::vector<bytes> inputs = {text_bytes(300000, 1),      binary_bytes(300000, 2),
                                 run_bytes(300000, 3),       random_bytes(100000, 4),
                                 periodic(200000, 3, 5),     periodic(200000, 1000, 6),
                                 periodic(100000, 40000, 7), counters(200000),
                                 mixed(400000, 8),           bytes(70000, 0)};
    for (size_t i = 0; i < inputs.size(); i++)
        ASSERT_EQ(encode(inputs[i]), encode_with_chain(inputs[i])) << "input " << i;
}

TEST(Dictionaries, SameStreamsNearTheEndOfShortInputs) {
    for (size_t n = 0; n < 1100; n += (n < 40 || (n > 1010 && n < 1040)) ? 1 : 37) {
        for (uint32_t seed = 0; seed < 3; seed++) {
            bytes input = seed == 0 ? run_bytes(n, seed) : periodic(n, 1 + seed * 2, seed);
            ASSERT_EQ(encode(input), encode_with_chain(input)) << "length " << n;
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
        ASSERT_EQ(encode(input), encode_with_chain(input)) << "period " << period;
    }
    // Bytes 0x01, 0x41, 0x81 and 0xC1 make only 16 pairs, so neighbouring positions often
    // share a bucket.
    bytes few = random_bytes(150000, 10);
    for (auto& b : few)
        b = uint8_t(0x01 | (b & 0xC0));
    ASSERT_EQ(encode(few), encode_with_chain(few));
    // Different pairs that share a bucket (of the smallest table) in one tree.
    bytes shared = pairs_sharing_a_bucket(150000, 11);
    ASSERT_FALSE(shared.empty());
    ASSERT_EQ(encode(shared), encode_with_chain(shared));
    bytes input = mixed(200000, 9);
    // a window of 512 positions: the period of H - 1 in a small window
    const uint32_t units = sizes.minimum / 5;
    ASSERT_EQ(encode(input, {}, units), encode_with_chain(input, units));
}

TEST(Dictionaries, SameStreamsWithASmallWindow) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    for (uint32_t units : {sizes.minimum / 2, sizes.minimum / 5}) {
        bytes input = mixed(200000, units);
        ASSERT_EQ(encode(input, {}, units), encode_with_chain(input, units)) << units;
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
