// Shared pieces of the whole-run tests on the simulated PC.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim.h"

// A fresh simulated PC for every test.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::reset(); }
  sim::pc& pc() { return sim::machine(); }
};

// The screen rows from first to last, trailing blanks removed.
inline std::vector<std::string> screen_rows(int first, int last) {
  std::vector<std::string> rows;
  for (int r = first; r <= last; ++r) rows.push_back(sim::row_text(r));
  return rows;
}

inline std::vector<std::string> banner_and_done() {
  return {"TARNSWEEP 1.1  [November 22/89]",
          "Written by the TARNSWEEP authors for nodelist keepers everywhere.",
          "",
          "",
          "This program is free: you may copy it and share it with anyone,",
          "as long as it is passed on unchanged and without charge.",
          "",
          "Working, keep your shirt on...",
          "",
          "Done."};
}
