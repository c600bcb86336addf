/*
 * Checks crc16_update against the KERMIT check value and with empty input.
 */
#include <gtest/gtest.h>

#include "codec/codec.h"

TEST(Crc, KermitCheckValue) {
    const uint8_t text[] = "123456789";
    EXPECT_EQ(crc16_update(text, 9, 0), 0x2189);
    EXPECT_EQ(crc16_update(text, 0, 0x1234), 0x1234);
}
