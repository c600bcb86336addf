// The mark in the extractor's image behind which the build stores the image's size.
#pragma once

#include <stdint.h>

enum { VERTO_MARK_SIZE = 8 };
#define VERTO_MARK_BYTES 'V', 'e', 'R', 't', 'O', 0xA5, 0x5A, 0xC3

// Eight mark bytes, then the image size as a little-endian word: the build writes the size
// of the finished program here (it is 0 in the linked program until then). Defined once, in
// locate.cpp, which also looks for it in other extractors' images.
extern "C" volatile const unsigned char verto_size_mark[VERTO_MARK_SIZE + 4];

// The size sealed into this program (0 when it was not sealed).
uint32_t sealed_size();
