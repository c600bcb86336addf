// PCX files as DOS paint programs wrote them: 1 bit per pixel in 1 to 4 planes
// (monochrome, EGA 16 colours), 2 bits (CGA), 4 bits, and 8 bits with the 256-colour
// palette at the end; run-length encoded or plain.
#pragma once

#include "Picture.h"

// False when the bytes are not a PCX picture this decoder can show (wrong marker,
// impossible header, unsupported depth, no complete row). A file cut short keeps the rows
// it holds (rowDecoded tells which).
bool DecodePcx(std::span<const uint8_t> file, DecodedPicture& picture);
