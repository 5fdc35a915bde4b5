#include "prune/rule.h"

#include "base/error_numbers.h"
#include "base/locations.h"
#include "prune/copy_check.h"
#include "prune/copy_header.h"
#include "prune/diff_check.h"
#include "prune/judge.h"

namespace {

// A copy's name: the list's name, a dot and the day in three digits.
struct copy_name {
  copy_name(const list_name& list, uint16_t day)
      : length(static_cast<uint16_t>(list.length + 1 + ext_length)) {
    for (uint16_t i = 0; i < list.length; ++i) bytes[i] = list.bytes[i];
    bytes[list.length] = '.';
    for (uint16_t i = length; i > list.length + 1; --i, day = static_cast<uint16_t>(day / 10)) {
      bytes[i - 1] = static_cast<char>('0' + day % 10);
    }
    bytes[length] = '\0';
  }
  uint16_t length;
  char bytes[longest_list_name + 1 + ext_length + 1];
};

// What the steps of one judgement share: the list, its table and the
// buffer the copies are read into.
struct judgement {
  const list_name& list;
  copy_table& table;
  char* work;
  uint16_t work_size;

  copy_name name(uint16_t day) const { return copy_name(list, day); }
};

// --- Gather ---------------------------------------------------------------

// The days the listing named that are not real copies: no such file, or a
// folder, never touched; and empty files, never read or kept.
void drop_missing_copies(judgement& j) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    copy_row& row = j.table[day];
    if (row.state != copy_state::listed) continue;
    const platform::found_copy found =
        platform::look_up_copy(j.name(day).bytes, locations::look_up_copy);
    if (found == platform::found_copy::none) row.state = copy_state::gone;
    if (found == platform::found_copy::empty) row.state = copy_state::empty;
  }
}

// Among nodelists, a copy without a header is none (an error page, a zip
// under the list's name): it takes no part in the order, is never kept,
// and goes only as an older copy does. Where no copy has a header (a
// network that writes none), every copy is judged by its name.
void set_aside_no_nodelists(copy_table& table) {
  bool any_header = false;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    any_header = any_header || table[day].state >= copy_state::unchecked;
  }
  for (uint16_t day = first_day; day <= last_day; ++day) {
    copy_row& row = table[day];
    if (row.state == copy_state::no_header) {
      row.state = any_header ? copy_state::no_list : copy_state::listed;
    }
  }
}

// Notes what a copy's first line says: no header, a header without a CRC,
// one with a CRC, or one whose CRC is none; and its date.
void note_header(copy_table& table, uint16_t day, const copy_check& check) {
  const copy_header header = check.header();
  copy_row& row = table[day];
  if (!header.found) {
    row.state = copy_state::no_header;
    return;
  }
  // A CRC field that is no CRC makes the copy damaged without more reading.
  row.state = header.damaged   ? copy_state::damaged
              : header.checked ? copy_state::headed
                               : copy_state::unchecked;
  note_date(&table, day, check.header_day());
}

// Notes what a copy read to its end mark is: whole where its bytes have the
// CRC its header gives, as stored or with CR LF line ends; else it is
// passed over, named as it is found. A host's case twins of the day are
// checked too: one whole file makes the day whole, and a damaged twin is
// left and named.
void note_body(judgement& j, uint16_t day, const copy_check& check) {
  copy_row& row = j.table[day];
  const bool file_whole = check.whole();
  const copy_name name = j.name(day);
  if (!file_whole) {
    platform::pass_over_copy(platform::passed_copy{name.bytes, platform::copy_note::damaged, true,
                                                   check.header().crc, check.body().as_stored()});
  }
  const platform::twin_check twins = platform::check_twins(name.bytes, file_whole);
  // Where the file read was damaged and a twin is whole, the day is whole
  // and the damaged file is left, as a damaged twin is.
  row.marks = static_cast<uint8_t>((file_whole ? 0 : row_named) |
                                   (twins.twin_damaged || !file_whole ? row_twin_passed : 0));
  row.state = twins.day_whole ? copy_state::whole : copy_state::damaged;
}

// How far a copy is read.
enum class reading : uint8_t {
  header,           // its first block, for its header
  header_and_body,  // its first block, and on to its end mark where it is the copy to keep
  body,             // every block to its end mark: its header was read before
};

// Reads a copy from its first byte through copy_check, in one open: its
// first block, and on to its end mark where asked, so that the copy to keep
// is opened once where its header shows it to be the one. Whatever the
// copy holds, only what was read is judged: a copy that changes meanwhile
// is never read past the buffer.
void read_copy(judgement& j, uint16_t day, reading how) {
  const copy_name name = j.name(day);
  uint32_t size = 0;
  const platform::file_handle handle =
      platform::open_input(name.bytes, &size, locations::open_copy);
  copy_check check{};
  uint16_t n = platform::read_bytes(handle, j.work, j.work_size, locations::read_copy_header);
  check.feed(j.work, n);
  bool to_end = how == reading::body;
  if (how != reading::body) note_header(j.table, day, check);
  // A diff named as a list is no damaged list: it is left for its list's run.
  if (how != reading::body && second_line_is_command(j.work, n)) {
    j.table[day].state = copy_state::diff;
  }
  if (how == reading::header_and_body) {
    set_aside_no_nodelists(j.table);
    to_end = judge(j.table).to_read == day;
  }
  // A short block is the file's last; after an end mark nothing counts.
  while (to_end && n == j.work_size && !check.body().ended()) {
    n = platform::read_bytes(handle, j.work, j.work_size, locations::read_copy_body);
    check.feed(j.work, n);
  }
  platform::close_file(handle, locations::close_copy);
  if (to_end) note_body(j, day, check);
}

