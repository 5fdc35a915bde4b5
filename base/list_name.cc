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

const list_name default_list_name = {"nodelist", 8};

bool read_list_name(text t, list_name* out) {
  uint16_t n = 0;
  bool ended = false;  // a blank after the name: only blanks may follow
  for (uint16_t i = 0; i < t.length; ++i) {
    const uint8_t b = t.at(i);
    if (blank(b)) {
      ended = n != 0;
      continue;
    }
    if (ended || n == longest_list_name || !name_byte(b)) return false;
    out->bytes[n++] = small(b);
  }
  out->bytes[n] = '\0';
  out->length = n;
  return n != 0;
}
