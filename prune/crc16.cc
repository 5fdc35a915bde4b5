#include "prune/crc16.h"

uint16_t crc16_step(uint16_t crc, uint8_t byte) {
  // The eight steps of the polynomial 0x1021 (bits 12, 5 and 0) over one
  // byte fold into these: the top byte of the CRC, with the byte mixed in,
  // and its own high half XORed into its low half, is shifted into the
  // three places the polynomial's bits stand at.
  uint8_t mixed = static_cast<uint8_t>((crc >> 8) ^ byte);
  mixed = static_cast<uint8_t>(mixed ^ (mixed >> 4));
  return static_cast<uint16_t>((crc << 8) ^ (mixed << 12) ^ (mixed << 5) ^ mixed);
}

uint16_t crc16_update(uint16_t crc, const char* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) crc = crc16_step(crc, static_cast<uint8_t>(bytes[i]));
  return crc;
}
