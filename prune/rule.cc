#include "prune/rule.h"

#include "base/error_numbers.h"
#include "base/locations.h"
#include "prune/copy_check.h"
#include "prune/copy_header.h"
#include "prune/diff_check.h"
#include "prune/judge.h"

namespace {

// Writes a copy's name into out: the list's name, a dot and the day in three
// digits, terminated; its length. One code for every name the rule makes.
[[gnu::noinline]] uint16_t put_copy_name(char* out, const list_name& list, uint16_t day) {
  for (uint16_t i = 0; i < list.length; ++i) out[i] = list.bytes[i];
  const uint16_t length = static_cast<uint16_t>(list.length + 1 + ext_length);
  out[list.length] = '.';
  for (uint16_t i = length; i > list.length + 1u; --i, day = static_cast<uint16_t>(day / 10)) {
    out[i - 1] = static_cast<char>('0' + day % 10);
  }
  out[length] = '\0';
  return length;
}

constexpr uint16_t longest_copy_name = longest_list_name + 1 + ext_length;

// A copy's name that must stand beside others (the names of a refusal).
struct copy_name {
  copy_name(const list_name& list, uint16_t day) : bytes{} {
    length = put_copy_name(bytes, list, day);
  }
  char bytes[longest_copy_name + 1];
  uint16_t length;
};

// What the steps of one judgement share: the list, its table, the buffer
// the copies are read into, the verdict, and one buffer for a copy's name,
// which each step fills as it names a copy. Where the diffs of a list are
// judged, diffs_of is the list kept and list_kept that list's name.
struct judgement {
  const list_name& list;
  copy_table& table;
  char* work;
  uint16_t work_size;
  const list_name& list_kept;
  const kept_list* diffs_of;
  verdict v;
  uint16_t name_length;
  char name_bytes[longest_copy_name + 1];

  // The name of a day's copy, until the next call.
  const char* name(uint16_t day) {
    name_length = put_copy_name(name_bytes, list, day);
    return name_bytes;
  }
  copy_fate fate(uint16_t day) const { return fate_in(table, day, v, diffs_of); }
};

// --- Gather ---------------------------------------------------------------

// The days the listing named that are not real copies: no such file, or a
// folder, never touched; and empty files, never read or kept.
void drop_missing_copies(judgement& j) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    copy_row& row = j.table[day];
    if (row.state != copy_state::listed) continue;
    const platform::found_copy found = platform::look_up_copy(j.name(day), locations::look_up_copy);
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
  const bool file_whole = check.whole();
  const char* const name = j.name(day);
  if (!file_whole) {
    platform::pass_over_copy(platform::passed_copy{name, platform::copy_note::damaged, true,
                                                   check.header().crc, check.body().as_stored()});
  }
  const platform::twin_check twins = platform::check_twins(name, file_whole);
  // Where the file read was damaged and a twin is whole, the day is whole
  // and the damaged file is left, as a damaged twin is.
  j.table[day].state = !twins.day_whole                    ? copy_state::damaged_named
                       : twins.twin_damaged || !file_whole ? copy_state::whole_twin_passed
                                                           : copy_state::whole;
}

// The one check a file is read through, a list's or a diff's: they share
// their bytes on the stack, which the deepest call chain of the program
// passes through.
union file_check {
  file_check() {}
  copy_check list;
  diff_check diff;
};

// How far a copy is read.
enum class reading : uint8_t {
  header,           // its first block, for its header
  header_and_body,  // its first block, and on to its end mark where it is the copy to keep
  body,             // every block to its end mark: its header was read before
  diff,             // a diff, every block to its end
};