// Each copy's first block, for its header and its date; the newest copy by
// its name last, and on to its end where every header read shows it to be
// the copy to keep.
void read_headers(judgement& j) {
  uint16_t newest = 0;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (j.table[day].state == copy_state::listed && (newest == 0 || newer(day, newest))) {
      newest = day;
    }
  }
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (j.table[day].state == copy_state::listed && day != newest) {
      read_copy(j, day, reading::header);
    }
  }
  if (newest != 0) read_copy(j, newest, reading::header_and_body);
}

// --- Act ------------------------------------------------------------------

list_outcome refuse_unclear_order(const judgement& j, const verdict& v) {
  const copy_name older_first = j.name(v.groups[0].first), older_last = j.name(v.groups[0].last);
  const copy_name newer_first = j.name(v.groups[1].first), newer_last = j.name(v.groups[1].last);
  const platform::unclear_groups groups = {
      older_first.bytes, older_last.bytes, newer_first.bytes,
      newer_last.bytes,  v.fewest_days,    v.most_days,
  };
  return list_outcome{error_numbers::copies_too_far_apart, locations::order_copies,
                      platform::copies_too_far_apart(groups), false};
}

list_outcome refuse_disagreeing_orders(const judgement& j, const verdict& v) {
  const copy_name by_headers = j.name(v.groups[0].first), by_names = j.name(v.groups[1].first);
  return list_outcome{error_numbers::orders_disagree, locations::compare_orders,
                      platform::orders_disagree(by_headers.bytes, by_names.bytes), false};
}

// What the run says of a copy as it goes or is left.
platform::copy_note note_of(copy_state state, copy_fate fate) {
  if (fate == copy_fate::unclear) return platform::copy_note::unclear_year;
  switch (state) {
    case copy_state::damaged:
      return platform::copy_note::damaged;
    case copy_state::no_list:
      return platform::copy_note::no_list;
    case copy_state::empty:
      return platform::copy_note::empty;
    case copy_state::unchecked:
      return platform::copy_note::unchecked;
    default:
      return platform::copy_note::none;
  }
}

// Every copy older than the one kept goes, oldest first, without being
// read, so that a run stopped part way leaves the newest copies. A copy the
// system will not let go is left, and the rest go all the same; the first
// such refusal is handed back.
platform::refused_deletion delete_older_copies(judgement& j, const verdict& v) {
  platform::refused_deletion first{};
  for (uint16_t oldest; (oldest = next_to_delete(j.table, v)) != 0;) {
    const copy_name name = j.name(oldest);
    const platform::refused_deletion refused = platform::delete_copy(
        name.bytes, name.length, note_of(j.table[oldest].state, copy_fate::deleted),
        locations::delete_losing_copy);
    if (first.error_number == 0) first = refused;
    j.table[oldest].state = copy_state::gone;
  }
  return first;
}

// A copy passed over ends the judgement with 82, once the rest is done, so
// that a batch file or cron sees it.
list_outcome report_passed_over(const judgement& j, const verdict& v) {
  bool any_passed = false;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    const copy_fate fate = fate_of(j.table, day, v);
    if (fate == copy_fate::passed_over || fate == copy_fate::unclear ||
        (j.table[day].marks & row_twin_passed) != 0) {
      any_passed = true;
    }
  }
  if (!any_passed) return list_outcome{};
  const copy_name kept = j.name(v.kept);
  return list_outcome{error_numbers::copy_passed_over, locations::copy_passed_over,
                      platform::copies_passed_over(v.kept == 0 ? nullptr : kept.bytes), false};
}

// Each copy left and named, before anything is deleted, so that its line
// stands above the deletions; a damaged one was named as it was read.
void name_left_copies(judgement& j, const verdict& v) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    const copy_fate fate = fate_of(j.table, day, v);
    if ((j.table[day].marks & row_named) != 0) continue;
    if (fate == copy_fate::passed_over || fate == copy_fate::unclear) {
      platform::pass_over_copy(
          platform::passed_copy{j.name(day).bytes, note_of(j.table[day].state, fate), false, 0, 0});
    }
  }
}

// Diffs named as the list are left for their list's run, which prunes them.
void say_diffs_named_as_list(const judgement& j) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (j.table[day].state == copy_state::diff) {
      platform::diffs_named_as_list(j.name(day).bytes);
      return;
    }
  }
}

