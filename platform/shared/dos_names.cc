#include "platform/shared/dos_names.h"

#include <stdint.h>

namespace dos_names {
namespace {

constexpr size_t base_width = 8;
constexpr size_t ext_width = 3;
constexpr std::string_view not_in_names = "\"*+,./:;<=>?[\\]| ";

// For each byte, the byte in capitals where it may stand in a name, else 0;
// worked out once when compiling: a folder of many files asks this for every
// byte of every name.
struct name_bytes {
  char capital[256] = {};
  constexpr name_bytes() {
    for (int c = 0x21; c < 0x7F; ++c)
      capital[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const char c : not_in_names) capital[static_cast<unsigned char>(c)] = 0;
  }
};
constexpr name_bytes name_byte_table;

// The byte in capitals, or 0 where it may not stand in a name.
char name_capital(char c) {
  return name_byte_table.capital[static_cast<unsigned char>(c)];
}

bool name_byte(unsigned char c) {
  return name_byte_table.capital[c] != 0;
}

bool valid_part(std::string_view part, size_t width) {
  if (part.empty() || part.size() > width) return false;
  for (char c : part) {
    if (!name_byte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

char upper_byte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Puts a part of a name into its field of width characters.
void put_part(std::string_view part, size_t width, char* out) {
  size_t n = 0;
  for (; n < part.size() && n < width; ++n) {
    if (part[n] == '*') break;
    out[n] = upper_byte(part[n]);
  }
  const char fill = n < part.size() && n < width ? '?' : ' ';
  for (; n < width; ++n) out[n] = fill;
}

}  // namespace

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper_byte(c);
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

bool valid_83(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return valid_part(name, base_width);
  return valid_part(name.substr(0, dot), base_width) && valid_part(name.substr(dot + 1), ext_width);
}

directory_name directory_form(std::string_view name) {
  const size_t dot = name.find('.');
  directory_name out;
  put_part(name.substr(0, dot), base_width, out.data());
  put_part(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1), ext_width,
           out.data() + base_width);
  return out;
}

namespace {

// The patterns that a name being put into its form may still match, one bit
// each; the first place where a pattern holds neither '?' nor the name's
// byte rules it out.
class still_matching {
 public:
  still_matching(const directory_name* patterns, size_t count)
      : patterns_(patterns), alive_(count == 0 ? 0 : (uint64_t{2} << (count - 1)) - 1) {}
  // False once no pattern is left; with none given, never.
  bool put(size_t at, char c) {
    for (uint64_t left = alive_; left != 0; left &= left - 1) {
      const char p = patterns_[__builtin_ctzll(left)][at];
      if (p != '?' && p != c) alive_ &= ~(left & -left);
    }
    return patterns_ == nullptr || alive_ != 0;
  }

 private:
  const directory_name* patterns_;
  uint64_t alive_;
};

}  // namespace

bool host_form(const char* name, directory_name* form) {
  return host_form(name, nullptr, 0, form);
}

bool host_form(const char* name, const directory_name* patterns, size_t count,
               directory_name* form) {
  still_matching matching(count == 0 ? nullptr : patterns, count);
  size_t i = 0;
  size_t n = 0;
  // The dot and the terminator may stand in no name, so one look at the
  // table tells a byte of the part from its end.
  for (char c; (c = name_capital(name[i])) != 0; ++i, ++n) {
    if (n == base_width || !matching.put(n, c)) return false;
    (*form)[n] = c;
  }
  if (n == 0 || (name[i] != '.' && name[i] != '\0')) return false;
  for (; n < base_width; ++n) {
    if (!matching.put(n, ' ')) return false;
    (*form)[n] = ' ';
  }
  if (name[i] == '.') {
    for (char c; (c = name_capital(name[++i])) != 0; ++n) {
      if (n == base_width + ext_width || !matching.put(n, c)) return false;
      (*form)[n] = c;
    }
    // A byte that stands in no name, a second dot, or a dot with no extension.
    if (name[i] != '\0' || n == base_width) return false;
  }
  for (; n < base_width + ext_width; ++n) {
    if (!matching.put(n, ' ')) return false;
    (*form)[n] = ' ';
  }
  return true;
}

bool matches(std::string_view pattern, std::string_view name) {
  return matches(directory_form(pattern), directory_form(name));
}

bool matches(const directory_name& p, const directory_name& n) {
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

std::string_view folder_part(std::string_view path) {
  // Searched from the end a byte at a time: a search for any of a set of
  // bytes scans the set for every byte of the path.
  size_t n = path.size();
  while (n > 0 && path[n - 1] != '\\' && path[n - 1] != '/' && path[n - 1] != ':') --n;
  return path.substr(0, n);
}

std::string_view name_part(std::string_view path) {
  return path.substr(folder_part(path).size());
}

}  // namespace dos_names
