// Whole runs on the simulated PC of the rule that looks inside the copies:
// their headers order them and their CRCs tell a damaged copy, which is
// never kept and never deleted. The copies are lists of the tests' own
// making (tests/nodelist_maker.h), damaged as a download is.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/error_numbers.h"
#include "base/locations.h"
#include "tests/bitwise_crc16.h"
#include "tests/nodelist_maker.h"
#include "tests/report_text.h"
#include "tests/sim_fixture.h"

namespace {

// The bytes a read of a copy asks for: the listing reader's block and line.
constexpr size_t copy_block = 383;

std::string one_byte_changed(int day) {
  nodelist_recipe recipe;
  recipe.day = day;
  recipe.change_at = 200;
  return make_nodelist(recipe);
}

// A made list whose first line is replaced by another: the body, and so its
// CRC, stays as it was.
std::string with_header(const std::string& list, const std::string& header) {
  return header + list.substr(list.find('\n') - 1);
}

// A whole list whose header gives its CRC but no date.
std::string undated(int day) {
  const std::string list = made_nodelist(day);
  const std::string body =
      list.substr(list.find('\n') + 1, list.find('\x1a') - list.find('\n') - 1);
  char header[64];
  std::snprintf(header, sizeof header, ";A TestNet Nodelist without a date : %05u",
                static_cast<unsigned>(bitwise_crc16(body)));
  return with_header(list, header);
}

// The header of a list with one field of its date changed: a slip.
std::string slipped(int day, const std::string& from, const std::string& to) {
  const std::string list = made_nodelist(day);
  const std::string header = list.substr(0, list.find('\r'));
  std::string changed = header;
  changed.replace(changed.find(from), from.size(), to);
  return with_header(list, changed);
}

// A made list with its line ends as a Unix machine converts them: its header
// gives the CRC of the CR LF bytes.
std::string lf_only(const std::string& list) {
  std::string bytes;
  for (char c : list) {
    if (c != '\r') bytes += c;
  }
  return bytes;
}

std::string name_of(int day) {
  char name[16];
  std::snprintf(name, sizeof name, "NODELIST.%03d", day);
  return name;
}

struct copy_file {
  int day;
  std::string bytes;
};

// Copies made weekly: the days of a year from first to last, 7 apart.
std::vector<copy_file> weekly(int year, int first, int last) {
  std::vector<copy_file> files;
  for (int day = first; day <= last; day += 7) files.push_back({day, made_nodelist(day, year)});
  return files;
}

std::vector<copy_file> joined(std::vector<copy_file> a, const std::vector<copy_file>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct row {
  const char* name;
  std::vector<copy_file> files;
  std::vector<int> left;  // the days whose copies are left
  int exit_code;
  platform::location where;  // of the report; unused for exit code 0
  // Each copy read, in order: "352" for its first block alone, "352 whole"
  // for all of it; empty to leave the reads unchecked (a long folder).
  std::vector<std::string> reads;
  // The lines on the screen that name the copies passed over.
  std::vector<std::string> passed;
  std::vector<sim::fault> faults = {};
};

// The reads of the copies, as the rows state them, from the log of the run:
// the reads between each open of a copy and its close. A copy read to its
// end in the open that read its header is "359 whole" once.
std::vector<std::string> copy_reads(const std::map<std::string, size_t>& sizes) {
  std::vector<std::string> reads;
  std::map<std::string, int> opens;
  std::string open;
  int count = 0;
  for (const std::string& line : sim::machine().log) {
    if (line.compare(0, 14, "open NODELIST.") == 0) {
      open = line.substr(5, 12);
      count = 0;
    } else if (!open.empty() && line.compare(0, 5, "read ") == 0) {
      ++count;
    } else if (!open.empty() && line.compare(0, 6, "close ") == 0) {
      const bool second = ++opens[open] == 2;
      const int whole_reads = static_cast<int>(sizes.at(open) / copy_block + 1);
      std::string entry = open.substr(9);
      if (count == whole_reads && (second || count > 1)) {
        entry += " whole";
      } else if (second) {
        entry += " cut after " + std::to_string(count);
      } else if (count != 1) {
        entry += " read " + std::to_string(count) + " times for its header";
      }
      reads.push_back(entry);
      open.clear();
    }
  }
  return reads;
}

std::vector<std::string> passed_lines() {
  std::vector<std::string> lines;
  for (int r = 0; r < sim::rows; ++r) {
    const std::string text = sim::row_text(r);
    if (text.compare(0, 12, "Passed over ") == 0) lines.push_back(text);
  }
  return lines;
}

class CopyRule : public SimTest {};

TEST_F(CopyRule, WholeRunsOfFoldersOfNodelists) {
  const std::string html = "<html><head><title>404 Not Found</title></head></html>\r\n";
  const std::string zip = std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + "nodelist.359";
  const std::string first_line_cut = made_nodelist(359).substr(0, 30);
  const row rows[] = {
      {"the whole newest copy is kept",
       {{352, made_nodelist(352)}, {359, made_nodelist(359)}},
       {359},
       0,
       0,
       {"352", "359 whole"},
       {}},
      {"a newest copy cut short is left, and the last whole one kept",
       {{352, made_nodelist(352)}, {359, cut_short_nodelist(359)}},
       {352, 359},
       82,
       locations::copy_passed_over,
       {"352", "359 whole", "352 whole"},
       {"Passed over nodelist.359: damaged"}},
      {"one byte changed in the newest",
       {{352, made_nodelist(352)}, {359, one_byte_changed(359)}},
       {352, 359},
       82,
       locations::copy_passed_over,
       {"352", "359 whole", "352 whole"},
       {"Passed over nodelist.359: damaged"}},
      {"a damaged newest beside whole older ones: the older are deleted unread",
       {{338, made_nodelist(338)},
        {345, made_nodelist(345)},
        {352, made_nodelist(352)},
        {359, cut_short_nodelist(359)}},
       {352, 359},
       82,
       locations::copy_passed_over,
       {"338", "345", "352", "359 whole", "352 whole"},
       {"Passed over nodelist.359: damaged"}},
      {"every copy damaged: nothing is deleted",
       {{352, cut_short_nodelist(352)}, {359, cut_short_nodelist(359)}},
       {352, 359},
       82,
       locations::copy_passed_over,
       {"352", "359 whole", "352 whole"},
       {"Passed over nodelist.359: damaged", "Passed over nodelist.352: damaged"}},
      {"a list with LF line ends is whole",
       {{352, made_nodelist(352)}, {359, lf_only(made_nodelist(359))}},
       {359},
       0,
       0,
       {"352", "359 whole"},
       {}},
      {"no header anywhere: judged as before",
       {{300, sim::copy_bytes}, {310, sim::copy_bytes}},
       {310},
       0,
       0,
       {"300", "310"},
       {}},
      {"a first run on a year of weekly copies keeps the newest",
       weekly(2024, 5, 362),
       {362},
       0,
       0,
       {},
       {}},
      {"weekly copies across New Year keep the new year's",
       joined(weekly(2024, 110, 362), weekly(2025, 3, 52)),
       {52},
       0,
       0,
       {},
       {}},
      {"dated copies 110 apart in one year: the newer is kept",
       {{50, made_nodelist(50)}, {160, made_nodelist(160)}},
       {160},
       0,
       0,
       {"160", "050", "160 whole"},
       {}},
      {"dated copies 110 apart across New Year: the new year's is kept",
       {{300, made_nodelist(300, 2024)}, {45, made_nodelist(45, 2025)}},
       {45},
       0,
       0,
       {"300", "045 whole"},
       {}},
      {"dated copies 280 apart in one year: the headers decide",
       {{50, made_nodelist(50)}, {330, made_nodelist(330)}},
       {330},
       0,
       0,
       {"330", "050", "330 whole"},
       {}},
      {"dated copies 85 apart by their names across New Year: the headers decide",
       {{330, made_nodelist(330, 2024)}, {245, made_nodelist(245, 2025)}},
       {245},
       0,
       0,
       {"245", "330", "245 whole"},
       {}},
      {"an undated copy beside dated ones whose order the names contradict: nothing deleted",
       {{96, made_nodelist(96, 2024)}, {3, made_nodelist(3, 2025)}, {50, undated(50)}},
       {3, 50, 96},
       83,
       locations::compare_orders,
       {"003", "050", "096"},
       {}},
      {"an older web page goes with the older copies",
       {{345, html}, {352, made_nodelist(352)}, {359, made_nodelist(359)}},
       {359},
       0,
       0,
       {"345", "352", "359 whole"},
       {}},
      {"an HTML page under the newest name is no nodelist",
       {{345, made_nodelist(345)}, {352, made_nodelist(352)}, {359, html}},
       {352, 359},
       82,
       locations::copy_passed_over,
       {"345", "352", "359", "352 whole"},
       {"Passed over nodelist.359: no nodelist"}},
      {"a zip under the newest name is no nodelist",
       {{352, made_nodelist(352)}, {359, zip}},
       {352, 359},
       82,
       locations::copy_passed_over,
       {"352", "359", "352 whole"},
       {"Passed over nodelist.359: no nodelist"}},
      {"a newest copy cut inside its first line is no nodelist",
       {{352, made_nodelist(352)}, {359, first_line_cut}},
       {352, 359},
       82,
       locations::copy_passed_over,
       {"352", "359", "352 whole"},
       {"Passed over nodelist.359: no nodelist"}},
      {"headers without a date: the names order them",
       {{352, undated(352)}, {359, undated(359)}},
       {359},
       0,
       0,
       {"352", "359 whole"},
       {}},
      {"a header whose CRC is not a number is damaged",
       {{352, made_nodelist(352)},
        {359, with_header(made_nodelist(359), ";A TestNet Nodelist : 2164x")}},
       {352, 359},
       82,
       locations::copy_passed_over,
       {"352", "359", "352 whole"},
       {"Passed over nodelist.359: damaged"}},
      {"a year slip leaves a copy undated: 110 apart is refused",
       {{50, made_nodelist(50)}, {160, slipped(160, "2024", "2023")}},
       {50, 160},
       80,
       locations::order_copies,
       {"160", "050"},
       {}},
      {"day 366 in a common year is no date: 116 apart is refused",
       {{250, made_nodelist(250, 2025)}, {366, slipped(366, "2024", "2025")}},
       {250, 366},
       80,
       locations::order_copies,
       {"366", "250"},
       {}},
      {"a list carried forward under three names: the newest name is kept",
       {{352, made_nodelist(352)}, {353, made_nodelist(352)}, {354, made_nodelist(352)}},
       {354},
       0,
       0,
       {"352", "353", "354 whole"},
       {}},
      {"one undated copy among dated ones 110 apart is refused as before",
       {{50, made_nodelist(50)}, {160, undated(160)}},
       {50, 160},
       80,
       locations::order_copies,
       {"160", "050"},
       {}},
      {"a device error reading a copy's first block",
       {{352, made_nodelist(352)}, {359, made_nodelist(359)}},
       {352, 359},
       71,
       locations::read_copy_header,
       {},
       {},
       {{"read", 3, 0, 2}}},
      {"a device error reading the rest of a copy",
       {{352, made_nodelist(352)}, {359, made_nodelist(359)}},
       {352, 359},
       72,
       locations::read_copy_body,
       {},
       {},
       {{"read", 6, 0, 11}}},
      {"a refused open of a copy",
       {{352, made_nodelist(352)}, {359, made_nodelist(359)}},
       {352, 359},
       67,
       locations::open_copy,
       {},
       {},
       {{"open", 2, 4, -1}}},
  };
  for (const row& r : rows) {
    sim::reset();
    std::map<std::string, size_t> sizes;
    for (const copy_file& f : r.files) {
      sim::add_file(name_of(f.day), f.bytes);
      sizes[name_of(f.day)] = f.bytes.size();
    }
    std::sort(sim::machine().files.begin(), sim::machine().files.end(),
              [](const sim::file& a, const sim::file& b) { return a.name < b.name; });
    sim::machine().faults = r.faults;
    EXPECT_EQ(sim::run(), r.exit_code) << r.name;
    std::vector<std::string> left;
    for (int day : r.left) left.push_back(name_of(day));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(sim::file_names(), left) << r.name;
    if (r.exit_code != 0) {
      EXPECT_EQ(sim::calls("report"),
                std::vector<std::string>{"report " + report_text(r.exit_code, r.where) + " "})
          << r.name;
    }
    if (!r.reads.empty()) {
      EXPECT_EQ(copy_reads(sizes), r.reads) << r.name;
    }
    EXPECT_EQ(passed_lines(), r.passed) << r.name;
  }
}

// A year of weekly copies: every first block is read, and only the newest
// whole, in the open that read its header: each copy is opened once.
TEST_F(CopyRule, AYearOfWeeklyCopiesReadsOneCopyWhole) {
  std::map<std::string, size_t> sizes;
  for (const copy_file& f : weekly(2024, 5, 362)) {
    sim::add_file(name_of(f.day), f.bytes);
    sizes[name_of(f.day)] = f.bytes.size();
  }
  ASSERT_EQ(sim::run(), 0);
  const std::vector<std::string> reads = copy_reads(sizes);
  ASSERT_EQ(reads.size(), 52u);
  EXPECT_EQ(reads.back(), "362 whole");
  EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                          [](const std::string& s) { return s.find(' ') != std::string::npos; }),
            1);
}

