// Exact streams: the encoder's bytes for known inputs and the tokens behind them.
#include <gtest/gtest.h>

#include "codec/codec.h"
#include "codec/dictionary.h"
#include "codec_test_util.h"
#include "tokens.h"

namespace {

// Bytes 3 to 8 are three 16-bit numbers, low byte first, which read_tokens takes apart: 32768,
// 1024 and 8192. The longest match expected below is also 1024.
const bytes header = {0x09, 0xFF, 0xFE, 0x00, 0x80, 0x00, 0x04, 0x00, 0x20, 0xFF};

bytes with_header(std::initializer_list<uint8_t> body) {
    bytes b = header;
    b.insert(b.end(), body);
    return b;
}

// Position and bits stay 0 in all the expected tokens, since token's operator== ignores both.
token literal(int b) {
    return {b, 0, 1, 0, 0};
}
// Inverse of the symbol split in read_tokens, where 11 must equal the model's width for this
// header. match(902, 1024) has c = 10 and k = 9, as 901 lies in 512 ... 1023, so its symbol is 257
// + 110 + 9 = 376. Length must be at least 2 and distance at least 1, because __builtin_clz(0) is
// undefined.
token match(uint32_t length, uint32_t distance) {
    unsigned c = 31 - __builtin_clz(distance), k = 31 - __builtin_clz(length - 1);
    return {int(257 + c * 11 + k), 0, length, distance, 0};
}
const token end_token = {256, 0, 0, 0, 0};

struct exact_case {
    const char* name;
    bytes input;
    bytes stream;
};

class ExactStream : public testing::TestWithParam<exact_case> {};

bytes encode_with_chain(const bytes& input) {
    return encode(input, {}, 0, true);
}

TEST_P(ExactStream, EncoderWritesItAndDecoderReadsIt) {
    const exact_case& c = GetParam();
    EXPECT_EQ(encode(c.input), c.stream);
    // Both ways of calling the encoder must give identical bytes, not just streams that decode
    // alike.
    EXPECT_EQ(encode_with_chain(c.input), c.stream);
    decoded d = decode(c.stream);
    EXPECT_TRUE(d.started);
    EXPECT_EQ(d.data, c.input);
}

INSTANTIATE_TEST_SUITE_P(Known, ExactStream,
                         testing::Values(exact_case{"empty", {}, with_header({0x00, 0x00})},
                                         exact_case{"a", {0x61}, with_header({0x51, 0xFF, 0x02})},
                                         exact_case{"aaaa",
                                                    {0x61, 0x61, 0x61, 0x61},
                                                    with_header({0x51, 0xC9, 0x7F, 0x00})}),
                         [](const testing::TestParamInfo<exact_case>& i) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique.
                             return std::string(i.param.name);
                         });

// The tokens add up to the input: 1 + 4 * 1024 + 902 + 1 = 5000. The first match has one byte
// behind it, so it overlaps its own output at distance 1.
TEST(ExactStream, FiveThousandEqualBytes) {
    bytes input(5000, 'x');
    bytes stream = encode(input);
    EXPECT_EQ(stream.size(), 30u);
    std::vector<token> expected = {literal('x'),      match(1024, 1),    match(1024, 1024),
                                   match(1024, 1024), match(1024, 1024), match(902, 1024),
                                   literal('x'),      end_token};
    EXPECT_EQ(read_tokens(stream), expected);
    EXPECT_EQ(encode_with_chain(input), stream);
    EXPECT_EQ(decode(stream).data, input);
}

TEST(ExactStream, ThreeEqualBytesEndInAPairMatch) {
    std::vector<token> expected = {literal('a'), match(2, 1), end_token};
    EXPECT_EQ(read_tokens(encode(bytes(3, 'a'))), expected);
}

TEST(ExactStream, FourBytesEndInALiteral) {
    std::vector<token> expected = {literal('a'), match(2, 1), literal('a'), end_token};
    EXPECT_EQ(read_tokens(encode(bytes(4, 'a'))), expected);
}

TEST(ExactStream, EqualMatchesTakeTheMostRecent) {
    // "abc" occurs at distances 8 and 4 from the last copy: the nearer one is coded.
    bytes input = {'a', 'b', 'c', 'X', 'a', 'b', 'c', 'Y', 'a', 'b', 'c', 'Z'};
    std::vector<token> tokens = read_tokens(encode(input));
    ASSERT_FALSE(tokens.empty());
    // Without this flag the test would pass when no match starts at position 8.
    bool found = false;
    for (const token& t : tokens) {
        if (t.symbol > 256 && t.position == 8) {
            EXPECT_EQ(t.length, 3u);
            EXPECT_EQ(t.distance, 4u);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

} // namespace