// Reads a copy from its first byte, in one open: a list through copy_check,
// its first block, and on to its end mark where asked, so that the copy to
// keep is opened once where its header shows it to be the one; a diff
// through diff_check, to its end. Whatever the file holds, only what was
// read is judged: a file that changes meanwhile is never read past the
// buffer. One read loop serves both.
void read_copy(judgement& j, uint16_t day, reading how) {
  uint32_t size = 0;
  const platform::file_handle handle =
      platform::open_input(j.name(day), &size, locations::open_copy);
  file_check checks;
  const bool of_diff = how == reading::diff;
  if (of_diff) {
    checks.diff = diff_check{};
  } else {
    checks.list = copy_check{};
  }
  copy_check& check = checks.list;
  diff_check& diff = checks.diff;
  uint16_t n = platform::read_bytes(handle, j.work, j.work_size, locations::read_copy_header);
  bool to_end = how == reading::body || of_diff;
  for (bool first = true;; first = false) {
    if (of_diff) {
      diff.feed(j.work, n);
    } else {
      check.feed(j.work, n);
    }
    if (first && !to_end) {
      note_header(j.table, day, check);
      // A diff named as a list is no damaged list: it is left for its list's run.
      if (second_line_is_command(j.work, n)) j.table[day].state = copy_state::diff;
      if (how == reading::header_and_body) {
        set_aside_no_nodelists(j.table);
        // The verdict is made again once every copy is read: it may stand
        // in j.v meanwhile.
        judge_into(j.table, &j.v);
        to_end = j.v.to_read == day;
      }
    }
    // A short block is the file's last; after an end mark nothing counts.
    if (!to_end || n != j.work_size || (!of_diff && check.body().ended())) break;
    n = platform::read_bytes(handle, j.work, j.work_size, locations::read_copy_body);
  }
  platform::close_file(handle, locations::close_copy);
  if (of_diff) {
    // Whole where its commands read through to its end, and dated by the
    // header of the list it makes.
    j.table[day].state = diff.whole() ? copy_state::whole : copy_state::damaged;
    note_date(&j.table, day, diff.new_header_day());
  } else if (to_end) {
    note_body(j, day, check);
  }
}

// Each copy's first block, for its header and its date; the newest copy by
// its name last, and on to its end where every header read shows it to be
// the copy to keep. Each diff read to its end.
void read_copies(judgement& j) {
  uint16_t newest = 0;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (j.table[day].state == copy_state::listed && (newest == 0 || newer(day, newest))) {
      newest = day;
    }
  }
  const bool of_diffs = j.diffs_of != nullptr;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (j.table[day].state == copy_state::listed && (day != newest || of_diffs)) {
      read_copy(j, day, of_diffs ? reading::diff : reading::header);
    }
  }
  if (newest != 0 && !of_diffs) read_copy(j, newest, reading::header_and_body);
}

// --- Act ------------------------------------------------------------------

list_outcome refuse_unclear_order(const judgement& j) {
  const verdict& v = j.v;
  const copy_name older_first(j.list, v.groups[0].first), older_last(j.list, v.groups[0].last);
  const copy_name newer_first(j.list, v.groups[1].first), newer_last(j.list, v.groups[1].last);
  const platform::unclear_groups groups = {
      older_first.bytes, older_last.bytes, newer_first.bytes,
      newer_last.bytes,  v.fewest_days,    v.most_days,
  };
  return list_outcome{error_numbers::copies_too_far_apart, locations::order_copies,
                      platform::copies_too_far_apart(groups), false};
}

list_outcome refuse_disagreeing_orders(const judgement& j) {
  const copy_name by_headers(j.list, j.v.groups[0].first), by_names(j.list, j.v.groups[1].first);
  return list_outcome{error_numbers::orders_disagree, locations::compare_orders,
                      platform::orders_disagree(by_headers.bytes, by_names.bytes), false};
}

