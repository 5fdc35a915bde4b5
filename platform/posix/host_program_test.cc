// The host program end to end, in a temporary folder, with dosshell as its
// command interpreter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/process.h"
#include "tests/temp_folder.h"

namespace {

const std::vector<std::string> banner = {
    "TARNSWEEP 1.1  [November 22/89]",
    "Written by the TARNSWEEP authors for nodelist keepers everywhere.",
    " ",
    " ",
    "This program is free: you may copy it and share it with anyone,",
    "as long as it is passed on unchanged and without charge.",
    " ",
    "Working, keep your shirt on...",
    " ",
};

process_result tarnsweep(bool with_comspec = true, bool with_terminal = true) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  if (with_comspec) env.push_back(std::string("COMSPEC=") + DOSSHELL_BIN);
  return run_process({TARNSWEEP_BIN}, env, with_terminal);
}

TEST(HostProgram, PrunesTheFolderShowingBannerAndDoneOnTheTerminalOnly) {
  temp_folder t;
  for (const char* n :
       {"nodelist.300", "nodelist.310", "nodelist.005", "nodediff.300", "notes.txt"}) {
    t.write(n, "x");
  }
  const process_result r = tarnsweep();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  std::vector<std::string> expected = banner;
  expected.push_back("Done.");
  expected.push_back("");
  EXPECT_EQ(terminal_rows(r.terminal), expected) << r.terminal;
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.005", "nodediff.300", "notes.txt"}));
}

TEST(HostProgram, WithoutComspecTheReportShowsError5AndNothingIsTouched) {
  temp_folder t;
  t.write("nodelist.300");
  t.write("nodelist.310");
  const process_result r = tarnsweep(false);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> rows = terminal_rows(r.terminal);
  ASSERT_EQ(rows.size(), 11u) << r.terminal;
  EXPECT_EQ(rows[9], "");
  EXPECT_EQ(rows[10], "Error 5  at pgm-ctr: 272 ");
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.300", "nodelist.310"}));
}

TEST(HostProgram, AReadOnlyCopyEndsTheRunWith75AndTheListingStays) {
  temp_folder t;
  t.write("nodelist.300");
  t.write("nodelist.310");
  t.write("nodelist.320");
  chmod("nodelist.310", 0444);
  const process_result r = tarnsweep();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(terminal_rows(r.terminal).back(), "Error 75  at pgm-ctr: 432 ");
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.310", "nodelist.320", "newestnl.$$$"}));
}

TEST(HostProgram, WithNoControllingTerminalTheScreenIsStandardError) {
  temp_folder t;
  t.write("nodelist.300");
  const process_result r = tarnsweep(true, false);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.substr(0, 33), "TARNSWEEP 1.1  [November 22/89]\n\r");
  EXPECT_NE(r.err.find("Done.\n\r"), std::string::npos);
}

}  // namespace
