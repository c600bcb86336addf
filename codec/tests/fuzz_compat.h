// The decoder's calls as the fuzz target still makes them (one engine), for that target
// only, until it moves to fuzz/ and passes an engine object itself.
#ifndef CODEC_TESTS_FUZZ_COMPAT_H
#define CODEC_TESTS_FUZZ_COMPAT_H

#include "codec/codec.h"

static codec_decoder fuzz_decoder_engine;
#define decoder_init(header, block, size, input)                                                   \
    decoder_init(&fuzz_decoder_engine, header, block, size, input)
#define decoder_step(n, area) decoder_step(&fuzz_decoder_engine, n, area)

#endif
