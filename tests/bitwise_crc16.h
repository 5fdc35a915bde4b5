// The header's CRC taken bit by bit, as its definition reads, with no table:
// the reference that the program's byte-wise CRC is checked against.
#pragma once

#include <cstdint>
#include <string>

inline uint16_t bitwise_crc16(const std::string& bytes, uint16_t crc = 0) {
  for (const char c : bytes) {
    crc = static_cast<uint16_t>(crc ^ (static_cast<uint8_t>(c) << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}
