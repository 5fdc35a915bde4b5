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

// True for a name the rule may hand to delete_file: the copy prefix and three
// digits from 001 to 366, the name of a dated copy and of nothing else.
inline bool copy_name(const std::string& name) {
  const std::string prefix = "nodelist.";
  if (name.size() != prefix.size() + 3 || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  int day = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    day = day * 10 + (name[i] - '0');
  }
  return day >= 1 && day <= 366;
}
