// The newest-copy rule: for each file line of the listing, decides which of
// two copies is the newer, the one on the line or the newest kept so far, and
// deletes the other at once.
#pragma once

#include <stdint.h>

#include "prune/ext_value.h"
#include "run/text.h"

constexpr char copy_prefix[] = "nodelist.";
constexpr char ext_limit[] = "367";
constexpr char start_ext[] = "000";
constexpr uint16_t wrap_distance = 100;

constexpr uint16_t ext_length = 3;
constexpr uint16_t ext_column = 10;  // counted from 1

// Byte order: unsigned bytes, a proper prefix first. Below 0, equal 0, above 1.
int compare_ext(text a, text b);

// The bytes of columns 10 to 12 of a line: 0 to 3 of them, unchanged.
text line_ext(text line);

// True for the extension of a dated copy: exactly three digits, 001 to 366.
// Every other field is passed over, so that no file but an older dated copy
// is ever deleted: "2nd", "1e2" or "&h7" read as numbers, and "10" sorts
// above "098" though day 98 is the newer.
bool day_field(text field);

// Which copy a row deletes, and whether the line's extension becomes the newest.
enum class loser : uint8_t { none, newest, line };
struct rule_row {
  loser deleted;
  bool takes_line;
};
constexpr rule_row rule_rows[6] = {
    {loser::newest, true},  // 1: same year, the line is newer
    {loser::none, true},    // 2: same year, the line is newer, nothing taken yet
    {loser::line, false},   // 3: same year, the line is not newer
    {loser::newest, true},  // 4: across the turn of the year, the line is newer
    {loser::line, false},   // 5: across the turn of the year, the line is older
    {loser::none, true},    // 6: across the turn of the year, nothing taken yet
};

// The row (1 to 6) for a line's extension against the newest one.
int pick_row(text line, text newest);

// The extension of the copy judged newest so far, "000" while none is taken.
text newest_ext();
