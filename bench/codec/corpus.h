// Reproducible benchmark and test data.
#ifndef BENCH_CODEC_CORPUS_H
#define BENCH_CODEC_CORPUS_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// The generator's pseudo-random numbers (a 64-bit linear congruential generator).
struct corpus_rng {
    uint64_t s;
    uint32_t next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(s >> 33);
    }
    double unit() { return next() / 4294967296.0; }
};

// n bytes of a kind: text (English-like prose), binary (machine-code-like records),
// repetitive (a log), random, zeros, periodic (a period of 13 bytes). False for another
// kind.
bool corpus_make(const std::string& kind, size_t n, uint64_t seed, std::string* out);

#endif