list_outcome act(judgement& j, const verdict& v) {
  name_left_copies(j, v);
  if (v.refusal == error_numbers::copies_too_far_apart) return refuse_unclear_order(j, v);
  if (v.refusal == error_numbers::orders_disagree) return refuse_disagreeing_orders(j, v);
  const platform::refused_deletion refused = delete_older_copies(j, v);
  const copy_name kept = j.name(v.kept);
  platform::keep_copy(v.kept == 0 ? nullptr : kept.bytes, v.kept == 0 ? 0 : kept.length,
                      j.table[v.kept].state == copy_state::unchecked
                          ? platform::copy_note::unchecked
                          : platform::copy_note::none);
  say_diffs_named_as_list(j);
  // A copy that could not go outranks one passed over: the sysop must act.
  const list_outcome passed = report_passed_over(j, v);
  if (refused.error_number == 0) return passed;
  return list_outcome{refused.error_number, locations::delete_losing_copy, refused.words, false};
}

// --- The diffs of the list ---------------------------------------------------

// Each diff read to its end: whole where its commands read through to its
// end, and dated by the header of the list it makes.
void read_diffs(judgement& j) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (j.table[day].state != copy_state::listed) continue;
    const copy_name name = j.name(day);
    uint32_t size = 0;
    const platform::file_handle handle =
        platform::open_input(name.bytes, &size, locations::open_copy);
    diff_check check{};
    uint16_t n = platform::read_bytes(handle, j.work, j.work_size, locations::read_copy_header);
    check.feed(j.work, n);
    while (n == j.work_size) {
      n = platform::read_bytes(handle, j.work, j.work_size, locations::read_copy_body);
      check.feed(j.work, n);
    }
    platform::close_file(handle, locations::close_copy);
    j.table[day].state = check.whole() ? copy_state::whole : copy_state::damaged;
    note_date(&j.table, day, check.new_header_day());
  }
}

void name_left_diffs(const judgement& j, const kept_list& kept) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    const copy_fate fate = diff_fate(j.table, day, kept);
    if (fate == copy_fate::passed_over || fate == copy_fate::unclear) {
      platform::pass_over_copy(
          platform::passed_copy{j.name(day).bytes, note_of(j.table[day].state, fate), false, 0, 0});
    }
  }
}

// The diffs applied go, oldest first by their names.
platform::refused_deletion delete_applied_diffs(judgement& j, const kept_list& kept) {
  platform::refused_deletion first{};
  for (;;) {
    uint16_t oldest = 0;
    for (uint16_t day = first_day; day <= last_day; ++day) {
      if (diff_fate(j.table, day, kept) != copy_fate::deleted) continue;
      if (oldest == 0 || newer(oldest, day)) oldest = day;
    }
    if (oldest == 0) return first;
    const copy_state state = j.table[oldest].state;
    const platform::copy_note why = state == copy_state::whole ? platform::copy_note::applied
                                                               : note_of(state, copy_fate::deleted);
    const copy_name name = j.name(oldest);
    const platform::refused_deletion refused =
        platform::delete_copy(name.bytes, name.length, why, locations::delete_losing_copy);
    if (first.error_number == 0) first = refused;
    j.table[oldest].state = copy_state::gone;
  }
}

}  // namespace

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

void begin_lines(copy_table* table) {
  *table = copy_table{};
}

void consider_line(copy_table* table, text line) {
  const uint16_t day = day_of(line_ext(line));
  if (day != 0) (*table)[day].state = copy_state::listed;
}

list_outcome end_lines(copy_table* table, const list_name& list, char* buffer, uint16_t size,
                       kept_list* kept) {
  judgement j{list, *table, buffer, size};
  drop_missing_copies(j);
  if (platform::check_copies()) {
    read_headers(j);
    set_aside_no_nodelists(j.table);
  }
  verdict v = judge(j.table);
  for (; v.to_read != 0; v = judge(j.table)) read_copy(j, v.to_read, reading::body);
  const list_outcome outcome = act(j, v);
  *kept =
      kept_list{v.refusal == 0 ? v.kept : uint16_t{0}, j.table[v.kept].stamp, j.table.base_year};
  return outcome;
}

list_outcome end_diffs(copy_table* table, const list_name& diffs, const list_name& list,
                       const kept_list& kept, char* buffer, uint16_t size) {
  judgement j{diffs, *table, buffer, size};
  table->base_year = kept.base_year;
  drop_missing_copies(j);
  read_diffs(j);
  name_left_diffs(j, kept);
  const platform::refused_deletion refused = delete_applied_diffs(j, kept);
  bool any_passed = false;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    const copy_fate fate = diff_fate(j.table, day, kept);
    if (fate == copy_fate::kept) {
      const copy_name name = j.name(day);
      platform::keep_copy(name.bytes, name.length, platform::copy_note::not_applied);
    }
    any_passed = any_passed || fate == copy_fate::passed_over || fate == copy_fate::unclear;
  }
  if (refused.error_number != 0) {
    return list_outcome{refused.error_number, locations::delete_losing_copy, refused.words, false};
  }
  if (!any_passed) return list_outcome{};
  const copy_name kept_name(list, kept.day);
  return list_outcome{error_numbers::copy_passed_over, locations::copy_passed_over,
                      platform::copies_passed_over(kept_name.bytes), false};
}
