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

// Reads up to most words of t into names, in order, blanks and tabs around
// and between them passed over; a name not given is left as it was. False
// where a word is no name, where there are more words, or, where
// options_refused, where a word begins with - or / as an option does.
bool read_words(text t, list_name* const* names, uint16_t most, bool options_refused) {
  list_name* name = nullptr;
  uint16_t words = 0;
  bool in_word = false;
  for (uint16_t i = 0; i < t.length; ++i) {
    const uint8_t b = t.at(i);
    if (blank(b)) {
      in_word = false;
      continue;
    }
    if (!in_word) {
      if (words == most || (options_refused && (b == '-' || b == '/'))) return false;
      name = names[words++];
      name->length = 0;
      in_word = true;
    }
    if (name->length == longest_list_name || !name_byte(b)) return false;
    name->bytes[name->length++] = small(b);
    name->bytes[name->length] = '\0';
  }
  return true;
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
  out->length = 0;
  list_name* const names[] = {out};
  return read_words(t, names, 1, false) && out->length != 0;
}

bool read_command_tail(text tail, pruned_list* out) {
  out->list = default_list_name;
  out->diffs = list_name{};
  list_name* const names[] = {&out->list, &out->diffs};
  return read_words(tail, names, 2, true) && !same_name(out->list, out->diffs);
}
