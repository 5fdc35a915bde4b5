// The header of a nodelist copy, its first line, such as
//   ;A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355 : 21644
// It gives the CRC that the rest of the copy must have and, where its
// weekday, month, day of the month and year agree with its day number, the
// date the list was made. Dates are day counts, so that a caller can order
// copies and take the distance between two by subtraction.
#pragma once

#include <stdint.h>

#include "base/text.h"

// The longest first line that can be a header. A longer one is none: its
// CRC could stand in the bytes past this, which a reader of a first block
// cannot see.
constexpr uint16_t longest_header = 255;

// The day count of a day of a year (1 to 366): 1 is 1 January of the year 0
// (of the Gregorian calendar carried back), one more for each day after it.
uint32_t day_count(uint16_t year, uint16_t day);
bool leap_year(uint16_t year);

// A first line read as a header. It is one where it holds at most
// longest_header bytes, begins with ";A" and either has a colon after the
// ";A", the CRC's field following the last one, or ends in its day number
// ("-- Day number 355"). Blanks and tabs around the field are passed over.
// Four kinds of first line, then:
//   found false                     no header: no list of this program's kind;
//   found, checked                  a header with a CRC: the field is 1 to 5
//                                   digits of a value up to 65535, crc;
//   found, damaged                  the field is digits that are no CRC: more
//                                   than five, a value above 65535, or digits
//                                   mixed with other bytes ("2l644");
//   found, neither checked nor      a header without a CRC (nothing after the
//   damaged                         day number, an empty field, a field without
//                                   a digit such as "xxxxx", or words): a list
//                                   that cannot be checked.
struct copy_header {
  bool found;
  bool checked;
  bool damaged;
  uint16_t crc;  // 0 where the header gives none
};

// The header of a first line, without its line end.
copy_header read_header(text line);

// The date of a header: its year (1 to 9999), its day number and the day
// count of the two; all 0 where it has none.
struct header_date {
  uint16_t year;
  uint16_t day;
  uint32_t date;
};

// The date of a first line where it is a header (of any of the three
// kinds) and its weekday, month, day of the month (with or without a
// leading zero) and year agree with its day number. It is kept apart
// from read_header, so that a program that checks only the CRC carries
// none of the calendar.
header_date read_date(text line);

// read_date without the day count (date is 0): the year and day number are
// all the rule needs, and the DOS program then carries no 32-bit arithmetic.
header_date read_header_day(text line);

// The day count of the day a copy's name gives (1 to 366) in the year, of
// the header's and the two beside it, that puts it nearest the header's
// date; 0 where the header is not dated or the name lies 100 days or more
// from its date.
uint32_t name_date(const header_date& header, uint16_t name_day);

// Whether name_date gives a date, without the day counts (header.date is
// not looked at, so that a header from read_header_day will do): the one test the
// rule needs of a copy's name, in 16-bit arithmetic, which costs the DOS
// program far less code.
bool name_near_date(const header_date& header, uint16_t name_day);
