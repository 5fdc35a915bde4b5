// A text line: bytes of the PC's 8-bit character set, without terminator.
#pragma once

#include <stdint.h>

struct text {
  const char* bytes;
  uint16_t length;

  constexpr uint8_t at(uint16_t i) const { return static_cast<uint8_t>(bytes[i]); }
};

constexpr uint16_t text_length(const char* s) {
  uint16_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

constexpr text make_text(const char* s) {
  return text{s, text_length(s)};
}