// What the run says of a copy as it goes or is left.
platform::copy_note note_of(copy_state state, copy_fate fate) {
  if (fate == copy_fate::unclear) return platform::copy_note::unclear_year;
  if (damaged_state(state)) return platform::copy_note::damaged;
  switch (state) {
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

// Each copy left and named, before anything is deleted, so that its line
// stands above the deletions; a damaged one was named as it was read.
// Whether any was passed over, or named as it was read: the list then ends
// with 82.
bool name_left_copies(judgement& j) {
  bool any_passed = false;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    const copy_fate fate = j.fate(day);
    const copy_state state = j.table[day].state;
    if (named_as_read(state)) any_passed = true;
    if (fate != copy_fate::passed_over && fate != copy_fate::unclear) continue;
    any_passed = true;
    if (state == copy_state::damaged_named) continue;
    // A diff left is a damaged one, or one whose year cannot be told.
    const platform::copy_note why = j.diffs_of != nullptr && fate == copy_fate::passed_over
                                        ? platform::copy_note::broken_diff
                                        : note_of(state, fate);
    platform::pass_over_copy(platform::passed_copy{j.name(day), why, false, 0, 0});
  }
  return any_passed;
}

// Every copy older than the one kept goes, oldest first, without being
// read, so that a run stopped part way leaves the newest copies; so does
// every diff applied. A copy the system will not let go is left, and the
// rest go all the same; the first such refusal is handed back.
platform::refused_deletion delete_older_copies(judgement& j) {
  platform::refused_deletion first{};
  uint16_t behind = last_day;
  for (uint16_t oldest; (oldest = next_to_delete(j.table, j.v, j.diffs_of, &behind)) != 0;) {
    const copy_state state = j.table[oldest].state;
    const platform::copy_note why = j.diffs_of != nullptr && whole_state(state)
                                        ? platform::copy_note::applied
                                        : note_of(state, copy_fate::deleted);
    const char* const name = j.name(oldest);
    const platform::refused_deletion refused =
        platform::delete_copy(name, j.name_length, why, locations::delete_losing_copy);
    if (first.error_number == 0) first = refused;
    j.table[oldest].state = copy_state::gone;
  }
  return first;
}

// The copy kept is named, once for a list (with no name where none is
// kept), once for each diff kept.
void name_kept_copies(judgement& j) {
  if (j.diffs_of == nullptr && j.v.kept == 0)
    platform::keep_copy(nullptr, 0, platform::copy_note::none);
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (j.fate(day) != copy_fate::kept) continue;
    const platform::copy_note why = j.diffs_of != nullptr ? platform::copy_note::not_applied
                                    : j.table[day].state == copy_state::unchecked
                                        ? platform::copy_note::unchecked
                                        : platform::copy_note::none;
    platform::keep_copy(j.name(day), j.name_length, why);
  }
}

// Diffs named as the list are left for their list's run, which prunes them.
void say_diffs_named_as_list(judgement& j) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (j.table[day].state == copy_state::diff) {
      platform::diffs_named_as_list(j.name(day));
      return;
    }
  }
}

// The acting, on a list's copies or on its diffs: what is left is named,
// what loses goes, what is kept is said. A copy that could not go outranks
// one passed over, since the sysop must act; one passed over ends the list
// with 82, once the rest is done, so that a batch file or cron sees it.
list_outcome act(judgement& j) {
  const bool any_passed = name_left_copies(j);
  if (j.v.refusal == error_numbers::copies_too_far_apart) return refuse_unclear_order(j);
  if (j.v.refusal == error_numbers::orders_disagree) return refuse_disagreeing_orders(j);
  const platform::refused_deletion refused = delete_older_copies(j);
  name_kept_copies(j);
  say_diffs_named_as_list(j);
  if (refused.error_number != 0) {
    return list_outcome{refused.error_number, locations::delete_losing_copy, refused.words, false};
  }
  if (!any_passed) return list_outcome{};
  const uint16_t kept = j.diffs_of != nullptr ? j.diffs_of->day : j.v.kept;
  const copy_name kept_name(j.list_kept, kept);
  return list_outcome{error_numbers::copy_passed_over, locations::copy_passed_over,
                      platform::copies_passed_over(kept == 0 ? nullptr : kept_name.bytes), false};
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
  judgement j{list, *table, buffer, size, list, nullptr, {}, 0, {}};
  drop_missing_copies(j);
  if (platform::check_copies()) {
    read_copies(j);
    set_aside_no_nodelists(j.table);
  }
  for (judge_into(j.table, &j.v); j.v.to_read != 0; judge_into(j.table, &j.v)) {
    read_copy(j, j.v.to_read, reading::body);
  }
  const list_outcome outcome = act(j);
  *kept = kept_list{j.v.refusal == 0 ? j.v.kept : uint16_t{0}, j.table[j.v.kept].stamp,
                    j.table.base_year};
  return outcome;
}

list_outcome end_diffs(copy_table* table, const list_name& diffs, const list_name& list,
                       const kept_list& kept, char* buffer, uint16_t size) {
  judgement j{diffs, *table, buffer, size, list, &kept, {}, 0, {}};
  table->base_year = kept.base_year;
  drop_missing_copies(j);
  read_copies(j);
  return act(j);
}
