// The newest-copy rule, in three steps. Gather: each line of the listing
// that names a day of the year adds the day to a table, and once the
// listing is read each day is looked up and its copy's first line read.
// Judge: the table alone decides (prune/judge.h), asking for a copy to be
// read to its end where it needs to know whether it is whole. Act: every
// copy older than the one kept is deleted, oldest first, with what is no
// whole list and older; what is amiss and newer is left and named. Where
// two copies lie so far apart that nobody can tell which year either is
// from, nothing is deleted at all. A list's diffs are judged the same way
// after it, against the copy kept.
#pragma once

#include <stdint.h>

#include "base/list_name.h"
#include "base/text.h"
#include "platform/platform.h"
#include "prune/copy_table.h"

constexpr uint16_t ext_length = 3;
constexpr uint16_t ext_column = 10;  // counted from 1

// The bytes of columns 10 to 12 of a line: 0 to 3 of them, unchanged.
text line_ext(text line);

// The day a field names: exactly three digits, 001 to 366; else 0. Every
// other field is passed over, so that no file but an older dated copy is
// ever deleted.
uint16_t day_of(text field);

// How the pass of a list ended, for the run to report: 0, or an error
// number with its location and its words. After a refusal of the rule (80,
// 82, 83) the run goes on with the next list; a failure ends it.
struct list_outcome {
  uint16_t error_number;
  platform::location where;
  platform::failure_words words;
  bool ends_run;
};

// Gathering: a table with no day in it, then each line of the listing.
void begin_lines(copy_table* table);
void consider_line(copy_table* table, text line);

// After the last line: the copies of the table are looked up and read,
// judged and acted on; the copies of list are named for it. It reads the
// copies into buffer (size bytes, at least a block and a line). The list
// kept, for its diffs, in *kept (its day 0 where none was kept or the list
// was refused).
list_outcome end_lines(copy_table* table, const list_name& list, char* buffer, uint16_t size,
                       kept_list* kept);

// After the last line of the diffs' listing: each diff is read, judged
// against the list kept and acted on; the applied ones go, oldest first.
list_outcome end_diffs(copy_table* table, const list_name& diffs, const list_name& list,
                       const kept_list& kept, char* buffer, uint16_t size);
