/*
 * Drives the encoder and decoder step by step over whole buffers, and makes the test data from
 * seeds. Both loops share one step area with the engine: they copy input into it, pass the byte
 * count to the step call, and collect the area when output is ready. Input is delivered only on
 * the first call and after a request for more. The generators draw from a seeded sequence, so
 * adding or reordering a draw changes the data that tests see.
 */
#include "codec_test_util.h"

#include <string.h>

#include <algorithm>

#include "bench/codec/corpus.h"
#include "codec/codec.h"

namespace {

bytes run_encoder(const bytes& data, const std::vector<uint32_t>& reads, unsigned selector,
                  uint32_t block_units, bool chain, encoder_buckets buckets) {
    engine_sizes sizes;
    engine_plan(selector, &sizes);
    std::vector<uint8_t> block(size_t(block_units ? block_units : sizes.preferred) * 16);
    step_area area;
    bytes out;
    codec_encoder e = {};
    // A refused block gives an empty result.
    if (!encoder_init(&e, selector, block.data(), block.size(), &area)) return out;
    encoder_use_chain_dictionary(&e, chain);
    encoder_choose_buckets(&e, buckets);
    size_t at = 0, read_index = 0;
    uint32_t n = 0;
    bool feed = true;
    for (;;) {
        n = 0;
        if (feed && at < data.size()) {
            // Reads of {1, 3} deliver 1, 3, 1, 3 bytes and so on, cut to the area and to what is
            // left. A read of 0 would look like the end of the input.
            uint32_t want = reads.empty() ? area.size : reads[read_index++ % reads.size()];
            n = uint32_t(std::min<size_t>({size_t(want), size_t(area.size), data.size() - at}));
            memcpy(area.data, data.data() + at, n);
            at += n;
        }
        int r = encoder_step(&e, n, &area);
        if (r == STEP_DONE) break;
        // After output the next call must pass 0, since the area then described output, not room
        // for input. Once the data has run out, 0 in answer to a request marks the end.
        feed = r == STEP_NEED_INPUT;
        if (r == STEP_OUTPUT_READY) out.insert(out.end(), area.data, area.data + area.size);
    }
    return out;
}

} // namespace

bytes encode(const bytes& data, std::vector<uint32_t> reads, uint32_t block_units, bool chain,
             encoder_buckets buckets) {
    return run_encoder(data, reads, 0, block_units, chain, buckets);
}

bytes encode_for_selector(const bytes& data, unsigned selector, uint32_t block_units, bool chain,
                          encoder_buckets buckets) {
    return run_encoder(data, {}, selector, block_units, chain, buckets);
}

decoded decode(const bytes& stream, uint32_t feed_size, uint32_t block_units) {
    decoded result;
    if (stream.size() < STREAM_CHECK_SIZE) return result;
    engine_sizes sizes;
    if (!decoder_check_header(stream.data(), &sizes)) return result;
    std::vector<uint8_t> block(size_t(block_units ? block_units : sizes.preferred) * 16);
    step_area area;
    codec_decoder d = {};
    if (!decoder_init(&d, stream.data(), block.data(), block.size(), &area)) return result;
    result.started = true;
    // The bytes before this went to the decoder through the header calls.
    size_t at = STREAM_CHECK_SIZE;
    bool feed = true;
    for (;;) {
        uint32_t n = 0;
        if (feed && at < stream.size()) {
            uint32_t want = feed_size ? feed_size : area.size;
            n = uint32_t(std::min<size_t>({size_t(want), size_t(area.size), stream.size() - at}));
            memcpy(area.data, stream.data() + at, n);
            at += n;
        }
        int r = decoder_step(&d, n, &area);
        result.steps++;
        if (r == STEP_DONE) break;
        feed = r == STEP_NEED_INPUT;
        if (r == STEP_OUTPUT_READY) {
            result.data.insert(result.data.end(), area.data, area.data + area.size);
            result.chunks.push_back(area.size);
        }
        // Bounds the loop if a damaged stream never finishes; the output so far is still returned.
        if (result.steps > 10000000) break;
    }
    return result;
}

using rng = corpus_rng;

bytes random_bytes(size_t n, uint32_t seed) {
    rng r{seed};
    bytes b(n);
    for (auto& x : b)
        x = uint8_t(r.next());
    return b;
}

bytes text_bytes(size_t n, uint32_t seed) {
    static const char* words[] = {"the ",   "archive ", "stream ",       "of ",     "screens ",
                                  "and ",   "a ",       "file ",         "window ", "match ",
                                  "token ", "byte ",    "Huffman ",      "tree ",   "is ",
                                  "in ",    "to ",      "presentation ", "\r\n",    "DOS "};
    rng r{seed};
    bytes b;
    b.reserve(n);
    while (b.size() < n) {
        const char* w = words[r.next() % 20];
        for (; *w && b.size() < n; w++)
            b.push_back(uint8_t(*w));
    }
    return b;
}

bytes binary_bytes(size_t n, uint32_t seed) {
    // records of small integers and offsets, like an executable's tables
    rng r{seed};
    bytes b;
    b.reserve(n);
    uint32_t counter = 0;
    while (b.size() < n) {
        // About three values in four are rising multiples of 16, stored low byte first: counter 3
        // gives 48, bytes 0x30 0 0 0.
        uint32_t v = (r.next() % 4 == 0) ? r.next() : counter++ * 16;
        for (int i = 0; i < 4 && b.size() < n; i++)
            b.push_back(uint8_t(v >> (8 * i)));
        // The odd byte shifts the records after it off their four-byte alignment.
        if (r.next() % 8 == 0 && b.size() < n) b.push_back(uint8_t(0x90));
    }
    return b;
}

bytes run_bytes(size_t n, uint32_t seed) {
    rng r{seed};
    bytes b;
    b.reserve(n);
    while (b.size() < n) {
        // With only four values, neighbouring runs may join into one longer than 300.
        uint8_t v = uint8_t(r.next() % 4);
        size_t len = 1 + r.next() % 300;
        for (size_t i = 0; i < len && b.size() < n; i++)
            b.push_back(v);
    }
    return b;
}
