// CRC-16/KERMIT: reflected polynomial 0x8408, initial value 0, no final inversion.
//
// Eight bytes at a time through eight tables ("slicing by eight"): table k gives the
// remainder of a byte followed by k zero bytes, so the eight look-ups of one word are
// independent of each other. The tables are made when first needed rather than stored, which
// keeps them out of the extractor's image.
#include "codec/codec.h"

#include <string.h>

namespace {

enum { CRC_POLYNOMIAL = 0x8408 }; // 0x1021 reflected

struct crc_tables {
    uint16_t t[8][256];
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
    for (unsigned k = 1; k < 8; k++)
        for (unsigned i = 0; i < 256; i++)
            table[k][i] = uint16_t((table[k - 1][i] >> 8) ^ table[0][table[k - 1][i] & 0xFF]);
    return tables;
}

} // namespace

uint16_t crc16_update(const uint8_t* bytes, size_t length, uint16_t crc) {
    static const crc_tables tables = make_tables();
    const auto& table = tables.t;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; length >= 8; bytes += 8, length -= 8) {
        uint64_t v;
        memcpy(&v, bytes, sizeof v);
        v ^= crc;
        crc = uint16_t(table[7][v & 0xFF] ^ table[6][(v >> 8) & 0xFF] ^ table[5][(v >> 16) & 0xFF] ^
                       table[4][(v >> 24) & 0xFF] ^ table[3][(v >> 32) & 0xFF] ^
                       table[2][(v >> 40) & 0xFF] ^ table[1][(v >> 48) & 0xFF] ^ table[0][v >> 56]);
    }
#endif
    for (size_t i = 0; i < length; i++)
        crc = uint16_t((crc >> 8) ^ table[0][(crc ^ bytes[i]) & 0xFF]);
    return crc;
}
