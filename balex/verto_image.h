// The extractor's finished program image, carried as data and copied to the front of every
// archive. Its size is the offset of the archive header.
#pragma once

#include <stddef.h>

extern const unsigned char verto_image[];
extern const size_t verto_image_size;
