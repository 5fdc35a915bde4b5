#include "prune/judge.h"

#include "base/error_numbers.h"
#include "prune/copy_header.h"

namespace {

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

// What may be kept: a copy not known to be damaged; where some copy of the
// list has a CRC, only one that has.
bool may_keep(copy_state s, bool checked_list) {
  if (damaged_state(s)) return false;
  return !checked_list || checked_state(s);
}

bool any_checked(const copy_table& t) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (checked_state(t[day].state)) return true;
  }
  return false;
}

// The newest day in the order among those that take part in it: only among
// the dated ones, or only among those that may be kept.
// 0 for none.
enum class among : uint8_t { dated, keepable };
uint16_t newest_in_order(const copy_table& t, bool by_dates, among which) {
  const bool checked_list = which == among::keepable && any_checked(t);
  uint16_t newest = 0;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    const copy_row& row = t[day];
    if (!in_order(row.state)) continue;
    if (which == among::dated && row.stamp == 0) continue;
    if (which == among::keepable && !may_keep(row.state, checked_list)) continue;
    if (newest == 0 || newer_copy(t, day, newest, by_dates)) newest = day;
  }
  return newest;
}

bool all_dated(const copy_table& t) {
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (in_order(t[day].state) && t[day].stamp == 0) return false;
  }
  return true;
}

// Where the year of two copies cannot be told, nothing is deleted: the list
// is refused, naming the two groups the pair stands in, so that one look
// tells which copies to delete by hand.
void refuse_unclear_order(const copy_table& t, const unclear_pair& pair, verdict* v) {
  day_group early = group_of(t, pair.older_day);
  day_group late = group_of(t, pair.newer_day);
  // Copies that chain from one to the other in short steps form no two
  // groups: the pair alone is named.
  if (early.last >= late.first) {
    early = day_group{pair.older_day, pair.older_day};
    late = day_group{pair.newer_day, pair.newer_day};
  }
  v->refusal = error_numbers::copies_too_far_apart;
  v->groups[0] = early;
  v->groups[1] = late;
  v->fewest_days = static_cast<uint16_t>(late.first - early.last);
  v->most_days = static_cast<uint16_t>(late.last - early.first);
}

// The order. Where every copy is dated, the headers order them: a name
// carries no year, and a header's date is checked against its weekday and
// lies within 100 days of its name. Else the names order them, refusing
// copies too far apart; and where the dated copies' own order names another
// newest copy than the names do, nobody can tell which is right: the list
// is refused. False where it was.
bool choose_order(const copy_table& t, verdict* v) {
  v->by_dates = all_dated(t);
  if (v->by_dates) return true;
  const unclear_pair pair = too_far_apart(t);
  if (pair.older_day != 0) {
    refuse_unclear_order(t, pair, v);
    return false;
  }
  const uint16_t by_headers = newest_in_order(t, true, among::dated);
  const uint16_t by_names = newest_in_order(t, false, among::dated);
  if (by_headers == by_names) return true;
  v->refusal = error_numbers::orders_disagree;
  v->groups[0] = day_group{by_headers, by_headers};
  v->groups[1] = day_group{by_names, by_names};
  return false;
}

// Going down from the newest, the first copy that is whole is kept, or one
// that has no CRC to check where no copy has one (a network that writes
// none, a folder without headers); a damaged one is passed over. A copy
// whose header alone was read is read to its end first.
void keep_newest_whole(const copy_table& t, verdict* v) {
  const uint16_t best = newest_in_order(t, v->by_dates, among::keepable);
  if (t[best].state == copy_state::headed) {
    v->to_read = best;
  } else {
    v->kept = best;
  }
}

}  // namespace

bool newer(uint16_t day, uint16_t than) {
  const uint16_t distance = day > than ? day - than : than - day;
  return distance < wrap_distance ? day > than : day < than;
}

// By the headers' dates, which the stamps compare as they stand (the year
// above the day number), ties broken by the names' dates (a list carried
// forward under three names: the newest name wins); else by the days.
bool newer_copy(const copy_table& t, uint16_t day, uint16_t than, bool by_dates) {
  if (!by_dates) return newer(day, than);
  const uint16_t a = t[day].stamp, b = t[than].stamp;
  if (a != b) return a > b;
  const uint16_t header_day = a & stamp_day_mask;
  return name_offset(day, header_day) > name_offset(than, header_day);
}

void note_date(copy_table* table, uint16_t day, const header_date& date) {
  if (date.year == 0 || !name_near_date(date, day)) return;
  if (table->base_year == 0) table->base_year = date.year;
  const int offset = date.year - table->base_year + stamp_year_bias;
  if (offset < 0 || offset >= stamp_year_span) return;
  (*table)[day].stamp = static_cast<uint16_t>(offset << stamp_day_bits | date.day);
}

