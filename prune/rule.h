// The newest-copy rule. The whole listing is read first: each line that
// names a day of the year is recorded in a set of days, and nothing is
// deleted meanwhile. After the last line the days that name no real copy
// are dropped, the newest copy is found and every other one is deleted,
// oldest first. Where two copies lie so far apart that nobody can tell
// which year either is from, nothing is deleted at all.
#pragma once

#include <stdint.h>

#include "base/text.h"

constexpr uint16_t wrap_distance = 100;

constexpr uint16_t first_day = 1;
constexpr uint16_t last_day = 366;
constexpr uint16_t ext_length = 3;
constexpr uint16_t ext_column = 10;  // counted from 1

// Two copies 100 to 265 days apart lie 100 days or more apart both ways
// round the year, in a year of 365 days as of 366: neither can be told the
// newer. At 266 apart they lie 99 days apart across the turn of a year of 365.
constexpr uint16_t widest_unclear_distance = 265;

// The bytes of columns 10 to 12 of a line: 0 to 3 of them, unchanged.
text line_ext(text line);

// The day a field names: exactly three digits, 001 to 366; else 0. Every
// other field is passed over, so that no file but an older dated copy is
// ever deleted.
uint16_t day_of(text field);

// The comparison of two days: below a distance of 100 the higher day is
// the newer, at 100 or more (across the turn of the year) the lower.
bool newer(uint16_t day, uint16_t than);

// A set of days, 001 to 366, a bit each.
class day_set {
 public:
  constexpr day_set() : bits_{} {}
  void clear();
  void add(uint16_t day) { bits_[day / 8] = static_cast<uint8_t>(bits_[day / 8] | bit(day)); }
  void drop(uint16_t day) { bits_[day / 8] = static_cast<uint8_t>(bits_[day / 8] & ~bit(day)); }
  bool has(uint16_t day) const { return (bits_[day / 8] & bit(day)) != 0; }

 private:
  static uint8_t bit(uint16_t day) { return static_cast<uint8_t>(1u << (day % 8)); }
  uint8_t bits_[last_day / 8 + 1];
};

// Two copies that lie between 100 and 265 days apart, where there are any.
struct unclear_pair {
  uint16_t older_day, newer_day;  // the lower day and the higher one; 0 for none
};
unclear_pair too_far_apart(const day_set& days);

// The days of the group a day belongs to: the listed days reached from it
// in steps of less than 100 days, without crossing the turn of the year.
struct day_group {
  uint16_t first, last;
};
day_group group_of(const day_set& days, uint16_t day);

// The newest of the days, by newer(); 0 where there is none. The set holds
// no two days that too_far_apart finds.
uint16_t newest_day(const day_set& days);

// The days the listing named, as recorded so far.
const day_set& listed_days();
