// GIF files (87a and 89a) through giflib: the first image of the file, interlaced or not,
// with its local colour table or else the global one, and its place on the logical screen.
#pragma once

#include "Picture.h"

// False when the bytes are not a GIF with at least one decodable row of a first image.
// An image cut short keeps the rows decoded (rowDecoded tells which).
bool DecodeGif(std::span<const uint8_t> file, DecodedPicture& picture);
