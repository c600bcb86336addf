// The streams themselves, to the bit: the digests of the streams of a fixed set of generated
// inputs (every kind and size of the benchmarks' check of the same streams), written by the
// encoder as the archive builder runs it. A change to the model or the match finder that
// alters a single bit of one of them fails here; each stream also decodes to its input.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "bench/codec/corpus.h"
#include "codec/codec.h"
#include "codec_test_util.h"

namespace {

struct digest_case {
    const char* kind; // a corpus kind, or "run" (a run of one letter)
    size_t size;      // the first size bytes of the kind's data
    uint64_t digest;  // FNV-1a of the stream
};

// The data the prefixes are cut from, as large as the largest case of the kind.
bytes input_of(const digest_case& c) {
    if (std::string(c.kind) == "run") return bytes(c.size, 'x');
    std::string data;
    EXPECT_TRUE(corpus_make(c.kind, c.size, 1, &data)) << c.kind;
    return bytes(data.begin(), data.end());
}

uint64_t fnv1a(const bytes& b) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t x : b)
        h = (h ^ x) * 0x100000001b3ull;
    return h;
}

class StreamDigest : public testing::TestWithParam<digest_case> {};

TEST_P(StreamDigest, StreamIsTheRecordedOne) {
    const digest_case& c = GetParam();
    const bytes input = input_of(c);
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    const bytes stream = encode(input, {}, sizes.fast);
    EXPECT_EQ(fnv1a(stream), c.digest)
        << c.kind << "." << c.size << ": 0x" << std::hex << fnv1a(stream) << "ull";
    EXPECT_TRUE(decode(stream).data == input) << c.kind << "." << c.size;
}

// The generated text and binary data at the sizes around the engines' buffers, and the
// other kinds at the sizes of the benchmarks' corpus.
const digest_case cases[] = {
#include "stream_digests.inc"
};

INSTANTIATE_TEST_SUITE_P(Corpus, StreamDigest, testing::ValuesIn(cases), [](const auto& info) {
    return std::string(info.param.kind) + "_" + std::to_string(info.param.size);
});

} // namespace
