// Every raw DOS call of a whole run fails in turn: the first exec, the first
// open ... the third look-up, the fifth removal. Each failure must end the
// run at once with exactly one report, naming the call site's location, and
// nothing may be done after it but closing files and ending the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/locations.h"
#include "tests/nodelist_maker.h"
#include "tests/report_text.h"
#include "tests/sim_fixture.h"

namespace {

const char* const kinds[] = {"exec",       "open",      "size",   "read",   "close",
                             "find_first", "find_next", "remove", "look_up"};

void lay_out_folder() {
  sim::reset();
  // A listing of more than one block, three copies to judge and two to
  // delete: nodelists of more than one block each, so that the newest is
  // read whole, block after block.
  for (const char* name : {"NODELIST.300", "NODEDIFF.300", "NODELIST.310", "NODELIST.BAK",
                           "NODELIST.320", "README.TXT"}) {
    const std::string n = name;
    if (n.compare(0, 9, "NODELIST.") == 0 && n != "NODELIST.BAK") {
      nodelist_recipe recipe;
      recipe.day = std::stoi(n.substr(9));
      sim::add_file(name, make_nodelist(recipe));
    } else {
      sim::add_file(name);
    }
  }
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The kind of call a log line records, "" for a line that is no raw call.
std::string kind_of(const std::string& line) {
  for (const char* kind : kinds) {
    if (starts_with(line, std::string(kind) + " ")) return kind;
  }
  return "";
}

// The call site each raw call of a completed run belongs to, in order,
// told by the phase of the run the call falls in.
struct raw_call {
  std::string kind;
  platform::location where;
};

std::vector<raw_call> call_sites(const std::vector<std::string>& log) {
  std::vector<raw_call> calls;
  platform::location search = locations::delete_stale_listing;
  bool first_read = true;
  // After the listing's close every open, read and close is a copy's: its
  // first block after each open, then the rest of it.
  bool listing_closed = false;
  for (const std::string& line : log) {
    const std::string kind = kind_of(line);
    if (kind.empty()) continue;
    platform::location where = search;
    if (kind == "exec") {
      where = locations::run_listing_command;
    } else if (kind == "open" || kind == "size") {
      where = listing_closed ? locations::open_copy : locations::open_listing;
      if (kind == "open") first_read = true;
    } else if (kind == "read" && listing_closed) {
      where = first_read ? locations::read_copy_header : locations::read_copy_body;
      first_read = false;
    } else if (kind == "read") {
      where = first_read ? locations::read_first_block : locations::read_next_block;
      first_read = false;
    } else if (kind == "close" && listing_closed) {
      where = locations::close_copy;
    } else if (kind == "close") {
      where = locations::close_listing;
      search = locations::delete_listing;
      listing_closed = true;
    } else if (kind == "look_up") {
      where = locations::look_up_copy;
      search = locations::delete_losing_copy;
    }
    calls.push_back(raw_call{kind, where});
  }
  return calls;
}

TEST(FaultSweep, EachFailedCallEndsTheRunAtItsOwnLocation) {
  lay_out_folder();
  ASSERT_EQ(sim::run(), 0);
  ASSERT_EQ(sim::file_names(), (std::vector<std::string>{"NODEDIFF.300", "NODELIST.BAK",
                                                         "NODELIST.320", "README.TXT"}));
  const std::vector<raw_call> calls = call_sites(sim::machine().log);
  // Every kind of call is made, most of them more than once.
  for (const char* kind : kinds) {
    EXPECT_NE(
        std::find_if(calls.begin(), calls.end(), [&](const raw_call& c) { return c.kind == kind; }),
        calls.end())
        << kind;
  }

  std::map<std::string, int> seen;
  for (const raw_call& call : calls) {
    const int nth = ++seen[call.kind];
    const std::string name = call.kind + " #" + std::to_string(nth);
    lay_out_folder();
    // The drive is not ready: DOS fails the call after its critical-error handler.
    sim::machine().faults = {{call.kind, nth, 83, 2}};
    EXPECT_EQ(sim::run(), 71) << name;
    EXPECT_EQ(sim::calls("report"),
              std::vector<std::string>{"report " + report_text(71, call.where) + " "})
        << name;
    // After the failed call: the report, files closed, the end; no other call.
    const std::vector<std::string>& log = sim::machine().log;
    const auto failed = std::find_if(log.begin(), log.end(), [&](const std::string& l) {
      return starts_with(l, call.kind + " -> injected");
    });
    ASSERT_NE(failed, log.end()) << name;
    // The failed call's own line, where it has one, comes right after.
    auto after = failed + 1;
    if (after != log.end() && kind_of(*after) == call.kind && call.kind != "close") ++after;
    for (auto it = after; it != log.end(); ++it) {
      EXPECT_TRUE(starts_with(*it, "report ") || starts_with(*it, "close ") || *it == "exit 71")
          << name << ": " << *it;
    }
    EXPECT_EQ(log.back(), "exit 71") << name;
  }
}

}  // namespace
