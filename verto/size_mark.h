// The mark in the extractor's image behind which the build stores the image's size.
#pragma once

enum { VERTO_MARK_SIZE = 8 };
#define VERTO_MARK_BYTES 'V', 'e', 'R', 't', 'O', 0xA5, 0x5A, 0xC3
