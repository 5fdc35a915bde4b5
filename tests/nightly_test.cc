// Night after night on the simulated PC, as a sysop runs the program from a
// batch file: each night a daily list and its diff may arrive (or a
// download fails: cut short, a web page, an empty file, nothing at all),
// and "TARNSWEP NODELIST NODEDIFF" runs. After each night the folder holds
// the newest whole list, what arrived after it, and the diffs not yet
// applied; the run ends 0 on every night where nothing newer than the list
// kept is amiss, and 82 on the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/nodelist_maker.h"
#include "tests/sim_fixture.h"

namespace {

struct night_date {
  int year, day;
};

bool leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

night_date next(night_date d) {
  if (++d.day > (leap(d.year) ? 366 : 365)) return night_date{d.year + 1, 1};
  return d;
}

std::string name(const char* list, int day) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", day % 1000);
  return std::string(list) + "." + digits;
}

std::string header_of(const std::string& list) {
  return list.substr(0, list.find('\n') + 1);
}

// The diff that makes the list from the one before: the old list's first
// line, then one line replaced by the new list's header.
std::string diff_between(const std::string& old_list, const std::string& new_list) {
  return header_of(old_list) + "D1\r\nA1\r\n" + header_of(new_list) + "\x1a";
}

enum class arrival { whole, cut, web_page, empty, nothing };

// What stands in the folder, by name, with what the test knows of it.
struct laid {
  bool list;  // a list's name, else a diff's
  bool bad;   // no whole list or diff
  bool empty;
  int year, day;  // the night it came
};

class Nightly : public SimTest {};

TEST_F(Nightly, AYearAndAHalfOfDailyListsAcrossALeapDayAndATurnOfTheYear) {
  std::mt19937 random(31);
  std::map<std::string, laid> folder;
  night_date night{2023, 300};
  std::string last_list = made_nodelist(299, 2023);
  night_date kept{0, 0};
  int nights_82 = 0, nights = 0;
  for (; night.year < 2025 || night.day < 120; night = next(night), ++nights) {
    const int roll = static_cast<int>(random() % 100);
    const arrival a = roll < 80   ? arrival::whole
                      : roll < 84 ? arrival::cut
                      : roll < 88 ? arrival::web_page
                      : roll < 92 ? arrival::empty
                                  : arrival::nothing;
    const std::string list_name = name("NODELIST", night.day);
    const std::string list = made_nodelist(night.day, night.year);
    switch (a) {
      case arrival::whole:
        folder[list_name] = {true, false, false, night.year, night.day};
        break;
      case arrival::cut:
        folder[list_name] = {true, true, false, night.year, night.day};
        break;
      case arrival::web_page:
        folder[list_name] = {true, true, false, night.year, night.day};
        break;
      case arrival::empty:
        folder[list_name] = {true, true, true, night.year, night.day};
        break;
      case arrival::nothing:
        break;
    }
    // The diff comes whenever the list does, whole.
    if (a != arrival::nothing) {
      folder[name("NODEDIFF", night.day)] = {false, false, false, night.year, night.day};
    }
    sim::reset();
    pc().command_tail = " NODELIST NODEDIFF";
    for (const auto& [file, what] : folder) {
      if (!what.list) {
        sim::add_file(file,
                      diff_between(made_nodelist(what.day - 1 > 0 ? what.day - 1 : 1, what.year),
                                   made_nodelist(what.day, what.year)));
      } else if (what.empty) {
        sim::add_file(file, "");
      } else if (!what.bad) {
        sim::add_file(file, made_nodelist(what.day, what.year));
      } else if (what.day % 2 == 0) {
        sim::add_file(file, list.substr(0, list.size() / 2));
      } else {
        sim::add_file(file, "<html><body>404 Not Found</body></html>\r\n");
      }
    }
    if (a == arrival::whole) kept = night;
    const int code = sim::run();
    // What must be left: the list kept, every list file that came after it
    // and the diffs of the lists after it.
    std::vector<std::string> expected;
    bool amiss = false;
    for (const auto& [file, what] : folder) {
      const bool after = what.year > kept.year || (what.year == kept.year && what.day > kept.day);
      const bool is_kept = what.list && what.year == kept.year && what.day == kept.day;
      if (is_kept || after) expected.push_back(file);
      if (after && what.list && !what.empty) amiss = true;
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> left = sim::file_names();
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left, expected) << "night " << night.year << "/" << night.day;
    ASSERT_EQ(code, amiss ? 82 : 0) << "night " << night.year << "/" << night.day;
    nights_82 += code == 82;
    // The folder the next night finds.
    std::map<std::string, laid> after;
    for (const std::string& file : left) after[file] = folder[file];
    folder = after;
    last_list = list;
  }
  // A healthy folder ends 0: only the nights a download failed after the
  // last whole list end 82.
  EXPECT_GT(nights, 400);
  EXPECT_LT(nights_82, nights / 4);
}

}  // namespace
