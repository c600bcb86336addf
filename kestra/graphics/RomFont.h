// The ROM character set in its three heights, code page 437, one byte per row (bit 7 the
// leftmost pixel), top row first. Generated at build time from the VGA console fonts.
#pragma once

#include <cstdint>

extern const uint8_t RomFont8[256][8];
extern const uint8_t RomFont14[256][14];
extern const uint8_t RomFont16[256][16];
