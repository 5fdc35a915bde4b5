// What a run knows of the copies of one list: a row for each day the
// listing named, filled as the copies are looked up and read. The table is
// gathered first, then judged (prune/judge.h), then acted on (prune/rule.h);
// only the gathering and the acting call a service.
#pragma once

#include <stdint.h>

constexpr uint16_t first_day = 1;
constexpr uint16_t last_day = 366;

// What has been learnt of a day's copy, in the order it is learnt.
// Every state from listed on takes part in the order of the copies.
enum class copy_state : uint8_t {
  unlisted,   // the listing did not name it
  gone,       // no such file, or a folder: no copy at all
  empty,      // a file of no bytes: a download may be under way
  no_list,    // no header where other copies have one: no nodelist at all
  diff,       // a diff named as a list: its list's run prunes it, never this one
  listed,     // named by the listing; not looked inside, or no copy has a header
  no_header,  // its first line is no header (a web page, a zip, a cut download)
  unchecked,  // its first line is a header that gives no CRC: it cannot be checked
  headed,     // its first line is a header with a CRC; the rest is not read yet
  whole,      // read to its end mark: its bytes have the CRC its header gives
  // Whole, and a case twin of the day (another file of the same DOS name on
  // a host) was damaged: it was named as it was read and is left, and the
  // list ends as though a copy were passed over.
  whole_twin_passed,
  damaged,  // its header's CRC is no CRC, or it was read and is not whole
  // Read to its end mark and not whole, and so named as it was read: it is
  // not named again, and the list ends as though it were passed over.
  damaged_named,
};

// One day in three bytes, so that a table of every day of a year stands on
// the DOS program's stack with room to spare. What was said of a copy as it
// was read is part of its state, so that a row needs no byte of its own for
// it; the stamp need not be aligned on a PC.
struct [[gnu::packed]] copy_row {
  copy_state state;
  // The date of the copy's header, where it is dated: its year as an offset
  // from the table's base year, above its day number; 0 where undated.
  uint16_t stamp;
};
static_assert(sizeof(copy_row) == 3, "a row takes three bytes");

constexpr uint16_t stamp_day_bits = 9;
constexpr uint16_t stamp_day_mask = (1u << stamp_day_bits) - 1;
// A stamp's year is biased, so that 0 is left for an undated copy; a year
// that lies 64 years or more from the base year cannot be held, and its
// copy counts as undated.
constexpr int stamp_year_bias = 64;
constexpr int stamp_year_span = 128;

// The list kept, for the judgement of its diffs: its day, and the date of
// its header as a stamp of the table's base year (0 where undated).
struct kept_list {
  uint16_t day;
  uint16_t stamp;
  uint16_t base_year;
};

struct copy_table {
  // A row for each day, by its number; the row of day 0 is never listed.
  copy_row rows[last_day + 1];
  // The year of the first dated header read; 0 before it.
  uint16_t base_year;

  copy_row& operator[](uint16_t day) { return rows[day]; }
  const copy_row& operator[](uint16_t day) const { return rows[day]; }
};

// Whether a row's copy takes part in the order of the copies.
inline bool in_order(copy_state s) {
  return s >= copy_state::listed;
}

// Whether a row's copy has a header with a CRC.
inline bool checked_state(copy_state s) {
  return s >= copy_state::headed;
}

// Whether a row's copy was read to its end and found whole, or found damaged.
inline bool whole_state(copy_state s) {
  return s == copy_state::whole || s == copy_state::whole_twin_passed;
}
inline bool damaged_state(copy_state s) {
  return s >= copy_state::damaged;
}

// Whether the list ends as though the copy were passed over, whatever
// becomes of it: it, or a twin of its day, was named damaged as it was read.
inline bool named_as_read(copy_state s) {
  return s == copy_state::whole_twin_passed || s == copy_state::damaged_named;
}
