// In-process encode and decode throughput of the codec on generated data (the same kinds
// the whole-process comparison in bench/codec/run uses).
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "codec/codec.h"

namespace {

using bytes = std::vector<uint8_t>;

// The seed is fixed, so equal arguments give equal bytes and runs can be compared. Cases that
// write several bytes check i < n for each one, so a word or record may be cut short at the end.
bytes make(int kind, size_t n) {
    bytes b(n);
    uint64_t s = 12345;
    auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the upper 31 bits, because the low bits of a generator modulo 2^64 repeat after
        // short periods.
        return uint32_t(s >> 33);
    };
    static const char* words[] = {"the ", "stream ", "of ",    "tokens ", "and ",
                                  "a ",   "window ", "match ", "is ",     "coded\n"};
    size_t i = 0;
    while (i < n) {
        switch (kind) {
        case 0: { // text
            const char* w = words[next() % 10];
            for (; *w && i < n; w++)
                b[i++] = uint8_t(*w);
            break;
        }
        case 1: { // binary records
            // About three records in four hold a number that rises with the offset, the others a
            // random one, low byte first: at i = 256 the value 1024 gives 00 04 00 00.
            uint32_t v = next() % 4 ? uint32_t(i * 4) : next();
            for (int k = 0; k < 4 && i < n; k++)
                b[i++] = uint8_t(v >> (8 * k));
            break;
        }
        // Each value lasts 500 bytes: i = 1499 still gives 2, i = 1500 starts again at 0.
        case 2: b[i] = uint8_t(i / 500 % 3), i++; break; // runs
        default: b[i++] = uint8_t(next()); break;        // random
        }
    }
    return b;
}

// Feeds an engine from in (from offset at on) until it is done, handing each output chunk
// to sink.
template <typename Step, typename Sink>
void run_steps(Step step, step_area* area, const bytes& in, size_t at, Sink sink) {
    // Init has already offered an input area, so the first pass feeds. After STEP_OUTPUT_READY the
    // area describes output, and copying input into it would be wrong.
    bool feed = true;
    for (;;) {
        uint32_t n = 0;
        if (feed) {
            // Once the input is used up n is 0, which tells the engine that it has ended. The
            // offset must not exceed in.size(), or the unsigned subtraction wraps.
            n = uint32_t(std::min<size_t>(area->size, in.size() - at));
            memcpy(area->data, in.data() + at, n);
            at += n;
        }
        int r = step(n, area);
        if (r == STEP_DONE) return;
        feed = r == STEP_NEED_INPUT;
        if (r == STEP_OUTPUT_READY) sink(*area);
    }
}

bytes encode(const bytes& in, std::vector<uint8_t>& block) {
    step_area area;
    bytes out;
    codec_encoder e = {};
    encoder_init(&e, 0, block.data(), block.size(), &area);
    run_steps([&e](uint32_t n, step_area* a) { return encoder_step(&e, n, a); }, &area, in, 0,
              [&](const step_area& a) { out.insert(out.end(), a.data, a.data + a.size); });
    return out;
}

// Counts the decoded bytes without collecting them, so the timing holds no output copy.
// decoder_init takes the first 9 bytes from the header pointer, hence feeding starts at
// STREAM_CHECK_SIZE.
size_t decode(const bytes& in, std::vector<uint8_t>& block) {
    step_area area;
    size_t produced = 0;
    codec_decoder d = {};
    decoder_init(&d, in.data(), block.data(), block.size(), &area);
    run_steps([&d](uint32_t n, step_area* a) { return decoder_step(&d, n, a); }, &area, in,
              STREAM_CHECK_SIZE, [&](const step_area& a) { produced += a.size; });
    return produced;
}

// Indexed by the benchmark argument, so the order must follow the cases of make.
const char* kind_names[] = {"text", "binary", "runs", "random"};

// An engine block of the preferred size for selector 0's plan.
std::vector<uint8_t> preferred_block() {
    engine_sizes sizes;
    engine_plan(0, &sizes);
    return std::vector<uint8_t>(size_t(sizes.preferred) * CODEC_UNIT);
}

// Times whole encodings of in, each with its encoder's start; returns the stream's size.
size_t time_encoding(benchmark::State& state, const bytes& in) {
    std::vector<uint8_t> block = preferred_block();
    size_t out = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(out = encode(in, block).size());
    state.SetBytesProcessed(int64_t(state.iterations() * in.size()));
    return out;
}

// Times whole decodings of in's stream, each with its decoder's start.
void time_decoding(benchmark::State& state, const bytes& in) {
    std::vector<uint8_t> block = preferred_block();
    bytes stream = encode(in, block);
    engine_sizes sizes = {};
    decoder_check_header(stream.data(), &sizes);
    std::vector<uint8_t> dblock(size_t(sizes.preferred) * CODEC_UNIT);
    for (auto _ : state)
        benchmark::DoNotOptimize(decode(stream, dblock));
    state.SetBytesProcessed(int64_t(state.iterations() * in.size()));
}

void BM_Encode(benchmark::State& state) {
    bytes in = make(int(state.range(0)), 4 << 20);
    size_t out = time_encoding(state, in);
    state.SetLabel(kind_names[state.range(0)]);
    state.counters["ratio"] = double(out) / double(in.size());
}

void BM_Decode(benchmark::State& state) {
    time_decoding(state, make(int(state.range(0)), 4 << 20));
    state.SetLabel(kind_names[state.range(0)]);
}

// What a stream's start costs: whole streams of a few bytes to a few KB of text, each
// with its own encoder or decoder start (the engines' block is reused, as balex and verto
// reuse theirs).
void BM_EncodeShort(benchmark::State& state) {
    time_encoding(state, make(0, size_t(state.range(0))));
}

void BM_DecodeShort(benchmark::State& state) {
    time_decoding(state, make(0, size_t(state.range(0))));
}

BENCHMARK(BM_Encode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeShort)->Arg(1)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeShort)->Arg(1)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
