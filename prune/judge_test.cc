// The judgement on tables alone: no simulated PC, no file. Each row lays
// out what was read of a list's copies and states the verdict.
#include "prune/judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_numbers.h"

namespace {

// One copy as the reading left it.
struct copy {
  // The row of the table the copy is laid in, as its name gives it. Two copies of one day in a
  // list would share that row, the later one's state replacing the earlier's.
  uint16_t day;
  copy_state state;
  // The date its header gives (year 0: none).
  uint16_t year = 0;
  // May differ from the name's day: a copy named 20 with a header of day 15 is a list sent again
  // under a later name.
  uint16_t header_day = 0;
};

// With year 0 the copy stays undated, so a list holding one that takes part in the order is judged
// by its names.
copy named(uint16_t day) {
  return copy{day, copy_state::listed};
}
// Given a year but no header day, the header is taken to agree with the name: whole(50, 2024) is
// dated day 50 of 2024, whole(160, 2024, 60) day 60. Without a year the copy is undated.
copy whole(uint16_t day, uint16_t year = 0, uint16_t header_day = 0) {
  return copy{day, copy_state::whole, year, header_day == 0 && year != 0 ? day : header_day};
}
// Where such a copy is the newest that may be kept, the verdict names it in to_read and leaves
// kept at 0.
copy unread(uint16_t day, uint16_t year = 0) {
  // The zero is typed because a plain 0 would make the conditional an int, which the braces refuse
  // to narrow to uint16_t.
  return copy{day, copy_state::headed, year, year != 0 ? day : uint16_t{0}};
}
copy damaged(uint16_t day, uint16_t year = 0) {
  return copy{day, copy_state::damaged, year, year != 0 ? day : uint16_t{0}};
}
// Takes no year, since what is no list has no date: its fate hangs on its name's distance from the
// kept day.
copy no_list(uint16_t day) {
  return copy{day, copy_state::no_list};
}
// Expected among the deleted when older than the kept copy, and otherwise in neither list, as its
// fate is then none.
copy empty(uint16_t day) {
  return copy{day, copy_state::empty};
}
// May be kept only where the table has no checked copy: beside a whole 345, an unchecked 352 is
// passed over.
copy unchecked(uint16_t day, uint16_t year = 0, uint16_t header_day = 0) {
  return copy{day, copy_state::unchecked, year, header_day == 0 && year != 0 ? day : header_day};
}

copy_table table_of(const std::vector<copy>& copies) {
  copy_table t{};
  for (const copy& c : copies) {
    t[c.day].state = c.state;
    // The order of the list matters here: the first dated copy sets the base year and later ones
    // count from it, so 2019 after 2020 lies one year below the base. Year 0, or a name too far
    // from the header's date, leaves the stamp at 0.
    note_date(&t, c.day, header_date{c.year, c.header_day, 0});
  }
  return t;
}

// The deletions in the order the rule makes them.
std::vector<uint16_t> deletions(copy_table t, const verdict& v) {
  std::vector<uint16_t> days;
  // Each call starts its walk afresh at last_day. With 5 kept, days 350, 357 and 364 lie 21, 14
  // and 7 days behind it round the year, so they come out in that order.
  for (uint16_t day; (day = next_to_delete(t, v)) != 0;) {
    days.push_back(day);
    // Without this mark the next call would find the same day again and the loop would not end.
    // The table was passed by value, so the caller's stays as it was.
    t[day].state = copy_state::gone;
  }
  return days;
}

std::vector<uint16_t> passed_over(const copy_table& t, const verdict& v) {
  std::vector<uint16_t> days;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    const copy_fate fate = fate_of(t, day, v);
    // Both fates mean left and named, so a row's passed list does not tell them apart.
    if (fate == copy_fate::passed_over || fate == copy_fate::unclear) days.push_back(day);
  }
  return days;
}

struct row {
  const char* name;
  std::vector<copy> copies;
  uint16_t refusal;
  uint16_t to_read;
  uint16_t kept;
  std::vector<uint16_t> deleted;  // oldest first
  // In ascending order of day, not of age, as the days are walked from first to last.
  std::vector<uint16_t> passed;
  // For 80, the groups; for 83, the newest by the headers and by the names.
  day_group first_group = {0, 0}, second_group = {0, 0};
};

