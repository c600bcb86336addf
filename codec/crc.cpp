// CRC-16/KERMIT: reflected polynomial 0x8408, initial value 0, no final inversion.
#include "codec/codec.h"

namespace {

enum { CRC_POLYNOMIAL = 0x8408 }; // 0x1021 reflected

struct crc_table {
    uint16_t entry[256];
};

constexpr crc_table make_table() {
    crc_table t{};
    for (unsigned i = 0; i < 256; i++) {
        uint16_t c = uint16_t(i);
        // Eight shift steps run one byte through the register: 1 becomes 0x8408, then 0x4204,
        // 0x2102, 0x1081, 0x8C48, 0x4624, 0x2312 and finally entry[1] = 0x1189.
        for (int b = 0; b < 8; b++)
            c = (c & 1) ? uint16_t((c >> 1) ^ CRC_POLYNOMIAL) : uint16_t(c >> 1);
        t.entry[i] = c;
    }
    return t;
}

constexpr crc_table table = make_table();

} // namespace

// Passing an earlier result as crc continues it over the next piece; length 0 returns crc
// unchanged.
uint16_t crc16_update(const uint8_t* bytes, size_t length, uint16_t crc) {
    for (size_t i = 0; i < length; i++)
        crc = uint16_t((crc >> 8) ^ table.entry[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}
