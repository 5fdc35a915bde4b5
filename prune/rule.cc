#include "prune/rule.h"

#include "base/error_numbers.h"
#include "base/locations.h"
#include "prune/copy_check.h"
#include "prune/copy_header.h"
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

// The days the listing named that are not real copies: no such file, a
// folder, or an empty file. They are never kept and never deleted.
void drop_missing_copies(judgement& j) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    copy_row& row = j.table[day];
    if (row.state == copy_state::listed &&
        !platform::is_copy(j.name(day).bytes, locations::look_up_copy)) {
      row.state = copy_state::gone;
    }
  }
}

// Reads a copy from its first byte through copy_check: its first block
// alone, or every block up to its end mark. Whatever the copy holds, only
// what was read is judged: a copy that changes meanwhile is never read
// past the buffer.
void read_copy(judgement& j, uint16_t day, bool to_end, copy_check* check) {
  const copy_name name = j.name(day);
  uint32_t size = 0;
  const platform::file_handle handle =
      platform::open_input(name.bytes, &size, locations::open_copy);
  uint16_t n = platform::read_bytes(handle, j.work, j.work_size, locations::read_copy_header);
  check->feed(j.work, n);
  // A short block is the file's last; after an end mark nothing counts.
  while (to_end && n == j.work_size && !check->body().ended()) {
    n = platform::read_bytes(handle, j.work, j.work_size, locations::read_copy_body);
    check->feed(j.work, n);
  }
  platform::close_file(handle, locations::close_copy);
}

// Each copy's first block, for its header and its date. Nothing more of a
// copy is read here.
void read_headers(judgement& j) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    copy_row& row = j.table[day];
    if (row.state != copy_state::listed) continue;
    copy_check check{};
    read_copy(j, day, false, &check);
    if (!check.header().found) {
      row.state = copy_state::no_header;
      continue;
    }
    row.state = copy_state::headed;
    note_date(&j.table, day, check.header_day());
  }
}

// Among nodelists, a copy without a header is none (an error page, a zip
// under the list's name): it is set aside, never kept and never deleted,
// and named at once. Where no copy has a header (a network that writes
// none), every copy is judged by its name.
void set_aside_no_nodelists(judgement& j) {
  bool any_header = false;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    any_header = any_header || j.table[day].state == copy_state::headed;
  }
  for (uint16_t day = first_day; day <= last_day; ++day) {
    copy_row& row = j.table[day];
    if (row.state != copy_state::no_header) continue;
    if (!any_header) {
      row.state = copy_state::listed;
      continue;
    }
    row.state = copy_state::no_list;
    platform::pass_over_copy(platform::passed_copy{j.name(day).bytes, false, 0, 0});
  }
}

// Reads the copy the judgement may keep to its end: whole where its bytes
// have the CRC its header gives, as stored or with CR LF line ends; else it
// is passed over, named as it is found. A host's case twins of the day are
// checked too: one whole file makes the day whole, and a damaged twin is
// left and named.
void read_whole(judgement& j, uint16_t day) {
  copy_row& row = j.table[day];
  copy_check check{};
  read_copy(j, day, true, &check);
  const bool file_whole = check.whole();
  const copy_name name = j.name(day);
  if (!file_whole) {
    platform::pass_over_copy(
        platform::passed_copy{name.bytes, true, check.header().crc, check.body().as_stored()});
  }
  const platform::twin_check twins = platform::check_twins(name.bytes, file_whole);
  // Where the file read was damaged and a twin is whole, the day is whole
  // and the damaged file is left, as a damaged twin is.
  row.twin_passed = twins.twin_damaged || !file_whole;
  row.state = twins.day_whole ? copy_state::whole : copy_state::damaged;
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

// Every copy older than the one kept goes, oldest first, without being
// read, so that a run stopped part way leaves the newest copies.
void delete_older_copies(judgement& j, const verdict& v) {
  for (uint16_t oldest; (oldest = next_to_delete(j.table, v)) != 0;) {
    const copy_name name = j.name(oldest);
    platform::delete_copy(name.bytes, name.length, locations::delete_losing_copy);
    j.table[oldest].state = copy_state::gone;
  }
}

// A copy passed over ends the judgement with 82, once the rest is done, so
// that a batch file or cron sees it.
list_outcome report_passed_over(const judgement& j, const verdict& v) {
  bool any_passed = false;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (fate_of(j.table, day, v) == copy_fate::passed_over || j.table[day].twin_passed) {
      any_passed = true;
    }
  }
  if (!any_passed) return list_outcome{};
  const copy_name kept = j.name(v.kept);
  return list_outcome{error_numbers::copy_passed_over, locations::copy_passed_over,
                      platform::copies_passed_over(v.kept == 0 ? nullptr : kept.bytes), false};
}

list_outcome act(judgement& j, const verdict& v) {
  if (v.refusal == error_numbers::copies_too_far_apart) return refuse_unclear_order(j, v);
  if (v.refusal == error_numbers::orders_disagree) return refuse_disagreeing_orders(j, v);
  delete_older_copies(j, v);
  const copy_name kept = j.name(v.kept);
  platform::keep_copy(v.kept == 0 ? nullptr : kept.bytes, v.kept == 0 ? 0 : kept.length);
  return report_passed_over(j, v);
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

list_outcome end_lines(copy_table* table, const list_name& list, char* buffer, uint16_t size) {
  judgement j{list, *table, buffer, size};
  drop_missing_copies(j);
  if (platform::check_copies()) {
    read_headers(j);
    set_aside_no_nodelists(j);
  }
  verdict v = judge(j.table);
  for (; v.to_read != 0; v = judge(j.table)) read_whole(j, v.to_read);
  return act(j, v);
}
