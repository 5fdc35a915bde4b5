#include "prune/crc16.h"

namespace {

constexpr uint16_t polynomial = 0x1021;

uint16_t table[256];

}  // namespace

void crc16_prepare() {
  // Entry 1 is the polynomial itself, so a zero there means not yet filled.
  if (table[1] != 0) return;
  for (uint16_t i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i << 8);
    for (uint8_t bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ polynomial : crc << 1);
    }
    table[i] = crc;
  }
}

uint16_t crc16_step(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>((crc << 8) ^ table[(crc >> 8) ^ byte]);
}

uint16_t crc16_update(uint16_t crc, const char* bytes, uint16_t length) {
  crc16_prepare();
  for (uint16_t i = 0; i < length; ++i) crc = crc16_step(crc, static_cast<uint8_t>(bytes[i]));
  return crc;
}
