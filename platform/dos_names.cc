/*
 * Checks DOS 8.3 names and matches them against wildcard patterns. Names and patterns are brought
 * into one fixed form, eight bytes of base and three of extension, in capitals and padded with
 * blanks, so that matching is a byte-by-byte comparison. directory_form takes patterns and checks
 * nothing, while host_form refuses an invalid name as it fills the form.
 */
#include "platform/dos_names.h"

namespace dos_names {
namespace {

constexpr size_t base_width = 8;
constexpr size_t ext_width = 3;
constexpr std::string_view not_in_names = "\"*+,./:;<=>?[\\]| ";

// Whether each byte may stand in a name, worked out once when compiling: a
// folder of many files asks this for every byte of every name.
struct name_bytes {
  bool allowed[256] = {};
  constexpr name_bytes() {
    // Controls, the blank, 7Fh and all bytes above it stay false.
    for (int c = 0x21; c < 0x7F; ++c) allowed[c] = true;
    for (const char c : not_in_names) allowed[static_cast<unsigned char>(c)] = false;
  }
};
constexpr name_bytes name_byte_table;

bool name_byte(unsigned char c) {
  return name_byte_table.allowed[c];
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

bool valid_83(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return valid_part(name, base_width);
  // A second dot falls into the extension, where it is not allowed, and "A." fails on its empty
  // extension.
  return valid_part(name.substr(0, dot), base_width) && valid_part(name.substr(dot + 1), ext_width);
}

directory_name directory_form(std::string_view name) {
  const size_t dot = name.find('.');
  // Without a dot the extension is blank, so "*" matches only names that have none, unlike "*.*".
  directory_name out;
  put_part(name.substr(0, dot), base_width, out.data());
  put_part(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1), ext_width,
           out.data() + base_width);
  return out;
}

// On false, form may be partly overwritten.
bool host_form(const char* name, directory_name* form) {
  size_t i = 0;
  size_t n = 0;
  for (; name[i] != '\0' && name[i] != '.'; ++i, ++n) {
    if (n == base_width || !name_byte(static_cast<unsigned char>(name[i]))) return false;
    (*form)[n] = upper_byte(name[i]);
  }
  if (n == 0) return false;
  for (; n < base_width; ++n) (*form)[n] = ' ';
  if (name[i] == '.') {
    for (++i; name[i] != '\0'; ++i, ++n) {
      // n counts on from 8, so 11 here means a fourth extension character.
      if (n == base_width + ext_width || !name_byte(static_cast<unsigned char>(name[i]))) {
        return false;
      }
      (*form)[n] = upper_byte(name[i]);
    }
    if (n == base_width) return false;  // a dot with no extension
  }
  for (; n < base_width + ext_width; ++n) (*form)[n] = ' ';
  return true;
}

bool matches(std::string_view pattern, std::string_view name) {
  return matches(directory_form(pattern), directory_form(name));
}

bool matches(const directory_name& p, const directory_name& n) {
  for (size_t i = 0; i < p.size(); ++i) {
    // A '?' also matches padding: "A?" matches "A". In the name it is no wildcard.
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

std::string_view folder_part(std::string_view path) {
  const size_t last = path.find_last_of("\\/:");
  // The separator stays with the folder, "C:\FIDO\" from "C:\FIDO\X.001", so name_part can skip by
  // its size.
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

std::string_view name_part(std::string_view path) {
  return path.substr(folder_part(path).size());
}

}  // namespace dos_names
