// The decoder on headers with skipped bytes and on damaged streams: it must stay inside
// its buffers, come to an end, and never interpret bytes after the end symbol.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec/codec.h"
#include "codec/model.h"
#include "codec_test_util.h"

namespace {

const bytes check_bytes = {0x09, 0xFF, 0xFE, 0x00, 0x80, 0x00, 0x04, 0x00, 0x20};
const bytes body_of_a = {0x51, 0xFF, 0x02}; // the single byte 0x61

bytes stream_with_skip(unsigned count, bool ends_in_ff) {
    bytes s = check_bytes;
    s.push_back(uint8_t(count));
    for (unsigned i = 1; i <= count; i++)
        s.push_back(i == count ? (ends_in_ff ? 0xFF : 0x00) : uint8_t(i));
    s.insert(s.end(), body_of_a.begin(), body_of_a.end());
    return s;
}

TEST(DecoderHeader, EverySkipCount) {
    for (unsigned count = 0; count < 255; count++) {
        decoded good = decode(stream_with_skip(count, true));
        decoded bad = decode(stream_with_skip(count, false));
        ASSERT_TRUE(good.started && bad.started);
        // A count of 0 names byte 9 itself, which is then not 0xFF.
        EXPECT_EQ(good.data, count == 0 ? bytes{} : bytes{0x61}) << "count " << count;
        EXPECT_EQ(bad.data, bytes{}) << "count " << count;
        EXPECT_TRUE(bad.chunks.empty()) << "no output at all for count " << count;
    }
}

TEST(DecoderHeader, SkipReadInSmallDeliveries) {
    for (uint32_t feed : {1u, 3u})
        EXPECT_EQ(decode(stream_with_skip(200, true), feed).data, bytes{0x61});
}

TEST(DecoderDamage, BytesAfterTheEndAreNeverRead) {
    bytes input = text_bytes(20000, 1);
    bytes stream = encode(input);
    bytes padded = stream;
    bytes junk = random_bytes(5000, 2);
    padded.insert(padded.end(), junk.begin(), junk.end());
    EXPECT_EQ(decode(padded).data, input);
    EXPECT_EQ(decode(padded, 100).data, input);
}

TEST(DecoderDamage, TruncatedStreamsGiveAPrefix) {
    bytes input = text_bytes(60000, 3);
    bytes stream = encode(input);
    for (size_t cut = 9; cut < stream.size(); cut += 1 + cut / 7) {
        bytes part(stream.begin(), stream.begin() + cut);
        decoded d = decode(part, uint32_t(1 + cut % 300));
        ASSERT_LE(d.data.size(), input.size());
        ASSERT_TRUE(std::equal(d.data.begin(), d.data.end(), input.begin())) << "cut " << cut;
    }
}

TEST(DecoderDamage, RandomBytesAfterAValidHeader) {
    for (uint32_t seed = 0; seed < 300; seed++) {
        bytes s = check_bytes;
        s.push_back(0xFF);
        bytes noise = random_bytes(50 + seed * 37 % 20000, seed);
        s.insert(s.end(), noise.begin(), noise.end());
        decoded d = decode(s, seed % 2 ? 0 : 1 + seed % 500);
        ASSERT_TRUE(d.started);
        // Output is bounded by what the bits can describe: at most L bytes per bit read.
        EXPECT_LE(d.data.size(), noise.size() * 8 * 1024);
    }
}

TEST(DecoderDamage, RandomBytesUnderOtherHeaders) {
    for (uint32_t seed = 0; seed < 100; seed++) {
        bytes s = check_bytes;
        uint32_t h = 512 + seed * 331 % (32768 - 512), l = 256 + seed * 97 % (16384 - 256);
        s[3] = uint8_t(h), s[4] = uint8_t(h >> 8), s[5] = uint8_t(l), s[6] = uint8_t(l >> 8);
        s[7] = 0x00, s[8] = uint8_t(2 + seed % 127);
        s.push_back(0xFF);
        bytes noise = random_bytes(3000, seed);
        s.insert(s.end(), noise.begin(), noise.end());
        engine_sizes sizes;
        ASSERT_TRUE(decoder_check_header(s.data(), &sizes));
        ASSERT_TRUE(decode(s, 0, sizes.minimum).started);
        ASSERT_TRUE(decode(s, 7, sizes.maximum).started);
    }
}

// Writes tokens the way the encoder does, for streams the encoder would never write.
struct writer {
    model_area area;
    model m;
    bytes out = check_bytes;
    uint64_t acc = 0;
    unsigned count = 0;
    uint32_t history = 0;
    writer() {
        out.push_back(0xFF);
        model_init(&m, &area, 8192, 11);
    }
    void bits(uint32_t v, unsigned n) {
        for (unsigned i = 0; i < n; i++) {
            acc |= uint64_t((v >> i) & 1) << count;
            if (++count == 8) out.push_back(uint8_t(acc)), acc = 0, count = 0;
        }
    }
    void msb_first(uint32_t v, unsigned n) {
        while (n--)
            bits((v >> n) & 1, 1);
    }
    void symbol(unsigned s) {
        model_grow(&m, history);
        model_code_bits c = model_code(&m, s);
        bits(uint32_t(c.bits), c.length);
        model_update(&m, s);
    }
    void literal(uint8_t b) {
        symbol(b);
        history++;
    }
    void match(unsigned c, uint32_t extra_d, unsigned k, uint32_t extra_n) {
        symbol(257 + c * 11 + k);
        msb_first(extra_d, c);
        msb_first(extra_n, k);
        history += (1u << k) + extra_n + 1;
    }
    bytes finish() {
        symbol(256);
        if (count) out.push_back(uint8_t(acc));
        return out;
    }
};

TEST(DecoderDamage, DistanceBeyondTheDecodedBytesEndsTheStream) {
    writer w;
    w.literal('a');
    w.literal('b');
    w.match(1, 1, 0, 0); // distance 3 with 2 bytes decoded
    w.literal('c');
    decoded d = decode(w.finish());
    EXPECT_EQ(d.data, (bytes{'a', 'b'}));
}

TEST(DecoderDamage, LengthBeyondTheMaximumEndsTheStream) {
    writer w;
    w.literal('a');
    w.match(0, 0, 9, 511); // 1,024: the longest that may occur
    w.match(0, 0, 10, 0);  // 1,026 lies beyond L
    decoded d = decode(w.finish());
    EXPECT_EQ(d.data, bytes(1025, 'a'));
}

TEST(DecoderDamage, HandWrittenStreamDecodes) {
    writer w;
    w.literal('x');
    w.literal('y');
    w.match(1, 0, 2, 3); // distance 2, length 8
    decoded d = decode(w.finish());
    EXPECT_EQ(d.data, (bytes{'x', 'y', 'x', 'y', 'x', 'y', 'x', 'y', 'x', 'y'}));
}

// A match of every copy form (a run of one byte, overlapping patterns, whole chunks of
// eight or sixteen bytes with and without a tail) between varied literals: the bytes match
// a copy one byte at a time, and the next match reads what the first wrote.
struct copy_case {
    uint32_t distance, length;
};

class DecoderCopy : public testing::TestWithParam<copy_case> {};

// The class and extra bits of a distance or a length less one: floor(log2 v) and the rest.
unsigned log2_of(uint32_t v) {
    return 31u - unsigned(__builtin_clz(v));
}

TEST_P(DecoderCopy, MatchesCopyByteForByte) {
    const copy_case t = GetParam();
    writer w;
    bytes expected;
    for (unsigned i = 0; i < 70; i++) {
        const uint8_t b = uint8_t(i * 37 + 11);
        w.literal(b);
        expected.push_back(b);
    }
    auto match = [&](uint32_t distance, uint32_t length) {
        const unsigned c = log2_of(distance), k = log2_of(length - 1);
        w.match(c, distance - (1u << c), k, length - 1 - (1u << k));
        for (uint32_t i = 0; i < length; i++)
            expected.push_back(expected[expected.size() - distance]);
    };
    match(t.distance, t.length);
    w.literal('z');
    expected.push_back('z');
    match(t.distance + 1, t.length);
    decoded d = decode(w.finish());
    EXPECT_EQ(d.data, expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, DecoderCopy,
                         testing::Values(copy_case{1, 2}, copy_case{1, 40}, copy_case{2, 9},
                                         copy_case{7, 23}, copy_case{8, 2}, copy_case{8, 8},
                                         copy_case{8, 17}, copy_case{15, 16}, copy_case{16, 3},
                                         copy_case{16, 16}, copy_case{16, 33}, copy_case{17, 32},
                                         copy_case{31, 64}, copy_case{40, 5}, copy_case{63, 200}),
                         [](const auto& info) {
                             return "distance" + std::to_string(info.param.distance) + "_length" +
                                    std::to_string(info.param.length);
                         });

} // namespace
