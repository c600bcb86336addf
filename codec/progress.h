// Counting side of the progress figure, used by the engines.
#ifndef CODEC_PROGRESS_H
#define CODEC_PROGRESS_H

#include "codec/codec.h"

// A fresh engine starts counting from 0.
void progress_reset();
// n more positions coded (encoder) or bytes decoded (decoder).
void progress_add(uint32_t n);

#endif
