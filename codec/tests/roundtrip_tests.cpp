// Round trips through encoder and decoder, and what the encoder's choices must respect.
#include <gtest/gtest.h>

#include "codec/codec.h"
#include "codec_test_util.h"
#include "tokens.h"

namespace {

using maker = bytes (*)(size_t, uint32_t);

struct kind {
    const char* name;
    maker make;
};

const kind kinds[] = {
    {"text", text_bytes}, {"binary", binary_bytes}, {"runs", run_bytes}, {"random", random_bytes}};

// Besides the empty and very short inputs, the lengths lie closely around 1024, the longest match,
// where the encoder's lookahead just fills.
const size_t lengths[] = {0, 1, 2, 3, 1023, 1024, 1025, 1026, 1027, 5000, 40000, 150000};

class RoundTrip : public testing::TestWithParam<kind> {};

TEST_P(RoundTrip, EveryLengthDecodesToItsInput) {
    for (size_t n : lengths) {
        bytes input = GetParam().make(n, uint32_t(n));
        bytes stream = encode(input);
        decoded d = decode(stream);
        ASSERT_EQ(d.data, input) << "length " << n;
    }
}

TEST_P(RoundTrip, MatchesStayInsideLengthAndWindow) {
    bytes input = GetParam().make(100000, 7);
    std::vector<token> tokens = read_tokens(encode(input));
    ASSERT_FALSE(tokens.empty());
    for (const token& t : tokens) {
        // Symbols up to 256 are literals and the end mark, which have no length or distance.
        if (t.symbol <= 256) continue;
        EXPECT_LE(t.length, 1024u);
        // A match may not reach back before the start of the data, nor further than the window
        // less one.
        EXPECT_LE(t.distance, std::min<uint32_t>(t.position, 32767));
        // The division drops the remainder: 20 bits for 3 bytes give 6 and pass, 21 bits give 7
        // and fail.
        EXPECT_LT(t.bits / t.length, 7u) << "a match that costs 7 or more bits per byte";
    }
}

// Also in a block of the fast size, where the reads decide how much the encoder sees when
// it chooses its tree buckets.
TEST_P(RoundTrip, StreamDoesNotDependOnReadSizes) {
    // The encoder may see more or less input ahead depending on the reads, yet its choices have to
    // come out the same, so each stream is compared with the one from default reads.
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    bytes input = GetParam().make(70000, 3);
    bytes whole = encode(input);
    for (uint32_t units : {0u, sizes.fast}) {
        for (uint32_t read : {1u, 2u, 3u, 1000u}) {
            EXPECT_EQ(encode(input, {read}, units), whole) << "reads of " << read << ", " << units;
        }
        EXPECT_EQ(encode(input, {1, 1000, 2, 70, 5000}, units), whole) << units;
    }
}

INSTANTIATE_TEST_SUITE_P(Data, RoundTrip, testing::ValuesIn(kinds),
                         [](const testing::TestParamInfo<kind>& i) {
                             return std::string(i.param.name);
                         });

TEST(RoundTrip, ShortReadsNearTheEnd) {
    // The last read brings only one or two bytes, around the L + 1 boundary.
    for (size_t n : {1025u, 1026u, 1027u, 2050u}) {
        bytes input = text_bytes(n, 11);
        bytes whole = encode(input);
        EXPECT_EQ(encode(input, {uint32_t(n - 1), 1}), whole);
        EXPECT_EQ(encode(input, {uint32_t(n - 2), 2}), whole);
        EXPECT_EQ(decode(whole).data, input);
    }
}

// The block size and the kind of buckets change how matches are found, but not which ones are
// chosen; the streams must agree byte for byte.
TEST(RoundTrip, BucketsDoNotChangeTheStream) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    for (kind k : kinds) {
        bytes input = k.make(120000, 5);
        const bytes stream = encode(input, {}, sizes.minimum);
        EXPECT_EQ(encode(input, {}, sizes.maximum), stream) << k.name;
        EXPECT_EQ(encode(input, {}, sizes.fast, false, encoder_buckets::four_bytes), stream)
            << k.name;
    }
}

