// Counting side of the progress figure, used by the engines.
#ifndef CODEC_PROGRESS_H
#define CODEC_PROGRESS_H

#include "codec/codec.h"

// n more positions coded (encoder) or bytes decoded (decoder).
inline void progress_add(codec_progress* p, uint32_t n) {
    p->done += n;
}
// done positions coded or bytes decoded in all.
inline void progress_set_done(codec_progress* p, uint32_t done) {
    p->done = done;
}

#endif
