// Engines keep all their state in their own object and block: two of them run step by step
// in turns give the same streams and files as each alone.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "codec/codec.h"
#include "codec_test_util.h"

namespace {

// One engine with its block and its file, advanced one step call at a time.
struct encoder_run {
    // The engine works in block between calls, so a run has to stay where it was built; a copy's
    // engine would still use the first one's memory.
    codec_encoder e = {};
    std::vector<uint8_t> block;
    bytes input, output;
    size_t at = 0;
    uint32_t read = 0; // bytes per delivery
    step_area area{};
    int result = STEP_NEED_INPUT;

    encoder_run(bytes data, uint32_t units, uint32_t read_size)
        : block(size_t(units) * CODEC_UNIT), input(std::move(data)), read(read_size) {
        // The total is taken from input, since data has already been moved from.
        progress_set_total(&e.progress, uint32_t(input.size()));
        EXPECT_TRUE(encoder_init(&e, 0, block.data(), block.size(), &area));
    }
    bool done() const { return result == STEP_DONE; }
    void step() {
        uint32_t n = 0;
        // The previous call's result decides whether bytes are delivered. It starts as
        // STEP_NEED_INPUT, so the first step already brings input.
        if (result == STEP_NEED_INPUT) {
            // With 10 bytes left and a read of 777, n is 10; after that it is 0, which tells the
            // encoder that the input has ended.
            n = uint32_t(std::min<size_t>({area.size, read, input.size() - at}));
            memcpy(area.data, input.data() + at, n);
            at += n;
        }
        result = encoder_step(&e, n, &area);
        if (result == STEP_OUTPUT_READY)
            output.insert(output.end(), area.data, area.data + area.size);
    }
};

struct decoder_run {
    codec_decoder d = {};
    std::vector<uint8_t> block;
    bytes stream, output;
    size_t at = STREAM_CHECK_SIZE;
    uint32_t feed = 0;
    step_area area{};
    int result = STEP_NEED_INPUT;

    // expected is the size of the decoded file, not of the stream, because progress is measured
    // against it.
    decoder_run(bytes s, uint32_t feed_size, uint32_t expected)
        : stream(std::move(s)), feed(feed_size) {
        engine_sizes sizes;
        EXPECT_TRUE(decoder_check_header(stream.data(), &sizes));
        // The block has the smallest planned size, while decode() takes the preferred one by
        // default.
        block.resize(size_t(sizes.minimum) * CODEC_UNIT);
        progress_set_total(&d.progress, expected);
        EXPECT_TRUE(decoder_init(&d, stream.data(), block.data(), block.size(), &area));
    }
    bool done() const { return result == STEP_DONE; }
    void step() {
        uint32_t n = 0;
        if (result == STEP_NEED_INPUT) {
            n = uint32_t(std::min<size_t>({area.size, feed, stream.size() - at}));
            memcpy(area.data, stream.data() + at, n);
            at += n;
        }
        result = decoder_step(&d, n, &area);
        if (result == STEP_OUTPUT_READY)
            output.insert(output.end(), area.data, area.data + area.size);
    }
};

// Steps a and b in turns until both are done.
template <typename Run> void in_turns(Run& a, Run& b) {
    // When one run finishes first, the other goes on alone; a finished engine is not stepped
    // again.
    while (!(a.done() && b.done())) {
        if (!a.done()) a.step();
        if (!b.done()) b.step();
    }
}

TEST(Instances, TwoEncodersInTurnsWriteTheirOwnStreams) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    bytes text = text_bytes(250000, 1), binary = binary_bytes(180000, 2);
    // different block sizes (the second with a reduced window) and read sizes
    encoder_run a(text, sizes.preferred, 5000), b(binary, sizes.minimum / 3, 777);
    in_turns(a, b);
    // encode() fills the area as far as it can, so equality also shows that the read size leaves
    // the stream unchanged.
    EXPECT_EQ(a.output, encode(text));
    // The reference needs the same block size, since a reduced window can change which matches are
    // found.
    EXPECT_EQ(b.output, encode(binary, {}, sizes.minimum / 3));
    // Confirms that b really ran with the smaller window while a kept its larger one.
    EXPECT_LT(encoder_window(&b.e), encoder_window(&a.e));
    EXPECT_EQ(progress_percent(&a.e.progress), 100u);
    EXPECT_EQ(progress_percent(&b.e.progress), 100u);
}

TEST(Instances, EachEncoderCountsItsOwnProgress) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    encoder_run a(text_bytes(200000, 5), sizes.preferred, 1000);
    encoder_run b(random_bytes(200000, 6), sizes.preferred, 4096);
    a.step(); // 1,000 bytes: too few to code a position
    // b runs from start to end while a is held after its first step; progress kept in common would
    // show up in a's percentage.
    while (!b.done())
        b.step();
    EXPECT_EQ(progress_percent(&a.e.progress), 0u);
    EXPECT_EQ(progress_percent(&b.e.progress), 100u);
    // a then picks up where it stopped, which shows that b's whole run left its state alone.
    while (!a.done())
        a.step();
    EXPECT_EQ(progress_percent(&a.e.progress), 100u);
}

TEST(Instances, TwoDecodersInTurnsGiveBackTheirOwnFiles) {
    bytes text = text_bytes(250000, 3), runs = run_bytes(200000, 4);
    decoder_run a(encode(text), 333, uint32_t(text.size()));
    decoder_run b(encode(runs), 4096, uint32_t(runs.size()));
    in_turns(a, b);
    // done() only says that the decoder has stopped, so completeness is asked for separately.
    EXPECT_TRUE(decoder_stream_complete(&a.d));
    EXPECT_TRUE(decoder_stream_complete(&b.d));
    EXPECT_EQ(a.output, text);
    EXPECT_EQ(b.output, runs);
    EXPECT_EQ(progress_percent(&a.d.progress), 100u);
    EXPECT_EQ(progress_percent(&b.d.progress), 100u);
}

} // namespace
