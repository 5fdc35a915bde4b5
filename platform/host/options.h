// How the command line asks a host to run the program: the core runs the
// same in every mode; what changes is what the host shows and whether it
// removes the copies the rule gives up.
#pragma once

#include <vector>

#include "base/list_name.h"

namespace host {

struct options {
  // No banner and no "Done."; a failure report still shows.
  bool quiet = false;
  // The copies stay: each deletion the rule makes is checked as the real one
  // would be and written to standard output as "would delete NAME".
  bool dry_run = false;
  // Each copy deleted is written to standard output as "deleted NAME".
  bool verbose = false;
  // The copies are judged by their names alone, as before the program read
  // their headers: for a network whose lists carry a CRC computed another way.
  bool no_check = false;
  // The lists to prune, in the order given (-l), each with the diffs its -d
  // names; none: NODELIST, with the diffs a -d names.
  std::vector<pruned_list> lists;
};

}  // namespace host