TEST(Judge, DecidesFromTheTableAlone) {
  constexpr uint16_t far = error_numbers::copies_too_far_apart;
  constexpr uint16_t disagree = error_numbers::orders_disagree;
  // The distances are tried on both sides of each limit. Names 1 and 267 lie 266 apart, just above
  // 265, so nothing is refused, and as that is 100 or more the lower day is the newer: 1 is kept
  // and 267 goes.
  const row rows[] = {
      // clang-format off
      {"no copy", {}, 0, 0, 0, {}, {}},
      {"names 99 apart", {named(50), named(149)}, 0, 0, 149, {50}, {}},
      {"names 100 apart", {named(50), named(150)}, far, 0, 0, {}, {}, {50, 50}, {150, 150}},
      {"names 265 apart", {named(1), named(266)}, far, 0, 0, {}, {}, {1, 1}, {266, 266}},
      {"names 266 apart: 99 across the turn of the year", {named(1), named(267)}, 0, 0, 1, {267}, {}},
      {"groups too far apart are named whole",
       {named(10), named(20), named(200), named(210)}, far, 0, 0, {}, {}, {10, 20}, {200, 210}},
      {"weekly names across the turn of the year",
       {named(350), named(357), named(364), named(5)}, 0, 0, 5, {350, 357, 364}, {}},
      {"the newest headed copy is read to its end first",
       {whole(352, 2024), unread(359, 2024)}, 0, 359, 0, {}, {}},
      {"dated copies 110 apart in one year: the newer kept",
       {whole(50, 2024), whole(160, 2024)}, 0, 0, 160, {50}, {}},
      {"dated copies across the turn of the year",
       {whole(300, 2024), whole(45, 2025)}, 0, 0, 45, {300}, {}},
      {"dated copies 280 apart in one year: the headers decide",
       {whole(50, 2024), whole(330, 2024)}, 0, 0, 330, {50}, {}},
      {"dated copies 85 apart by their names across a turn of the year: the headers decide",
       {whole(330, 2024), whole(245, 2025)}, 0, 0, 245, {330}, {}},
      {"a list of April beside one of January, 93 days apart by their names",
       {whole(96, 2024), whole(3, 2025)}, 0, 0, 3, {96}, {}},
      {"an old list sent again under a later name",
       {whole(10, 2020), whole(20, 2019, 15)}, 0, 0, 10, {20}, {}},
      {"an undated copy beside dated ones whose order the names contradict",
       {whole(96, 2024), whole(3, 2025), whole(50)}, disagree, 0, 0, {}, {}, {3, 3}, {96, 96}},
      {"an undated copy beside dated ones the names order alike",
       {whole(100, 2024), whole(107, 2024), whole(114)}, 0, 0, 114, {100, 107}, {}},
      {"a name 100 days or more from its header's date leaves the copy undated",
       {whole(50, 2024), whole(160, 2024, 60)}, far, 0, 0, {}, {}, {50, 50}, {160, 160}},
      {"a name 99 days from its header's date is dated",
       {whole(50, 2024), whole(160, 2024, 61)}, 0, 0, 160, {50}, {}},
      {"a list carried forward under three names: the newest name kept",
       {whole(352, 2024), whole(353, 2024, 352), whole(354, 2024, 352)}, 0, 0, 354, {352, 353}, {}},
      {"a damaged newest copy is passed over, the next whole one kept",
       {whole(338, 2024), whole(345, 2024), damaged(352, 2024)}, 0, 0, 345, {338}, {352}},
      {"damaged and undated copies mixed: the names order them",
       {whole(345), damaged(352, 2024), unread(359, 2024)}, 0, 359, 0, {}, {}},
      {"the same once the newest is read damaged",
       {whole(345), damaged(352, 2024), damaged(359, 2024)}, 0, 0, 345, {}, {352, 359}},
      {"every copy damaged: nothing deleted",
       {damaged(352, 2024), damaged(359, 2024)}, 0, 0, 0, {}, {352, 359}},
      {"no nodelist 100 to 265 days from the kept copy is left and named",
       {whole(250, 2024), no_list(359)}, 0, 0, 250, {}, {359}},
      {"no nodelist older than the kept copy goes, a newer one is left and named",
       {no_list(338), whole(345, 2024), no_list(352)}, 0, 0, 345, {338}, {352}},
      {"no nodelist across the turn of the year goes by its name",
       {no_list(360), whole(5, 2025)}, 0, 0, 5, {360}, {}},
      {"an older empty file goes, a newer one is left without a word",
       {empty(338), whole(345, 2024), empty(352)}, 0, 0, 345, {338}, {}},
      {"with no whole copy nothing goes, not even what is no nodelist",
       {no_list(338), empty(340), damaged(345, 2024)}, 0, 0, 0, {}, {338, 345}},
      {"no nodelist is named even where the list is refused",
       {named(50), named(150), no_list(200)}, far, 0, 0, {}, {200}, {50, 50}, {150, 150}},
      {"a network that writes no CRC: its copies are judged whole",
       {unchecked(352, 2024), unchecked(359, 2024)}, 0, 0, 359, {352}, {}},
      {"an unchecked copy never takes the place of a checked whole one",
       {unchecked(338, 2024), whole(345, 2024), unchecked(352, 2024)}, 0, 0, 345, {338}, {352}},
      {"an undated copy among dated ones 110 apart is refused",
       {whole(50, 2024), whole(160)}, far, 0, 0, {}, {}, {50, 50}, {160, 160}},
      // clang-format on
  };
  for (const row& r : rows) {
    const copy_table t = table_of(r.copies);
    const verdict v = judge(t);
    // EXPECT rather than ASSERT, so that one failing row does not keep the others from being
    // tried; the row's name tells which it was.
    EXPECT_EQ(v.refusal, r.refusal) << r.name;
    EXPECT_EQ(v.to_read, r.to_read) << r.name;
    EXPECT_EQ(v.kept, r.kept) << r.name;
    // A verdict that asks for a reading is not final. With kept still 0, fate_of would call the
    // whole copy 352 and the headed 359 passed over, though neither has been decided on.
    if (v.to_read == 0) {
      // Run for refused lists too, where the expected list is empty: a refusal must delete
      // nothing.
      EXPECT_EQ(deletions(t, v), r.deleted) << r.name;
      EXPECT_EQ(passed_over(t, v), r.passed) << r.name;
    }
    // The groups are filled in on a refusal alone. For orders that disagree each is a single day:
    // 3 by the headers, 96 by the names.
    if (r.refusal != 0) {
      EXPECT_EQ(v.groups[0].first, r.first_group.first) << r.name;
      EXPECT_EQ(v.groups[0].last, r.first_group.last) << r.name;
      EXPECT_EQ(v.groups[1].first, r.second_group.first) << r.name;
      EXPECT_EQ(v.groups[1].last, r.second_group.last) << r.name;
    }
  }
}

}  // namespace
