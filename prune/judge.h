// The judgement of a list's copies: from the table of what was read of
// them, which copy is kept, which go and which are passed over, or why the
// list is refused. It calls no service and keeps nothing between calls, so
// that every decision the rule makes can be tested on a table alone.
#pragma once

#include <stdint.h>

#include "prune/copy_header.h"
#include "prune/copy_table.h"

constexpr uint16_t wrap_distance = 100;

// Two copies 100 to 265 days apart lie 100 days or more apart both ways
// round the year, in a year of 365 days as of 366: neither can be told the
// newer. At 266 apart they lie 99 days apart across the turn of a year of 365.
constexpr uint16_t widest_unclear_distance = 265;

// The comparison of two days: below a distance of 100 the higher day is
// the newer, at 100 or more (across the turn of the year) the lower.
bool newer(uint16_t day, uint16_t than);

// Two copies that lie between 100 and 265 days apart, where there are any.
struct unclear_pair {
  uint16_t older_day, newer_day;  // the lower day and the higher one; 0 for none
};

// The days of the group a day belongs to: the listed days reached from it
// in steps of less than 100 days, without crossing the turn of the year.
struct day_group {
  uint16_t first, last;
};

struct verdict {
  // 0, or the number of the refusal: copies too far apart (80), or the
  // headers and the names naming different newest copies (83). Nothing is
  // deleted then.
  uint16_t refusal;
  // A copy to read to its end before the judgement can be made: the newest
  // that may be kept, whose first line alone was read. 0 for none.
  uint16_t to_read;
  // The copy kept; 0 where none is.
  uint16_t kept;
  // Whether the copies go by their headers' dates, else by their names.
  bool by_dates;
  // For 80, the two groups too far apart (the first and last day of each)
  // and the fewest and most days between them; for 83, the newest copy by
  // the headers (groups[0].first) and by the names (groups[1].first).
  day_group groups[2];
  uint16_t fewest_days, most_days;
};

// What becomes of one copy.
enum class copy_fate : uint8_t {
  none,         // it is no copy, or the list is refused: untouched
  kept,         // the one copy kept
  deleted,      // older than the one kept: it goes, oldest first
  passed_over,  // damaged, no nodelist, or unchecked beside checked copies: left and named
  unclear,      // no nodelist 100 to 265 days from the copy kept: left and named
};

// Keeps the date of a copy's header in its row where it is dated: its
// weekday, month, day and year agree with its day number, and the copy's
// name lies less than 100 days from that date.
void note_date(copy_table* table, uint16_t day, const header_date& date);

// The verdict on a table, written into *v: handed back through a pointer,
// a record of this size costs the 16-bit DOS program a copy and a stack
// realignment at every call.
void judge_into(const copy_table& table, verdict* v);
inline verdict judge(const copy_table& table) {
  verdict v;
  judge_into(table, &v);
  return v;
}
copy_fate fate_of(const copy_table& table, uint16_t day, const verdict& v);

// What becomes of a diff of the list, judged against the list kept, in a
// table of the diffs whose stamps count from the kept list's base year: one
// whose new list is not newer than the kept one has been applied and goes
// (deleted), a newer one is what the next list is made from (kept), a
// damaged newer one is left and named (passed_over), and one 100 to 265
// days from the list by their names is left and named (unclear).
copy_fate diff_fate(const copy_table& diffs, uint16_t day, const kept_list& list);

// What becomes of one copy: of the list judged by v where diffs_of is null,
// else of the diffs of the list *diffs_of (v, then, has no refusal and goes
// by the names). One function for both, so that the rule acts on a list and
// on its diffs in one code.
copy_fate fate_in(const copy_table& table, uint16_t day, const verdict& v,
                  const kept_list* diffs_of);

// The oldest copy still to be deleted, 0 for none, as fate_in judges them:
// the deletions go oldest first, each marking its row gone. Where the
// copies go by their names (and for diffs), the deletions are one walk of
// the days, from the one furthest behind the copy kept towards it, *behind
// (start it at last_day) marking how far the walk has come; where they go
// by their headers' dates, the oldest left is looked for each time.
uint16_t next_to_delete(const copy_table& table, const verdict& v, const kept_list* diffs_of,
                        uint16_t* behind);
inline uint16_t next_to_delete(const copy_table& table, const verdict& v) {
  uint16_t behind = last_day;
  return next_to_delete(table, v, nullptr, &behind);
}

// The order of the judgement: true where day's copy is newer than than's.
bool newer_copy(const copy_table& table, uint16_t day, uint16_t than, bool by_dates);

// The two copies too far apart, where any are, among the copies that take
// part in the order; and the group of those a day belongs to.
unclear_pair too_far_apart(const copy_table& table);
day_group group_of(const copy_table& table, uint16_t day);
