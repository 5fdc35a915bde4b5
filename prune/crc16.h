// The CRC-16 a nodelist's header carries: polynomial 0x1021, start value 0,
// bits taken most significant first, no final XOR. The nine bytes
// "123456789" give 0x31C3.
#pragma once

#include <stdint.h>

// Fills the table of the 256 steps of one byte, once; every later call
// returns at once. The table lives in zeroed memory rather than in the
// program, so it costs the DOS program the few bytes of its filling, not 512.
void crc16_prepare();

// The CRC of crc followed by one more byte, by the table: crc16_prepare()
// must have run.
uint16_t crc16_step(uint16_t crc, uint8_t byte);

// The CRC of crc followed by length bytes; prepares the table itself.
uint16_t crc16_update(uint16_t crc, const char* bytes, uint16_t length);
