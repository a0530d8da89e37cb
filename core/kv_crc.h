#pragma once
// CRC-16/ARC (reflected polynomial 0xA001, initial value 0, no final XOR).
#include <cstdint>

uint16_t Crc16Byte(uint16_t crc, uint8_t byte);
uint16_t Crc16Block(const void *data, int32_t length);
