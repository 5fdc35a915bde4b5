// The header's CRC taken bit by bit, as its definition reads, with no table:
// the reference that the program's CRCs are checked against; and the bytes
// its second sum is taken over.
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

// The bytes with each LF that has no CR before it turned into CR LF: what a
// body's sum with CR LF line ends is taken over.
inline std::string with_cr_lf(const std::string& body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r')) out += '\r';
    out += body[i];
  }
  return out;
}
