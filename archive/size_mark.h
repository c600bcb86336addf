// The mark in the extractor's image behind which the build stores the image's size, so
// that an extractor finds the archive header right behind its own program, and a reader
// finds it behind another extractor's.
#pragma once

#include "archive/input.h"

#include <stdint.h>

enum { VERTO_MARK_SIZE = 8 };
#define VERTO_MARK_BYTES 'V', 'e', 'R', 't', 'O', 0xA5, 0x5A, 0xC3

// Eight mark bytes, then the image size as a little-endian word: the build writes the size
// of the finished program here (it is 0 in the linked program until then). Defined once,
// in size_mark.cpp; the search below reads the mark from it, so that the program's image
// holds the mark bytes only there.
extern "C" volatile const unsigned char verto_size_mark[VERTO_MARK_SIZE + 4];

// The size sealed into this program (0 when it was not sealed).
uint32_t sealed_size();
// The size sealed into the extractor image at the front of the archive: the size behind
// the first mark in its first megabyte that leads past the mark and not past the archive's
// end; 0 when there is none.
int64_t sealed_image_size(const archive_input* in);
