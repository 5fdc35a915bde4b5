// The small CRC, a byte a step, for the DOS program and the simulated PC:
// no table, a few bytes of code.
#include "prune/crc16.h"

uint16_t crc16_update(uint16_t crc, const char* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) crc = crc16_step(crc, static_cast<uint8_t>(bytes[i]));
  return crc;
}
