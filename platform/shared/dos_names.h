// DOS file names and patterns, for the backends that keep or see files the
// way DOS does: 8.3 names, case ignored, '?' and '*' as wildcards and
// trailing blanks as padding.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dos_names {

std::string upper(std::string_view s);
// The name in small letters, as a Linux folder mostly holds it.
std::string lower(std::string_view s);

// True for a host file name that DOS could hold: a base of one to eight
// characters and an optional extension of one to three, each a byte that DOS
// allows in names.
bool valid_83(std::string_view name);

// The eleven-character directory form of a name or pattern, in capitals: the
// base padded with blanks to eight, the extension to three, '*' filling the
// rest of its part with '?'.
using directory_name = std::array<char, 11>;
directory_name directory_form(std::string_view name);

// valid_83 and directory_form at once, in one pass over a host file name:
// false where the name is not a valid 8.3 name, else its form in *form.
bool host_form(const char* name, directory_name* form);
// The same for a name that matters only where it matches one of count
// patterns (at most 64; none: every name matters): false also where it
// matches none, which most names show in their first byte or two.
bool host_form(const char* name, const directory_name* patterns, size_t count,
               directory_name* form);

// True when name matches pattern, both in any case.
bool matches(std::string_view pattern, std::string_view name);
bool matches(const directory_name& pattern, const directory_name& name);

// The folder part of a path (up to its last '\', '/' or ':') and the rest.
std::string_view folder_part(std::string_view path);
std::string_view name_part(std::string_view path);

}  // namespace dos_names
