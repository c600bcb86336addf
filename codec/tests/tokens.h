// Reads a stream back into its token sequence with the model procedures, for checks on
// what the encoder chose.
#ifndef CODEC_TESTS_TOKENS_H
#define CODEC_TESTS_TOKENS_H

#include <stdint.h>

#include <vector>

#include "codec_test_util.h"

struct token {
    int symbol;        // 0 ... 255 literal, 256 end, else match symbol
    uint32_t position; // first byte it stands for
    uint32_t length;   // match length (1 for a literal)
    uint32_t distance; // match distance
    unsigned bits;     // bits it took
    bool operator==(const token& o) const {
        return symbol == o.symbol && length == o.length && distance == o.distance;
    }
};

// The tokens of a stream with a standard 10-byte header; empty when it does not end.
std::vector<token> read_tokens(const bytes& stream);

#endif
