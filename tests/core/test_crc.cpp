/*
 * Checks the 16-bit CRC against fixed values and confirms that feeding bytes singly through
 * Crc16Byte, starting from 0, matches one Crc16Block call.
 */
#include <cstdint>
#include <cstring>

#include "core/kv_crc.h"
#include "kv_testsupport.h"

TEST(Crc16, StandardCheckValue)
{
    const char *check = "123456789";
    EXPECT_EQ(Crc16Block(check, 9), 0xBB3D);
    EXPECT_EQ(Crc16Block(check, 0), 0);
}

TEST(Crc16, BytesAboveSevenBitsAndChaining)
{
    const uint8_t high[] = {0xFF};
    EXPECT_EQ(Crc16Block(high, 1), 0x4040);
    EXPECT_EQ(Crc16Byte(0, 1), 0xC0C1);

    uint8_t data[300];
    for (int32_t i = 0; i < 300; i++)
    {
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    uint16_t crc = 0;
    for (uint8_t b : data)
    {
        crc = Crc16Byte(crc, b);
    }
    EXPECT_EQ(Crc16Block(data, 300), crc);
    // Flipping one bit in the middle must change the result.
    data[150] ^= 0x80;
    EXPECT_NE(Crc16Block(data, 300), crc);
}
