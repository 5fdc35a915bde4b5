#include "prune/rule.h"

#include "base/ascii.h"
#include "base/locations.h"
#include "platform/platform.h"
#include "prune/copy_check.h"
#include "prune/copy_header.h"
#include "prune/listing.h"
#include "run/failure.h"

namespace {

day_set days;

// The list being judged: its copies are named for it.
const list_name* list = &default_list_name;

// A copy's name: the list's name, a dot and the day in three digits.
struct copy_name {
  explicit copy_name(uint16_t day) : length(static_cast<uint16_t>(list->length + 1 + ext_length)) {
    for (uint16_t i = 0; i < list->length; ++i) bytes[i] = list->bytes[i];
    bytes[list->length] = '.';
    for (uint16_t i = length; i > list->length + 1; --i, day = static_cast<uint16_t>(day / 10)) {
      bytes[i - 1] = static_cast<char>('0' + day % 10);
    }
    bytes[length] = '\0';
  }
  uint16_t length;
  char bytes[longest_list_name + 1 + ext_length + 1];
};

// The copy after day (0 for the first), 0 after the last.
uint16_t next_copy(uint16_t day) {
  while (day < last_day) {
    if (days.has(++day)) return day;
  }
  return 0;
}

// The days the listing named that are not real copies: no such file, a
// folder, or an empty file. They are never kept and never deleted.
void drop_missing_copies() {
  for (uint16_t day = next_copy(0); day != 0; day = next_copy(day)) {
    if (!platform::is_copy(copy_name(day).bytes, locations::look_up_copy)) {
      days.drop(day);
    }
  }
}

// Where the year of two copies cannot be told, nothing is deleted: the list
// is refused. True where it was.
bool refuse_unclear_order() {
  const unclear_pair pair = too_far_apart(days);
  if (pair.older_day == 0) return false;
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
  refuse_list(error_numbers::copies_too_far_apart, locations::order_copies,
              platform::copies_too_far_apart(groups));
  return true;
}

// --- Looking inside the copies --------------------------------------------

// The copies whose first line is a header; whether any copy has one, and
// whether any copy was passed over, damaged or no nodelist.
day_set headed;
bool any_header = false;
bool any_passed = false;

// Each dated copy's header date, in two bytes a day: its year as an offset
// from the first dated header's year (biased, so that 0 is left for a copy
// without a date) and its day number. A date whose year lies 64 years or
// more from that one cannot be held, and the copy counts as undated. They
// are needed only while the rule judges the copies, so they stand on the
// stack, in end_lines, and take none of the DOS program's static memory.
uint16_t* stamps = nullptr;
uint16_t base_year = 0;
constexpr uint16_t stamp_day_bits = 9;
constexpr uint16_t stamp_day_mask = (1u << stamp_day_bits) - 1;
constexpr int year_bias = 64;
constexpr int year_span = 128;

// Whether the walk and the deletions go by the headers' dates; else by the
// names' day numbers, as without headers.
bool by_dates = false;

// The reader's buffers, lent by the listing pass.
char* work = nullptr;
uint16_t work_size = 0;

void pass_over(uint16_t day, bool damaged, uint16_t header_crc, uint16_t body) {
  any_passed = true;
  const copy_name name(day);
  platform::pass_over_copy(platform::passed_copy{name.bytes, damaged, header_crc, body});
}

// Keeps the date of a copy's header where it is dated: its weekday, month,
// day and year agree with its day number, and its name lies less than 100
// days from that date.
void note_date(uint16_t day, const header_date& date) {
  if (date.year == 0 || !name_near_date(date, day)) return;
  if (base_year == 0) base_year = date.year;
  const int offset = date.year - base_year + year_bias;
  if (offset < 0 || offset >= year_span) return;
  stamps[day] = static_cast<uint16_t>(offset << stamp_day_bits | date.day);
}

// Reads a copy: its first block, for its header, and where whole is asked
// for, the rest of it up to its end mark, for the CRC of its body. Where
// asked, true where the copy is whole: its bytes have the CRC its header
// gives, as stored or with CR LF line ends; else it is passed over. Where
// not asked, notes the header and its date and gives false.
bool look_inside(uint16_t day, bool whole) {
  const copy_name name(day);
  uint32_t size = 0;
  const platform::file_handle handle =
      platform::open_input(name.bytes, &size, locations::open_copy);
  uint16_t n = platform::read_bytes(handle, work, work_size, locations::read_copy_header);
  uint16_t line_feed = 0;
  while (line_feed < n && work[line_feed] != ascii::line_feed) ++line_feed;
  // A copy cut inside its first line has no header: its body never began.
  copy_header header{};
  text line{work, 0};
  if (line_feed < n) {
    line.length = line_feed;
    if (line_feed > 0 && work[line_feed - 1] == ascii::carriage_return) --line.length;
    if (line.length > longest_header) line.length = longest_header;
    header = read_header(line);
  }
  body_crc body;
  if (whole) {
    body.feed(work + line_feed + 1, static_cast<uint16_t>(n - line_feed - 1));
    // A short block is the file's last; after an end mark nothing counts.
    while (n == work_size && !body.ended()) {
      n = platform::read_bytes(handle, work, work_size, locations::read_copy_body);
      body.feed(work, n);
    }
  } else if (header.found) {
    any_header = true;
    headed.add(day);
    note_date(day, read_header_day(line));
  }
  platform::close_file(handle, locations::close_copy);
  if (!whole) return false;
  const bool file_whole =
      header.found && (body.as_stored() == header.crc || body.with_cr_lf() == header.crc);
  if (!file_whole) pass_over(day, true, header.crc, body.as_stored());
  // A host's case twins of the day are checked too: one whole file makes
  // the day whole, and a damaged twin is left and named.
  const platform::twin_check twins = platform::check_twins(name.bytes, file_whole);
  if (twins.twin_damaged) any_passed = true;
  return twins.day_whole;
}

// Step 1: each copy's first block, for its header and its date. Nothing
// more of a copy is read here.
void read_headers() {
  for (uint16_t day = next_copy(0); day != 0; day = next_copy(day)) look_inside(day, false);
}

// Step 2: among nodelists, a copy without a header is none (an error page,
// a zip under the list's name): it is never kept and never deleted.
void set_aside_no_nodelists() {
  if (!any_header) return;
  for (uint16_t day = next_copy(0); day != 0; day = next_copy(day)) {
    if (!headed.has(day)) {
      days.drop(day);
      pass_over(day, false, 0, 0);
    }
  }
}

// Where a name's day lies from its header's day number, in days: behind
// it or ahead, across the turn of a year where 100 or more apart. A year
// of 366 days is taken for both kinds: it changes no comparison of two
// names of one header, which lie less than 100 days from it.
int name_offset(uint16_t day, uint16_t header_day) {
  int offset = day - header_day;
  if (offset <= -static_cast<int>(wrap_distance)) offset += last_day;
  if (offset >= static_cast<int>(wrap_distance)) offset -= last_day;
  return offset;
}

// The order of the walk: by the headers' dates, which the stamps compare
// as they stand (the year above the day number), ties broken by the names'
// dates (a list carried forward under three names: the newest name wins);
// else by the day numbers.
bool newer_copy(uint16_t day, uint16_t than) {
  if (!by_dates) return newer(day, than);
  if (stamps[day] != stamps[than]) return stamps[day] > stamps[than];
  const uint16_t header_day = stamps[day] & stamp_day_mask;
  return name_offset(day, header_day) > name_offset(than, header_day);
}

// The newest copy of the set by the walk's order, or the oldest; 0 for none.
uint16_t first_in_order(bool newest) {
  uint16_t first = 0;
  for (uint16_t day = next_copy(0); day != 0; day = next_copy(day)) {
    if (first == 0 || newer_copy(day, first) == newest) first = day;
  }
  return first;
}

bool all_dated() {
  for (uint16_t day = next_copy(0); day != 0; day = next_copy(day)) {
    if (stamps[day] == 0) return false;
  }
  return true;
}

// Step 3: the order. Where every copy is dated, the headers order them;
// else the names, refusing copies too far apart as without headers. Where
// both can order the copies and name different newest ones, nobody can
// tell which is right: nothing is deleted.
// True where the list was refused instead.
bool choose_order() {
  by_dates = all_dated();
  if (!by_dates) return refuse_unclear_order();
  if (too_far_apart(days).older_day != 0) return false;
  const uint16_t by_headers = first_in_order(true);
  by_dates = false;
  const uint16_t by_names = first_in_order(true);
  by_dates = true;
  if (by_headers == by_names) return false;
  const copy_name header_newest(by_headers), name_newest(by_names);
  refuse_list(error_numbers::orders_disagree, locations::compare_orders,
              platform::orders_disagree(header_newest.bytes, name_newest.bytes));
  return true;
}

// Step 4: going down from the newest, the first copy that is whole, or has
// no CRC to check (a folder without headers), is kept; a damaged one is
// passed over. 0 where none is whole.
uint16_t keep_newest_whole() {
  for (;;) {
    const uint16_t day = first_in_order(true);
    if (day == 0 || !headed.has(day) || look_inside(day, true)) return day;
    days.drop(day);
  }
}

// Step 5: every other copy goes, oldest first, without being read, so that
// a run stopped part way leaves the newest copies.
void delete_older_copies(uint16_t newest) {
  days.drop(newest);
  for (uint16_t day = first_in_order(false); day != 0; day = first_in_order(false)) {
    const copy_name name(day);
    platform::delete_copy(name.bytes, name.length, locations::delete_losing_copy);
    days.drop(day);
  }
  if (newest != 0) days.add(newest);
}

// Step 6: a copy passed over ends the run, once the rest is done, so that a
// batch file or cron sees it.
void report_passed_over(uint16_t kept) {
  if (!any_passed) return;
  const copy_name name(kept);
  refuse_list(error_numbers::copy_passed_over, locations::copy_passed_over,
              platform::copies_passed_over(kept == 0 ? nullptr : name.bytes));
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

void begin_lines(const list_name& judged) {
  list = &judged;
  days.clear();
  headed.clear();
  base_year = 0;
  any_header = any_passed = by_dates = false;
}

void consider_line(text line) {
  const uint16_t day = day_of(line_ext(line));
  if (day != 0) days.add(day);
}

void end_lines(char* buffer, uint16_t size) {
  uint16_t stamp_space[last_day + 1] = {};
  stamps = stamp_space;
  work = buffer;
  work_size = size;
  drop_missing_copies();
  if (platform::check_copies()) {
    read_headers();
    set_aside_no_nodelists();
  }
  if (choose_order()) return;
  const uint16_t kept = keep_newest_whole();
  delete_older_copies(kept);
  const copy_name name(kept);
  platform::keep_copy(kept == 0 ? nullptr : name.bytes, kept == 0 ? 0 : name.length);
  report_passed_over(kept);
}
