// The rule over arbitrary listings: the input's first byte chooses what
// stands in the folder under each day a line names (a copy, an empty file, a
// folder or nothing), the rest is split at LF into lines. Checked: the same
// lines in another order leave the same folder; where two real copies lie 100
// to 265 days apart nothing is deleted and the run ends with 80; otherwise
// exactly the newest real copy is left; nothing else is ever touched.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/error_numbers.h"
#include "platform/sim/sim.h"
#include "prune/judge.h"
#include "prune/listing.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

enum class kind { copy, empty, folder, missing };

kind kind_of_day(int day, uint8_t seed) {
  switch ((day * 7 + seed) % 5) {
    case 0:
    case 1:
      return kind::copy;
    case 2:
      return kind::empty;
    case 3:
      return kind::folder;
    default:
      return kind::missing;
  }
}

int day_of_line(const std::string& line) {
  if (line.size() < 12) return 0;
  const text field{line.data() + 9, 3};
  return day_of(field);
}

std::string copy_of(int day) {
  char name[16];
  std::snprintf(name, sizeof name, "NODELIST.%03d", day);
  return name;
}

// The folder the lines describe: what the seed chooses under each day named.
void lay_out(const std::vector<std::string>& lines, uint8_t seed) {
  sim::reset();
  std::vector<bool> laid(last_day + 1, false);
  for (const std::string& line : lines) {
    const int day = day_of_line(line);
    if (day == 0 || laid[day]) continue;
    laid[day] = true;
    switch (kind_of_day(day, seed)) {
      case kind::copy:
        sim::add_file(copy_of(day));
        break;
      case kind::empty:
        sim::add_file(copy_of(day), "");
        break;
      case kind::folder:
        sim::add_folder(copy_of(day));
        break;
      case kind::missing:
        break;
    }
  }
  sim::add_file("NODELIST.BAK");
  sim::add_file("NODELIST.000");
}

// Runs the rule over the lines; the files left and the exit code (0 where it completed).
std::pair<std::vector<std::string>, int> judge(const std::vector<std::string>& lines,
                                               uint8_t seed) {
  lay_out(lines, seed);
  // The rule refuses a list without ending the run: the refusal's number is
  // the run's exit code.
  uint16_t refusal = 0;
  const bool ended = sim::run_part([&] {
    copy_table table;
    begin_lines(&table);
    for (const std::string& line : lines) {
      consider_line(&table, text{line.data(), static_cast<uint16_t>(line.size())});
    }
    char buffer[line_reader::storage_size];
    kept_list kept{};
    refusal = end_lines(&table, default_list_name, buffer, sizeof buffer, &kept).error_number;
  });
  for (const std::string& name : sim::machine().searched) {
    FUZZ_CHECK(copy_name(name), "deleted %s", name.c_str());
  }
  std::vector<std::string> left = sim::file_names();
  std::sort(left.begin(), left.end());
  return {left, ended ? sim::machine().exit_code : refusal};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t seed = data[0];
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> lines;
  for (size_t at = 0; at <= input.size();) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    lines.push_back(input.substr(at, std::min<size_t>(end - at, longest_line)));
    at = end + 1;
  }

  // What must happen, from the days by themselves.
  std::vector<int> copies, empties;
  for (const std::string& line : lines) {
    const int day = day_of_line(line);
    if (day == 0) continue;
    std::vector<int>& of_kind = kind_of_day(day, seed) == kind::copy ? copies : empties;
    if (kind_of_day(day, seed) != kind::copy && kind_of_day(day, seed) != kind::empty) continue;
    if (std::find(of_kind.begin(), of_kind.end(), day) == of_kind.end()) of_kind.push_back(day);
  }
  bool unclear = false;
  for (int a : copies) {
    for (int b : copies) unclear = unclear || (a - b >= 100 && a - b <= 265);
  }
  int newest = 0;
  for (int a : copies) {
    bool newest_of_all = true;
    for (int b : copies) {
      if (a != b && !newer(static_cast<uint16_t>(a), static_cast<uint16_t>(b))) {
        newest_of_all = false;
      }
    }
    if (newest_of_all) newest = a;
  }

  lay_out(lines, seed);
  std::vector<std::string> before = sim::file_names();
  std::sort(before.begin(), before.end());
  std::vector<std::string> expected;
  // An empty file goes as an older copy does, once a copy is kept; one
  // whose year cannot be told beside the kept one stays.
  const auto older_empty = [&](int day) {
    const int distance = day > newest ? day - newest : newest - day;
    return newest != 0 && !(distance >= 100 && distance <= 265) &&
           newer(static_cast<uint16_t>(newest), static_cast<uint16_t>(day));
  };
  for (const std::string& name : before) {
    const bool gone =
        !unclear &&
        (std::any_of(copies.begin(), copies.end(),
                     [&](int day) {
                       return day != newest && sim::has_file(copy_of(day)) && name == copy_of(day);
                     }) ||
         std::any_of(empties.begin(), empties.end(),
                     [&](int day) { return older_empty(day) && name == copy_of(day); }));
    if (!gone) expected.push_back(name);
  }

  const auto [left, code] = judge(lines, seed);
  FUZZ_CHECK(code == (unclear ? error_numbers::copies_too_far_apart : 0), "exit code %d", code);
  FUZZ_CHECK(left == expected, "%zu files left, %zu expected", left.size(), expected.size());
  FUZZ_CHECK(unclear || copies.empty() || newest != 0, "no newest of %zu copies", copies.size());

  // The same lines, reversed and turned by the seed.
  std::vector<std::string> shuffled(lines.rbegin(), lines.rend());
  std::rotate(shuffled.begin(), shuffled.begin() + seed % shuffled.size(), shuffled.end());
  const auto [left_shuffled, code_shuffled] = judge(shuffled, seed);
  FUZZ_CHECK(left_shuffled == left && code_shuffled == code, "another order, another result");
  return 0;
}
