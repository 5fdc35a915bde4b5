// The CRC-16 a nodelist's header carries: polynomial 0x1021, start value 0,
// bits taken most significant first, no final XOR. The nine bytes
// "123456789" give 0x31C3.
#pragma once

#include <stdint.h>

// The CRC of crc followed by one more byte. It is worked out with a few
// shifts instead of looked up in a table of 256 steps, so that the DOS
// program keeps no 512 bytes of table in its memory, and a host runs it
// about as fast as a lookup.
uint16_t crc16_step(uint16_t crc, uint8_t byte);

// The CRC of crc followed by length bytes.
uint16_t crc16_update(uint16_t crc, const char* bytes, uint16_t length);
