// Invariants shared by the fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "prune/rule.h"

// Stops the fuzzer with a message when an invariant is broken.
#define FUZZ_CHECK(condition, ...)                                  \
  do {                                                              \
    if (!(condition)) {                                             \
      std::fprintf(stderr, "broken invariant: %s\n  ", #condition); \
      std::fprintf(stderr, __VA_ARGS__);                            \
      std::fprintf(stderr, "\n");                                   \
      std::abort();                                                 \
    }                                                               \
  } while (0)

// True for a name the rule may hand to delete_file: the copy prefix and one
// to three bytes that a DOS file name can hold, blanks only as padding at the
// end, no wildcard and no path byte.
inline bool copy_name(const std::string& name) {
  const std::string prefix = copy_prefix;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string ext = name.substr(prefix.size());
  if (ext.empty() || ext.size() > 3 || ext[0] == ' ') return false;
  bool padding = false;
  for (char ch : ext) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      padding = true;
      continue;
    }
    if (padding || c < 0x20) return false;
    if (std::string("\"*+,./:;<=>?[\\]|").find(ch) != std::string::npos) return false;
  }
  return true;
}

// The name handed to delete_file in a sim log line "find_first NAME -> ...".
inline std::string deleted_name(const std::string& log_line) {
  const size_t start = sizeof "find_first " - 1;
  return log_line.substr(start, log_line.rfind(" -> ") - start);
}