// A copy rewritten by another program between the read of its header and
// the read of its body is judged by what was read then: here, a first block
// without a line feed, which holds no header, so the copy is damaged. Nothing
// is read past the reader's buffer (the sanitizer build would stop there).
TEST_F(CopyRule, ACopyRewrittenDuringTheRunIsJudgedByWhatWasRead) {
  sim::add_file("NODELIST.352", made_nodelist(352));
  sim::add_file("NODELIST.359", cut_short_nodelist(359));
  int opens = 0;
  pc().before_open = [&opens](const std::string& name) {
    if (name == "NODELIST.352" && ++opens == 2) {
      for (sim::file& f : sim::machine().files) {
        if (f.name == name) f.bytes = std::string(3000, 'x');
      }
    }
  };
  ASSERT_EQ(sim::run(), error_numbers::copy_passed_over);
  EXPECT_EQ(sim::file_names(), (std::vector<std::string>{"NODELIST.352", "NODELIST.359"}));
  EXPECT_EQ(passed_lines(), (std::vector<std::string>{"Passed over nodelist.359: damaged",
                                                      "Passed over nodelist.352: damaged"}));
}

// The pass-over line stands above the report, beyond the line break the
// report always begins with, so that its reason is on the screen with it.
TEST_F(CopyRule, ThePassOverLineStandsAboveTheReport) {
  sim::add_file("NODELIST.352", made_nodelist(352));
  sim::add_file("NODELIST.359", cut_short_nodelist(359));
  ASSERT_EQ(sim::run(), error_numbers::copy_passed_over);
  EXPECT_EQ(sim::row_text(pc().row - 2), "Passed over nodelist.359: damaged");
  EXPECT_EQ(sim::row_text(pc().row - 1), "");
  EXPECT_EQ(sim::row_text(pc().row),
            report_text(error_numbers::copy_passed_over, locations::copy_passed_over));
}

}  // namespace
