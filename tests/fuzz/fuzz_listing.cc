// The listing pass over arbitrary listing bytes, with the rule in place, in a
// folder holding a copy for every day of the year.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sim/sim.h"
#include "tests/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::reset();
  for (int day = 1; day <= 366; ++day) {
    char name[16];
    std::snprintf(name, sizeof name, "NODELIST.%03d", day);
    sim::add_file(name);
  }
  sim::pc& pc = sim::machine();
  pc.shell = sim::interpreter::writes;
  pc.output.assign(reinterpret_cast<const char*>(data), size);
  const int exit_code = sim::run();
  FUZZ_CHECK(pc.ended_by == "4Ch", "ended by %s", pc.ended_by.c_str());

  size_t line_ends = 0;
  for (size_t i = 0; i < size; ++i) line_ends += data[i] == '\r' || data[i] == '\n';
  // The stale listing is searched for first, this run's listing next, and
  // only then the losing copies.
  const std::vector<std::string>& searched = pc.searched;
  FUZZ_CHECK(!searched.empty() && searched.front() == "newestnl.$$$", "no stale listing search");
  FUZZ_CHECK(searched.size() < 3 || searched[1] == "newestnl.$$$",
             "a copy deleted before the listing");
  size_t copy_deletions = 0;
  for (size_t i = 2; i < searched.size(); ++i) {
    FUZZ_CHECK(copy_name(searched[i]), "deleted %s", searched[i].c_str());
    ++copy_deletions;
  }
  // Every deletion is made for a line handed on, and lines end in CR or LF.
  FUZZ_CHECK(copy_deletions <= line_ends, "%zu deletions, %zu line ends", copy_deletions,
             line_ends);
  // Copies too far apart to order: nothing is deleted.
  FUZZ_CHECK(exit_code != 80 || copy_deletions == 0, "%zu deletions and 80", copy_deletions);

  const bool done = sim::calls("report").empty();
  FUZZ_CHECK(sim::calls("report").size() <= 1, "more than one report");
  FUZZ_CHECK(!done || !sim::has_file("newestnl.$$$"), "the listing file left after Done.");
  if (done) {
    FUZZ_CHECK(exit_code == 0, "exit code %d after Done.", exit_code);
  } else {
    const std::string report = sim::row_text(10);
    FUZZ_CHECK(report.rfind("Error ", 0) == 0 && report.find("  at pgm-ctr: ") != std::string::npos,
               "report %s", report.c_str());
    // A failed run ends with its error number, never with the 0 of success.
    FUZZ_CHECK(exit_code == std::atoi(report.c_str() + 6) && exit_code != 0,
               "exit code %d after %s", exit_code, report.c_str());
  }
  return 0;
}
