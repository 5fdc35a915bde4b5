// The CRC-16 a nodelist's header carries: polynomial 0x1021, start value 0,
// bits taken most significant first, no final XOR. The nine bytes
// "123456789" give 0x31C3.
#pragma once

#include <stdint.h>

// The CRC of crc followed by one more byte. It is worked out with a few
// shifts instead of looked up in a table of 256 steps, so that the DOS
// program keeps no 512 bytes of table in its memory. The eight steps of the
// polynomial 0x1021 (bits 12, 5 and 0) over one byte fold into these: the
// top byte of the CRC, with the byte mixed in, and its own high half XORed
// into its low half, is shifted into the three places the polynomial's bits
// stand at.
constexpr uint16_t crc16_step(uint16_t crc, uint8_t byte) {
  uint8_t mixed = static_cast<uint8_t>((crc >> 8) ^ byte);
  mixed = static_cast<uint8_t>(mixed ^ (mixed >> 4));
  return static_cast<uint16_t>((crc << 8) ^ (mixed << 12) ^ (mixed << 5) ^ mixed);
}

// The CRC of crc followed by length bytes. Each program links the one that
// suits its machine: the DOS program and the simulated PC a loop over
// crc16_step (prune/crc16.cc), the hosts one that takes eight bytes or
// more a step (platform/host/crc16_fast.cc).
uint16_t crc16_update(uint16_t crc, const char* bytes, uint16_t length);
