/*
 * Builds a 256-entry remainder table at compile time and folds data through it a byte at a time,
 * so data in pieces can be summed by passing one result into the next call.
 */
#include "core/kv_crc.h"

namespace
{
struct crctable_t
{
    uint16_t entries[256];
};

constexpr crctable_t MakeCrcTable()
{
    crctable_t table = {};
    for (uint32_t i = 0; i < 256; i++)
    {
        uint32_t crc = i;
        for (int32_t bit = 0; bit < 8; bit++)
        {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
        table.entries[i] = static_cast<uint16_t>(crc);
    }
    return table;
}

constexpr crctable_t crctable = MakeCrcTable();
static_assert(crctable.entries[1] == 0xC0C1 && crctable.entries[255] == 0x4040);
} // namespace

uint16_t Crc16Byte(uint16_t crc, uint8_t byte)
{
    // From crc 0, byte 1 picks entry 1 and gives 0xC0C1.
    return static_cast<uint16_t>((crc >> 8) ^ crctable.entries[(crc ^ byte) & 0xFF]);
}

uint16_t Crc16Block(const void *data, int32_t length)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    uint16_t crc = 0;
    for (int32_t i = 0; i < length; i++)
    {
        crc = Crc16Byte(crc, bytes[i]);
    }
    return crc;
}
