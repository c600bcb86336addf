// Reproducible data of the kinds the codec is measured and checked on: make_corpus writes
// it for the benchmarks, the codec's tests keep the digests of its streams.
#include "bench/codec/corpus.h"

#include <stdint.h>
#include <stdio.h>

#include <vector>

namespace {

using rng = corpus_rng;

// English-like prose: a Zipf-distributed vocabulary of syllable words, sentences, commas
// and paragraphs, lines wrapped at 72 columns.
std::string text(size_t n, rng& r) {
    static const char* syllables[] = {"the", "an", "re", "in", "er", "on", "at", "en", "nd",
                                      "ti",  "es", "or", "te", "of", "ed", "is", "it", "al",
                                      "ar",  "st", "to", "nt", "ng", "se", "ha", "as", "ou",
                                      "io",  "le", "ve", "co", "me", "de", "hi", "ri", "ro"};
    std::vector<std::string> words;
    for (int i = 0; i < 3000; i++) {
        std::string w;
        int parts = 1 + (i > 50) + (i > 400) + int(r.next() % 2);
        for (int k = 0; k < parts; k++)
            w += syllables[r.next() % 36];
        words.push_back(w);
    }
    std::vector<double> cdf;
    double total = 0;
    for (int i = 0; i < 3000; i++)
        cdf.push_back(total += 1.0 / (i + 1));
    std::string out, line;
    bool capital = true;
    while (out.size() < n) {
        double u = r.unit() * total;
        size_t lo = 0, hi = cdf.size() - 1;
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (cdf[mid] < u)
                lo = mid + 1;
            else
                hi = mid;
        }
        std::string w = words[lo];
        if (capital) w[0] = char(w[0] - 32);
        capital = false;
        uint32_t p = r.next() % 100;
        if (p < 7) {
            w += ".";
            capital = true;
        } else if (p < 12) {
            w += ",";
        }
        if (line.size() + w.size() + 1 > 72) {
            out += line + "\n";
            line.clear();
            if (capital && r.next() % 6 == 0) out += "\n";
        }
        line += (line.empty() ? "" : " ") + w;
    }
    out.resize(n);
    return out;
}

// Machine-code-like records: opcodes from a small skewed set, little-endian offsets that
// grow, and tables of small integers.
std::string binary(size_t n, rng& r) {
    static const uint8_t ops[][3] = {{0x8B, 0x46, 0},    {0x89, 0x46, 0}, {0xE8, 0, 0},
                                     {0x55, 0x8B, 0xEC}, {0xC3, 0, 0},    {0x50, 0, 0},
                                     {0x83, 0xC4, 0},    {0xFF, 0x76, 0}, {0x74, 0, 0}};
    static const int op_len[] = {2, 2, 1, 3, 1, 1, 2, 2, 1};
    std::string out;
    uint32_t offset = 0x1000;
    while (out.size() < n) {
        if (r.next() % 16 == 0) {
            for (int i = 0; i < 32; i++)
                out += char(r.next() % 4 == 0 ? r.next() % 256 : i * 3 % 17);
            continue;
        }
        int k = int(r.next() % 9);
        if (k > 4 && r.next() % 2) k = int(r.next() % 3);
        out.append(reinterpret_cast<const char*>(ops[k]), size_t(op_len[k]));
        uint32_t v = r.next() % 3 ? (offset += 2 + r.next() % 12) : r.next();
        int bytes = 1 + int(r.next() % 2);
        for (int i = 0; i < bytes; i++)
            out += char(v >> (8 * i));
    }
    out.resize(n);
    return out;
}

// A log: the same few line shapes with counters and a time stamp.
std::string repetitive(size_t n, rng& r) {
    static const char* shapes[] = {"%02u:%02u:%02u INFO  request %u served from cache\n",
                                   "%02u:%02u:%02u INFO  request %u served from disk\n",
                                   "%02u:%02u:%02u WARN  slow response for request %u\n"};
    std::string out;
    unsigned seconds = 0, request = 100000;
    char line[128];
    while (out.size() < n) {
        seconds += r.next() % 3 == 0;
        unsigned shape = r.next() % 10 < 7 ? 0 : r.next() % 3;
        snprintf(line, sizeof line, shapes[shape], seconds / 3600 % 24, seconds / 60 % 60,
                 seconds % 60, request++);
        out += line;
    }
    out.resize(n);
    return out;
}

} // namespace

bool corpus_make(const std::string& kind, size_t n, uint64_t seed, std::string* out) {
    rng r{seed};
    if (kind == "text") {
        *out = text(n, r);
    } else if (kind == "binary") {
        *out = binary(n, r);
    } else if (kind == "repetitive") {
        *out = repetitive(n, r);
    } else if (kind == "random") {
        out->resize(n);
        for (auto& c : *out)
            c = char(r.next());
    } else if (kind == "zeros") {
        out->assign(n, '\0');
    } else if (kind == "periodic") {
        const char unit[] = "0123456789abc"; // a period of 13 bytes
        out->resize(n);
        for (size_t i = 0; i < n; i++)
            (*out)[i] = unit[i % 13];
    } else {
        return false;
    }
    return true;
}