void judge_into(const copy_table& t, verdict* v) {
  *v = verdict{};
  if (choose_order(t, v)) keep_newest_whole(t, v);
}

// Called for every day in several places: once in code, not each time.
[[gnu::noinline]] copy_fate fate_of(const copy_table& t, uint16_t day, const verdict& v) {
  const copy_state state = t[day].state;
  if (state == copy_state::unlisted || state == copy_state::gone) return copy_fate::none;
  if (state == copy_state::diff) return copy_fate::none;
  // An empty file may be a download under way: it goes only as an older
  // copy does, and is otherwise left without a word.
  const copy_fate left = state == copy_state::empty ? copy_fate::none : copy_fate::passed_over;
  // Where the list is refused, nothing is deleted and nothing more is
  // said but of the files that are no nodelist.
  if (v.refusal != 0)
    return state == copy_state::no_list ? copy_fate::passed_over : copy_fate::none;
  // Where no copy is whole, nothing is deleted.
  if (v.kept == 0) return left;
  if (day == v.kept) return copy_fate::kept;
  if (in_order(state)) {
    return newer_copy(t, v.kept, day, v.by_dates) ? copy_fate::deleted : copy_fate::passed_over;
  }
  // What is no list has no date: its name places it, where it can.
  const uint16_t distance = day > v.kept ? day - v.kept : v.kept - day;
  if (distance >= wrap_distance && distance <= widest_unclear_distance) {
    return state == copy_state::empty ? copy_fate::none : copy_fate::unclear;
  }
  return newer(v.kept, day) ? copy_fate::deleted : left;
}

copy_fate diff_fate(const copy_table& t, uint16_t day, const kept_list& list) {
  const copy_row& row = t[day];
  if (row.state == copy_state::unlisted || row.state == copy_state::gone) return copy_fate::none;
  // Where no whole list was kept, no diff goes.
  if (list.day == 0) return copy_fate::none;
  const uint16_t distance = day > list.day ? day - list.day : list.day - day;
  const bool dated = row.stamp != 0 && list.stamp != 0;
  const copy_fate left = row.state == copy_state::empty ? copy_fate::none : copy_fate::passed_over;
  if (!dated && distance >= wrap_distance && distance <= widest_unclear_distance) {
    return row.state == copy_state::empty ? copy_fate::none : copy_fate::unclear;
  }
  const bool newer_diff = dated ? row.stamp > list.stamp : newer(day, list.day);
  if (!newer_diff) return copy_fate::deleted;
  return row.state == copy_state::whole ? copy_fate::kept : left;
}

copy_fate fate_in(const copy_table& t, uint16_t day, const verdict& v, const kept_list* diffs_of) {
  return diffs_of != nullptr ? diff_fate(t, day, *diffs_of) : fate_of(t, day, v);
}

uint16_t next_to_delete(const copy_table& t, const verdict& v, const kept_list* diffs_of,
                        uint16_t* behind) {
  if (diffs_of != nullptr || !v.by_dates) {
    // A day older than the one kept by its name lies behind it by the
    // distance counted back round the year, within a year of 366 days.
    const uint16_t kept = diffs_of != nullptr ? diffs_of->day : v.kept;
    // The walk ends on the day kept itself, which a diff of the same day has.
    while (*behind > 0) {
      const uint16_t back = --*behind;
      const uint16_t day =
          static_cast<uint16_t>(back < kept ? kept - back : kept + last_day - back);
      if (day >= first_day && day <= last_day &&
          fate_in(t, day, v, diffs_of) == copy_fate::deleted) {
        return day;
      }
    }
    return 0;
  }
  uint16_t oldest = 0;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (fate_in(t, day, v, diffs_of) != copy_fate::deleted) continue;
    if (oldest == 0 || newer_copy(t, oldest, day, v.by_dates)) oldest = day;
  }
  return oldest;
}

// Every day lies within 100 of the lowest, or more than 265 above it (then
// it is near the year's end and the lowest near its start); and of those two
// groups the highest of the first and the lowest of the second lie more than
// 265 apart. Where both hold, every two days lie below 100 or above 265
// apart; where one fails, the two days it names do not.
unclear_pair too_far_apart(const copy_table& t) {
  uint16_t lowest = 0, highest_early = 0, lowest_late = 0;
  for (uint16_t day = first_day; day <= last_day; ++day) {
    if (!in_order(t[day].state)) continue;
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

day_group group_of(const copy_table& t, uint16_t day) {
  day_group g{day, day};
  for (uint16_t d = day; d > first_day && g.first - (d - 1) < wrap_distance;) {
    if (in_order(t[--d].state)) g.first = d;
  }
  for (uint16_t d = day; d < last_day && (d + 1) - g.last < wrap_distance;) {
    if (in_order(t[++d].state)) g.last = d;
  }
  return g;
}
