// consider_line over arbitrary sequences of lines: the input split at LF.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "platform/sim/sim.h"
#include "prune/listing.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

std::string copy_of(const std::string& ext) {
  return "NODELIST." + ext;
}

// A field of three digits naming a day of the year.
bool day_number(const std::string& field) {
  if (field.size() != 3) return false;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
  }
  const int day = std::stoi(field);
  return day >= 1 && day <= 366;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::reset();
  for (int day = 1; day <= 366; ++day) {
    char ext[4];
    std::snprintf(ext, sizeof ext, "%03d", day);
    sim::add_file(copy_of(ext));
  }
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::set<std::string> seen;  // the day numbers of the lines so far
  bool distinct_days = true;
  sim::run_part([&] {
    begin_lines();
    size_t at = 0;
    while (at <= input.size()) {
      size_t end = input.find('\n', at);
      if (end == std::string::npos) end = input.size();
      std::string line = input.substr(at, std::min<size_t>(end - at, longest_line));
      at = end + 1;

      const std::vector<std::string>& searched = sim::machine().searched;
      const size_t before = searched.size();
      consider_line(text{line.data(), static_cast<uint16_t>(line.size())});
      FUZZ_CHECK(searched.size() <= before + 1, "%zu deletions for one line",
                 searched.size() - before);
      if (searched.size() > before) {
        FUZZ_CHECK(copy_name(searched.back()), "deleted %s", searched.back().c_str());
      }

      const std::string field = line.size() > 9 ? line.substr(9, 3) : "";
      distinct_days = distinct_days && day_number(field) && seen.insert(field).second;
      if (!distinct_days) continue;
      // Of the copies seen so far, only the newest is left.
      const std::string newest(newest_ext().bytes, newest_ext().length);
      for (const std::string& day : seen) {
        FUZZ_CHECK(sim::has_file(copy_of(day)) == (day == newest), "after %s: copy %s %s",
                   field.c_str(), day.c_str(), day == newest ? "gone" : "left");
      }
    }
  });
  return 0;
}
