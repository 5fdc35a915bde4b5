#include "prune/list_name.h"

#include "base/ascii.h"

namespace {

bool blank(uint8_t b) {
  return b == ascii::blank || b == ascii::tab;
}

// The bytes of a list's name: those DOS allows in a file name that mean
// nothing else to the shells the program meets.
bool name_byte(uint8_t b) {
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return true;
  for (const char* p = "_-$~!#%&@"; *p != '\0'; ++p) {
    if (b == static_cast<uint8_t>(*p)) return true;
  }
  return false;
}

char small(uint8_t b) {
  return static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
}

}  // namespace

bool read_list_name(text t, list_name* out) {
  uint16_t first = 0, end = t.length;
  while (first < end && blank(t.at(first))) ++first;
  while (end > first && blank(t.at(static_cast<uint16_t>(end - 1)))) --end;
  const uint16_t length = static_cast<uint16_t>(end - first);
  if (length == 0 || length > longest_list_name) return false;
  for (uint16_t i = 0; i < length; ++i) {
    const uint8_t b = t.at(static_cast<uint16_t>(first + i));
    if (!name_byte(b)) return false;
    out->bytes[i] = small(b);
  }
  out->bytes[length] = '\0';
  out->length = length;
  return true;
}
