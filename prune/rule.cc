#include "prune/rule.h"

#include "platform/platform.h"
#include "prune/listing.h"
#include "run/locations.h"

namespace {

constexpr uint16_t prefix_length = sizeof copy_prefix - 1;

char newest_bytes[ext_length];
uint16_t newest_length = 0;

constexpr text limit_text = make_text(ext_limit);
constexpr text start_text = make_text(start_ext);

void set_newest(text ext) {
  for (uint16_t i = 0; i < ext.length; ++i) newest_bytes[i] = ext.bytes[i];
  newest_length = ext.length;
}

// A copy's name: the prefix and the extension's bytes as they are, no case
// change. Gives its length.
uint16_t copy_name(text ext, char* name) {
  for (uint16_t i = 0; i < prefix_length; ++i) name[i] = copy_prefix[i];
  for (uint16_t i = 0; i < ext.length; ++i) name[prefix_length + i] = ext.bytes[i];
  return static_cast<uint16_t>(prefix_length + ext.length);
}

void delete_copy(text ext) {
  char name[prefix_length + ext_length];
  platform::delete_file(name, copy_name(ext, name), locations::delete_losing_copy);
}

}  // namespace

int compare_ext(text a, text b) {
  const uint16_t n = a.length < b.length ? a.length : b.length;
  for (uint16_t i = 0; i < n; ++i) {
    if (a.at(i) != b.at(i)) return a.at(i) < b.at(i) ? -1 : 1;
  }
  if (a.length == b.length) return 0;
  return a.length < b.length ? -1 : 1;
}

text line_ext(text line) {
  const uint16_t first = ext_column - 1;
  if (line.length <= first) return text{line.bytes, 0};
  const uint16_t n = line.length - first < ext_length ? line.length - first : ext_length;
  return text{line.bytes + first, n};
}

bool day_field(text field) {
  if (field.length != ext_length) return false;
  for (uint16_t i = 0; i < ext_length; ++i) {
    if (field.at(i) < '0' || field.at(i) > '9') return false;
  }
  // Three digits sort in the order of their values.
  return compare_ext(field, start_text) > 0 && compare_ext(field, limit_text) < 0;
}

int pick_row(text line, text newest) {
  const bool turn_of_year = distance_at_least(ext_value(line), ext_value(newest), wrap_distance);
  const int order = compare_ext(line, newest);
  if (!turn_of_year) {
    if (order <= 0) return 3;
    return compare_ext(newest, start_text) > 0 ? 1 : 2;
  }
  if (order < 0) return 4;
  return compare_ext(newest, start_text) > 0 ? 5 : 6;
}

text newest_ext() {
  return text{newest_bytes, newest_length};
}

void begin_lines() {
  set_newest(start_text);
}

void end_lines() {
  char name[prefix_length + ext_length];
  const text newest = newest_ext();
  // While newest_ext is "000", no copy has been taken.
  const uint16_t length = compare_ext(newest, start_text) > 0 ? copy_name(newest, name) : 0;
  platform::copies_judged(name, length);
}

void consider_line(text line) {
  const text ext = line_ext(line);
  if (compare_ext(ext, limit_text) >= 0) return;
  // Header and summary lines of other interpreters' listings reach this far,
  // and so do files that only look like copies; read as extensions they
  // would delete the newest copy.
  if (!day_field(ext)) return;
  const rule_row row = rule_rows[pick_row(ext, newest_ext()) - 1];
  if (row.deleted == loser::newest) delete_copy(newest_ext());
  if (row.deleted == loser::line) delete_copy(ext);
  if (row.takes_line) set_newest(ext);
}
