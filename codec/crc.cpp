// CRC-16/KERMIT: reflected polynomial 0x8408, initial value 0, no final inversion.
//
// Sixteen bytes at a time through sixteen tables ("slicing by sixteen"): table k gives the
// remainder of a byte followed by k zero bytes, so the sixteen look-ups of two words are
// independent of each other and only the first two wait for the remainder before them.
// Written as a loop over the eight byte positions, the extractor's build (for size) keeps
// it short and the others unroll it: a third faster than eight at a time when unrolled,
// a fifth in the extractor, which checks every byte it writes. The tables are made when first
// needed rather than stored, which keeps them out of the extractor's image.
#include "codec/codec.h"

#include <string.h>

namespace {

enum { CRC_POLYNOMIAL = 0x8408 }; // 0x1021 reflected

struct crc_tables {
    uint16_t t[16][256];
};

crc_tables make_tables() {
    crc_tables tables;
    auto& table = tables.t;
    for (unsigned i = 0; i < 256; i++) {
        uint16_t c = uint16_t(i);
        for (int b = 0; b < 8; b++)
            c = (c & 1) ? uint16_t((c >> 1) ^ CRC_POLYNOMIAL) : uint16_t(c >> 1);
        table[0][i] = c;
    }
    for (unsigned k = 1; k < 16; k++)
        for (unsigned i = 0; i < 256; i++)
            table[k][i] = uint16_t((table[k - 1][i] >> 8) ^ table[0][table[k - 1][i] & 0xFF]);
    return tables;
}

} // namespace

uint16_t crc16_update(const uint8_t* bytes, size_t length, uint16_t crc) {
    static const crc_tables tables = make_tables();
    const auto& table = tables.t;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; length >= 16; bytes += 16, length -= 16) {
        uint64_t v, w;
        memcpy(&v, bytes, sizeof v);
        memcpy(&w, bytes + 8, sizeof w);
        v ^= crc;
        unsigned r = 0;
        for (unsigned k = 0; k < 8; k++, v >>= 8, w >>= 8)
            r ^= table[15 - k][v & 0xFF] ^ table[7 - k][w & 0xFF];
        crc = uint16_t(r);
    }
#endif
    for (size_t i = 0; i < length; i++)
        crc = uint16_t((crc >> 8) ^ table[0][(crc ^ bytes[i]) & 0xFF]);
    return crc;
}
