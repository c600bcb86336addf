// The ROM character set in its three heights, code page 437, one byte per row (bit 7 the
// leftmost pixel), top row first. Generated at build time from the VGA console fonts.
#pragma once

#include <cstdint>

extern const uint8_t RomFont8[256][8];
extern const uint8_t RomFont14[256][14];
extern const uint8_t RomFont16[256][16];

// The rows of character c in the height given (14, 16, else 8).
inline const uint8_t* RomGlyph(uint8_t c, int height) {
    switch (height) {
    case 14: return RomFont14[c];
    case 16: return RomFont16[c];
    default: return RomFont8[c];
    }
}
