#include "base/list_name.h"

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
  uint16_t i = 0;
  while (i < t.length && blank(t.at(i))) ++i;
  uint16_t n = 0;
  for (; i < t.length && !blank(t.at(i)); ++i) {
    if (n == longest_list_name || !name_byte(t.at(i))) return false;
    out->bytes[n++] = small(t.at(i));
  }
  while (i < t.length && blank(t.at(i))) ++i;
  // Nothing, or a second word.
  if (n == 0 || i != t.length) return false;
  out->bytes[n] = '\0';
  out->length = n;
  return true;
}
