#include "prune/rule.h"

#include "base/locations.h"
#include "platform/platform.h"
#include "prune/listing.h"
#include "run/failure.h"

namespace {

constexpr uint16_t prefix_length = sizeof copy_prefix - 1;
constexpr uint16_t name_length = prefix_length + ext_length;

day_set days;

// A copy's name: the prefix and the day in three digits.
struct copy_name {
  explicit copy_name(uint16_t day) {
    for (uint16_t i = 0; i < prefix_length; ++i) bytes[i] = copy_prefix[i];
    for (uint16_t i = name_length; i > prefix_length; --i, day = static_cast<uint16_t>(day / 10)) {
      bytes[i - 1] = static_cast<char>('0' + day % 10);
    }
    bytes[name_length] = '\0';
  }
  char bytes[name_length + 1];
};

uint16_t next_day(uint16_t day) {
  return day == last_day ? first_day : static_cast<uint16_t>(day + 1);
}

// The days the listing named that are not real copies: no such file, a
// folder, or an empty file. They are never kept and never deleted.
void drop_missing_copies() {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (days.has(day) && !platform::is_copy(copy_name(day).bytes, locations::look_up_copy)) {
      days.drop(day);
    }
  }
}

// Where the year of two copies cannot be told, the run ends before anything
// is deleted.
void refuse_unclear_order() {
  const unclear_pair pair = too_far_apart(days);
  if (pair.older_day == 0) return;
  // The two groups the pair stands in, so that one look tells which copies
  // to delete by hand.
  day_group early = group_of(days, pair.older_day);
  day_group late = group_of(days, pair.newer_day);
  // Copies that chain from one to the other in short steps form no two
  // groups: the pair alone is named.
  if (early.last >= late.first) {
    early = day_group{pair.older_day, pair.older_day};
    late = day_group{pair.newer_day, pair.newer_day};
  }
  const copy_name older_first(early.first), older_last(early.last);
  const copy_name newer_first(late.first), newer_last(late.last);
  const platform::unclear_groups groups = {
      older_first.bytes,
      older_last.bytes,
      newer_first.bytes,
      newer_last.bytes,
      static_cast<uint16_t>(late.first - early.last),
      static_cast<uint16_t>(late.last - early.first),
  };
  fail_run(error_numbers::copies_too_far_apart, locations::order_copies,
           platform::copies_too_far_apart(groups));
}

// Round the year from the day after the newest, so that the oldest goes
// first and a run stopped part way leaves the newest copies.
void delete_older_copies(uint16_t newest) {
  for (uint16_t day = next_day(newest); day != newest; day = next_day(day)) {
    if (!days.has(day)) continue;
    const copy_name name(day);
    platform::delete_copy(name.bytes, name_length, locations::delete_losing_copy);
  }
}

}  // namespace

void day_set::clear() {
  for (uint8_t& b : bits_) b = 0;
}

text line_ext(text line) {
  const uint16_t first = ext_column - 1;
  if (line.length <= first) return text{line.bytes, 0};
  const uint16_t n = line.length - first < ext_length ? line.length - first : ext_length;
  return text{line.bytes + first, n};
}

uint16_t day_of(text field) {
  if (field.length != ext_length) return 0;
  uint16_t day = 0;
  for (uint16_t i = 0; i < ext_length; ++i) {
    if (field.at(i) < '0' || field.at(i) > '9') return 0;
    day = static_cast<uint16_t>(day * 10 + (field.at(i) - '0'));
  }
  return day <= last_day ? day : 0;
}

bool newer(uint16_t day, uint16_t than) {
  const uint16_t distance = day > than ? day - than : than - day;
  return distance < wrap_distance ? day > than : day < than;
}

// Every day lies within 100 of the lowest, or more than 265 above it (then
// it is near the year's end and the lowest near its start); and of those two
// groups the highest of the first and the lowest of the second lie more than
// 265 apart. Where both hold, every two days lie below 100 or above 265
// apart; where one fails, the two days it names do not.
unclear_pair too_far_apart(const day_set& set) {
  uint16_t lowest = 0, highest_early = 0, lowest_late = 0;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (!set.has(day)) continue;
    if (lowest == 0) lowest = day;
    const uint16_t above = static_cast<uint16_t>(day - lowest);
    if (above < wrap_distance) {
      highest_early = day;
    } else if (above <= widest_unclear_distance) {
      return unclear_pair{lowest, day};
    } else if (lowest_late == 0) {
      lowest_late = day;
    }
  }
  if (lowest_late != 0 && lowest_late - highest_early <= widest_unclear_distance) {
    return unclear_pair{highest_early, lowest_late};
  }
  return unclear_pair{0, 0};
}

day_group group_of(const day_set& set, uint16_t day) {
  day_group g{day, day};
  for (uint16_t d = day; d > first_day && g.first - (d - 1) < wrap_distance;) {
    if (set.has(--d)) g.first = d;
  }
  for (uint16_t d = day; d < last_day && (d + 1) - g.last < wrap_distance;) {
    if (set.has(++d)) g.last = d;
  }
  return g;
}

uint16_t newest_day(const day_set& set) {
  uint16_t newest = 0;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (set.has(day) && (newest == 0 || newer(day, newest))) newest = day;
  }
  return newest;
}

const day_set& listed_days() {
  return days;
}

void begin_lines() {
  days.clear();
}

void consider_line(text line) {
  const uint16_t day = day_of(line_ext(line));
  if (day != 0) days.add(day);
}

void end_lines() {
  drop_missing_copies();
  refuse_unclear_order();
  const uint16_t newest = newest_day(days);
  if (newest == 0) {
    platform::keep_copy(nullptr, 0);
    return;
  }
  delete_older_copies(newest);
  platform::keep_copy(copy_name(newest).bytes, name_length);
}
