// Sixteen bytes of two strings compared at once, for the match tree's walks: which bytes
// differ, and where the second string's byte is smaller. With SSE2 a handful of vector
// instructions; elsewhere a byte loop that gives the same masks.
#ifndef CODEC_COMPARE16_H
#define CODEC_COMPARE16_H

#include <stdint.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A bit per byte, bit 0 for byte 0.
struct compare16 {
    uint32_t differ;  // a[i] != b[i]
    uint32_t smaller; // b[i] < a[i] (as unsigned bytes)
};

inline compare16 compare_16_bytewise(const uint8_t* a, const uint8_t* b) {
    compare16 c = {0, 0};
    for (unsigned i = 0; i < 16; i++) {
        c.differ |= uint32_t(a[i] != b[i]) << i;
        c.smaller |= uint32_t(b[i] < a[i]) << i;
    }
    return c;
}

// Compares a[0 ... 15] with b[0 ... 15].
inline compare16 compare_16(const uint8_t* a, const uint8_t* b) {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i bias = _mm_set1_epi8(char(0x80)); // unsigned order from a signed comparison
    const __m128i less = _mm_cmplt_epi8(_mm_xor_si128(y, bias), _mm_xor_si128(x, bias));
    return {uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) ^ 0xFFFFu,
            uint32_t(_mm_movemask_epi8(less))};
#else
    return compare_16_bytewise(a, b);
#endif
}

// Whether the first differing byte of a comparison (differ nonzero) is smaller in b.
inline bool first_smaller(compare16 c) {
    return (c.smaller & c.differ & (0u - c.differ)) != 0;
}

#endif
