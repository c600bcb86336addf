// Writes reproducible benchmark data to stdout: make_corpus KIND BYTES [SEED]
// KIND: text, binary, repetitive, random, zeros, periodic.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "bench/codec/corpus.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr,
                "usage: make_corpus text|binary|repetitive|random|zeros|periodic BYTES [SEED]\n");
        return 2;
    }
    std::string out;
    if (!corpus_make(argv[1], strtoull(argv[2], nullptr, 10),
                     argc > 3 ? strtoull(argv[3], nullptr, 10) : 1, &out)) {
        fprintf(stderr, "make_corpus: unknown kind %s\n", argv[1]);
        return 2;
    }
    return fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
