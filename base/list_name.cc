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

bool same_name(const list_name& a, const list_name& b) {
  if (a.length != b.length) return false;
  for (uint16_t i = 0; i < a.length; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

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

bool read_command_tail(text tail, pruned_list* out) {
  out->list = default_list_name;
  out->diffs = list_name{};
  list_name* const names[] = {&out->list, &out->diffs};
  uint16_t words = 0;
  for (uint16_t i = 0; i < tail.length;) {
    if (blank(tail.at(i))) {
      ++i;
      continue;
    }
    uint16_t end = i;
    while (end < tail.length && !blank(tail.at(end))) ++end;
    const uint8_t first = tail.at(i);
    if (words == 2 || first == '-' || first == '/' ||
        !read_list_name(text{tail.bytes + i, static_cast<uint16_t>(end - i)}, names[words])) {
      return false;
    }
    ++words;
    i = end;
  }
  return !same_name(out->list, out->diffs);
}