TEST(RoundTrip, DecodedOutputComesInWindowSizedChunks) {
    bytes input = text_bytes(300000, 9);
    bytes stream = encode(input);
    engine_sizes sizes;
    ASSERT_TRUE(decoder_check_header(stream.data(), &sizes));
    for (uint32_t units : {sizes.minimum, sizes.preferred, sizes.maximum}) {
        decoded d = decode(stream, 0, units);
        ASSERT_EQ(d.data, input);
        // The window buffer is spent first, so its size follows from the block.
        uint32_t window = std::min<uint32_t>(units * 16 - 7168 - 512, 512 + 32768 + 1024);
        // For the minimum block the formula above gives 41984 - 7168 - 512 = 34304, which leaves
        // chunks of 512. The preferred block gives chunks of 8192 and the maximum 65520 - 1024 -
        // 32768 = 31728.
        if (units == sizes.preferred) window = 8192 + 32768 + 1024;
        if (units == sizes.maximum) window = 65520;
        uint32_t chunk = window - 1024 - 32768;
        // The last chunk is left out, since it carries whatever remains and may be as large as the
        // whole window buffer.
        for (size_t i = 0; i + 1 < d.chunks.size(); i++)
            ASSERT_EQ(d.chunks[i], chunk) << "chunk " << i << " of block " << units;
        EXPECT_LE(d.chunks.back(), window);
    }
}

TEST(RoundTrip, LongMatchesInTheSmallestDecoderBlock) {
    // After handing out a chunk of 512 bytes the window may still have fewer than L bytes
    // free; the decoder hands out more before the next token.
    bytes input = run_bytes(400000, 12);
    // A long stretch of zeros yields matches of the full 1024 bytes, twice what a chunk of 512
    // sets free.
    bytes zeros(100000, 0);
    input.insert(input.end(), zeros.begin(), zeros.end());
    bytes stream = encode(input);
    engine_sizes sizes;
    ASSERT_TRUE(decoder_check_header(stream.data(), &sizes));
    for (uint32_t feed : {0u, 5u}) {
        decoded d = decode(stream, feed, sizes.minimum);
        ASSERT_EQ(d.data, input) << "deliveries of " << feed;
        for (size_t i = 0; i + 1 < d.chunks.size(); i++)
            ASSERT_EQ(d.chunks[i], 512u) << "chunk " << i;
    }
}

TEST(RoundTrip, DecoderFedInSmallDeliveries) {
    bytes input = binary_bytes(60000, 4);
    bytes stream = encode(input);
    for (uint32_t feed : {1u, 2u, 69u, 70u, 1000u})
        EXPECT_EQ(decode(stream, feed).data, input) << "deliveries of " << feed;
}

TEST(RoundTrip, SmallBlockShrinksTheWindow) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    bytes input = text_bytes(200000, 2);
    // About half the minimum: the window drops to a multiple of 16 below 32,768.
    bytes stream = encode(input, {}, sizes.minimum / 2);
    ASSERT_GE(stream.size(), 10u);
    // The header stores the window low byte first in bytes 3 and 4.
    uint32_t h = stream[3] | stream[4] << 8;
    EXPECT_LT(h, 32768u);
    EXPECT_EQ(h % 16, 0u);
    EXPECT_EQ(decode(stream).data, input);
    for (const token& t : read_tokens(stream)) {
        if (t.symbol > 256) {
            // Distances must fit the reduced window written in the header, as a decoder keeps no
            // more history than that.
            EXPECT_LE(t.distance, h - 1);
        }
    }
}

TEST(RoundTrip, SelectorSetsTheWindow) {
    bytes input = text_bytes(100000, 8);
    engine_sizes sizes;
    // The block is planned for the same selector, so it is large enough and the window is not
    // reduced.
    ASSERT_TRUE(engine_plan(200, &sizes));
    std::vector<uint8_t> block(size_t(sizes.preferred) * 16);
    step_area area;
    codec_encoder e = {};
    ASSERT_TRUE(encoder_init(&e, 200, block.data(), block.size(), &area));
    EXPECT_EQ(encoder_window(&e), window_size(200));
}

} // namespace
