/*
 * Checks how a nodelist's first line is read, and the calendar and name arithmetic that rest on
 * it. Lines written out in tables go through one helper that reads them both as a header and for
 * their date, so that each row states both results. The date tests build on this: a second helper
 * makes dated headers from text, and name days are then placed around them. The last test runs the
 * 16-bit test of a name against the day counts over whole years. The tests share only constants
 * and helpers, so they can run in any order.
 */
#include "prune/copy_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A first line read both ways: as a header and for its date.
struct read_back {
  copy_header header;
  // All 0 for a line that is no header, but also for a header whose date does not agree with
  // itself.
  header_date date;
};
// The text is given the string's own length, so a NUL byte inside a line counts as one of its
// bytes. That length has 16 bits: a line must stay below 65536 bytes or the cast would shorten it.
// The longest here has 311.
read_back read(const std::string& line) {
  const text t{line.data(), static_cast<uint16_t>(line.size())};
  return {read_header(t), read_date(t)};
}

// Ends in the colon and one blank, so that a row only appends the CRC's field; one row cuts the
// last byte off to lose the blank. The date agrees with itself: in a leap year 30 November is day
// 335, and 335 + 20 = 355.
const std::string fidonet =
    ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355 : ";

// What a first line is read as: no header, a header with a CRC, one without
// a CRC (a list that cannot be checked), one whose CRC's field is no CRC.
enum class kind { none, with_crc, without_crc, bad_crc };

// Folds the three flags into one value. The order matters: without a header the other flags say
// nothing, and damaged is asked before checked, so a header that wrongly set both would fail a row
// that expects a CRC.
kind kind_of(const copy_header& h) {
  if (!h.found) return kind::none;
  if (h.damaged) return kind::bad_crc;
  return h.checked ? kind::with_crc : kind::without_crc;
}

// One row per form of first line: what it is read as, its CRC, and the
// year and day number of its date (0 where it has none).
struct header_row {
  const char* name;
  std::string line;
  kind read_as;
  // 0 in each row that is not read as with_crc. The row "zero" expects 0 too, and only read_as
  // tells its real CRC of 0 from none.
  uint16_t crc;
  uint16_t year, day;
};

// The CRC and the date are judged apart: a row may have a good CRC and no date (a wrong weekday),
// or a damaged CRC and a full date. The rows above 65535 guard against a value wrapping in 16
// bits: 99999 would become 34463 and pass for a CRC.
TEST(ReadHeader, TableOfFirstLines) {
  // Filler for the rows at the length limit. ";A " has 3 bytes, the pad 200 and " : 12345" 8, so
  // 44 more dashes make 255, the longest header, and 45 make 256, which is none.
  const std::string pad(200, '-');
  const kind none = kind::none, with_crc = kind::with_crc, without_crc = kind::without_crc,
             bad_crc = kind::bad_crc;
  // Has neither a colon nor a day number, so it is a header only once a row adds the CRC's field.
  const std::string undated = ";A Nodelist of the test network";
  const header_row rows[] = {
      {"leading zeros", fidonet + "00717", with_crc, 717, 2024, 355},
      {"five digits", fidonet + "21644", with_crc, 21644, 2024, 355},
      {"one digit", fidonet + "7", with_crc, 7, 2024, 355},
      {"three digits", fidonet + "717", with_crc, 717, 2024, 355},
      {"zero", fidonet + "00000", with_crc, 0, 2024, 355},
      {"largest CRC", fidonet + "65535", with_crc, 65535, 2024, 355},
      {"no blank before the CRC", fidonet.substr(0, fidonet.size() - 1) + "21644", with_crc, 21644,
       2024, 355},
      {"blanks before the CRC", fidonet + "   21644", with_crc, 21644, 2024, 355},
      {"blank after the CRC", fidonet + "21644 ", with_crc, 21644, 2024, 355},
      {"blanks and tabs after the CRC", fidonet + "21644 \t ", with_crc, 21644, 2024, 355},
      {"tabs around the colon",
       ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355\t:\t21644", with_crc,
       21644, 2024, 355},
      {"no blank around the colon",
       ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355:21644", with_crc, 21644,
       2024, 355},
      {"another network",
       ";A SynthNet Nodelist for Friday, December 20, 2024 -- Day number 355 : 12345", with_crc,
       12345, 2024, 355},
      {"a network named with four digits",
       ";A Net1999 2023 Nodelist for Friday, December 20, 2024 -- Day number 355 : 12345", with_crc,
       12345, 2024, 355},
      {"day number with leading zeros",
       ";A FidoNet Nodelist for Friday, January 3, 2025 -- Day number 003 : 04711", with_crc, 4711,
       2025, 3},
      {"day number without leading zeros",
       ";A FidoNet Nodelist for Friday, January 3, 2025 -- Day number 3 : 04711", with_crc, 4711,
       2025, 3},
      {"day of the month with a leading zero",
       ";A FidoNet Nodelist for Monday, June 09, 2025 -- Day number 160 : 04711", with_crc, 4711,
       2025, 160},
      {"leading zero on a day of two digits",
       ";A FidoNet Nodelist for Friday, December 020, 2024 -- Day number 355 : 21644", with_crc,
       21644, 0, 0},
      {"leading zero on the wrong day",
       ";A FidoNet Nodelist for Monday, June 08, 2025 -- Day number 160 : 04711", with_crc, 4711, 0,
       0},
      {"day 366 in a leap year",
       ";A FidoNet Nodelist for Tuesday, December 31, 2024 -- Day number 366 : 00001", with_crc, 1,
       2024, 366},
      {"day 366 in a common year",
       ";A FidoNet Nodelist for Wednesday, December 31, 2025 -- Day number 366 : 00001", with_crc,
       1, 0, 0},
      {"29 February", ";A FidoNet Nodelist for Thursday, February 29, 2024 -- Day number 060 : 1",
       with_crc, 1, 2024, 60},
      {"1 March of a common year",
       ";A FidoNet Nodelist for Saturday, March 1, 2025 -- Day number 060 : 1", with_crc, 1, 2025,
       60},
      {"1900 was no leap year",
       ";A FidoNet Nodelist for Thursday, March 1, 1900 -- Day number 060 : 1", with_crc, 1, 1900,
       60},
      {"2000 was a leap year",
       ";A FidoNet Nodelist for Tuesday, February 29, 2000 -- Day number 060 : 1", with_crc, 1,
       2000, 60},
      // A slip in the year's digits names another weekday.
      {"year slip, weekday disagrees",
       ";A FidoNet Nodelist for Friday, December 20, 2025 -- Day number 355 : 21644", with_crc,
       21644, 0, 0},
      {"day number slip",
       ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 354 : 21644", with_crc,
       21644, 0, 0},
      {"another month",
       ";A FidoNet Nodelist for Friday, November 20, 2024 -- Day number 355 : 21644", with_crc,
       21644, 0, 0},
      {"another day of the month",
       ";A FidoNet Nodelist for Friday, December 21, 2024 -- Day number 355 : 21644", with_crc,
       21644, 0, 0},
      {"no weekday", ";A FidoNet Nodelist for December 20, 2024 -- Day number 355 : 21644",
       with_crc, 21644, 0, 0},
      {"a five-digit year",
       ";A FidoNet Nodelist for Friday, December 20, 20245 -- Day number 355 : 21644", with_crc,
       21644, 0, 0},
      {"day number of four digits",
       ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 0355 : 21644", with_crc,
       21644, 0, 0},
      {"no day number", ";A FidoNet Nodelist for Friday, December 20, 2024 : 21644", with_crc,
       21644, 0, 0},
      {"header without a date", undated + " : 01234", with_crc, 1234, 0, 0},
      {"shortest header", ";A:5", with_crc, 5, 0, 0},
      {"a NUL byte before the colon", std::string(";A\0: 12", 7), with_crc, 12, 0, 0},
      // Headers without a CRC: lists that cannot be checked, dated all the same.
      {"nothing after the day number",
       ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355", without_crc, 0, 2024,
       355},
      {"blanks after the day number",
       ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355 \t", without_crc, 0,
       2024, 355},
      {"colon without CRC", fidonet, without_crc, 0, 2024, 355},
      {"letters where the CRC stands", fidonet + "xxxxx", without_crc, 0, 2024, 355},
      {"words after the colon", fidonet + "no CRC 1", without_crc, 0, 2024, 355},
      {"a colon in the network's name",
       ";A Net: Nodelist for Friday, December 20, 2024 -- Day number 355", without_crc, 0, 2024,
       355},
      {"pointlist form, no date read",
       ";A Fidonet R24 pointlist for Friday 05-Jan-2024 -- Day number 005", without_crc, 0, 0, 0},
      // Where the CRC stands, digits that are no CRC: the copy is damaged.
      {"CRC not a number", fidonet + "2A644", bad_crc, 0, 2024, 355},
      {"a small L for a one", fidonet + "2l644", bad_crc, 0, 2024, 355},
      {"CRC in hexadecimal", fidonet + "0x54AC", bad_crc, 0, 2024, 355},
      {"CRC above 65535", fidonet + "65536", bad_crc, 0, 2024, 355},
      {"CRC of 99999", fidonet + "99999", bad_crc, 0, 2024, 355},
      {"CRC of six digits", fidonet + "021644", bad_crc, 0, 2024, 355},
      {"a CR after the CRC", fidonet + "21644\r", bad_crc, 0, 2024, 355},
      // No header.
      {"no colon, no day number", ";A 5", none, 0, 0, 0},
      {"no colon, words after the day number",
       ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355 of 366", none, 0, 0, 0},
      {"a comment line", ";S The test network : 12345", none, 0, 0, 0},
      {"small a", ";a FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355 : 21644",
       none, 0, 0, 0},
      {"HTML page", "<!DOCTYPE html><html><head><title>404 Not Found</title>", none, 0, 0, 0},
      {"HTML page ending in digits", "<html>Nodelist : 12345", none, 0, 0, 0},
      {"zip file", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00:1", 12), none, 0, 0, 0},
      {"cut in the day number", ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day num",
       none, 0, 0, 0},
      {"cut in the date", ";A FidoNet Nodelist for Friday, Dec", none, 0, 0, 0},
      {"empty", "", none, 0, 0, 0},
      {"only ;A", ";A", none, 0, 0, 0},
      {"only ;A and blanks", ";A   ", none, 0, 0, 0},
      // A header holds at most 255 bytes: a longer line is none, wherever
      // its CRC stands.
      {"255 bytes", ";A " + pad + std::string(255 - 3 - 200 - 8, '-') + " : 12345", with_crc, 12345,
       0, 0},
      {"256 bytes", ";A " + pad + std::string(255 - 3 - 200 - 7, '-') + " : 12345", none, 0, 0, 0},
      {"255 bytes and blanks after them",
       ";A " + pad + std::string(255 - 3 - 200 - 8, '-') + " : 12345" + std::string(10, ' '), none,
       0, 0, 0},
      {"CRC before byte 255, more after it", ";A " + pad + " : 12345" + std::string(100, 'x'), none,
       0, 0, 0},
  };
  for (const header_row& row : rows) {
    // The checks below do not print the row, so this names it in a failure.
    SCOPED_TRACE(row.name);
    const read_back line = read(row.line);
    EXPECT_EQ(kind_of(line.header), row.read_as);
    EXPECT_EQ(line.header.crc, row.crc);
    EXPECT_EQ(line.date.year, row.year);
    EXPECT_EQ(line.date.day, row.day);
    // The expected count comes from day_count itself: this shows that the date belongs to the year
    // and day read, while the count is tested on its own in DayCount.
    EXPECT_EQ(line.date.date, row.year == 0 ? 0 : day_count(row.year, row.day));
  }
}

// The first of each month of 2025, with its weekday from a calendar: every
// month's name and every weekday's is read.
TEST(ReadHeader, EveryMonthAndWeekday) {
  struct row {
    const char* date;
    uint16_t day;
  };
  // The last two rows are not firsts of a month: they add days of two digits, the second being the
  // last day of a common year. Day numbers are sums of month lengths: 1 March is 31 + 28 + 1 = 60.
  const row rows[] = {
      {"Wednesday, January 1", 1},    {"Saturday, February 1", 32},    {"Saturday, March 1", 60},
      {"Tuesday, April 1", 91},       {"Thursday, May 1", 121},        {"Sunday, June 1", 152},
      {"Tuesday, July 1", 182},       {"Friday, August 1", 213},       {"Monday, September 1", 244},
      {"Wednesday, October 1", 274},  {"Saturday, November 1", 305},   {"Monday, December 1", 335},
      {"Thursday, December 25", 359}, {"Wednesday, December 31", 365},
  };
  for (const row& r : rows) {
    const std::string line = std::string(";A FidoNet Nodelist for ") + r.date +
                             ", 2025 -- Day number " + std::to_string(r.day) + " : 00717";
    SCOPED_TRACE(line);
    EXPECT_EQ(read(line).date.date, day_count(2025, r.day));
    // The same line a day later names the wrong weekday and day of the month.
    const std::string next = std::string(";A FidoNet Nodelist for ") + r.date +
                             ", 2025 -- Day number " + std::to_string(r.day + 1) + " : 00717";
    // In the last row the day after is 366, which 2025 does not have; in the others the day exists
    // but is not the one named.
    EXPECT_EQ(read(next).date.date, 0u);
    // A date that disagrees costs the line only its date: it is still a header and its CRC still
    // counts.
    EXPECT_TRUE(read(next).header.found);
  }
}

TEST(DayCount, CountsEveryDayOnce) {
  EXPECT_EQ(day_count(0, 1), 1u);
  // The last day of a year and the first of the next must be neighbours, after a leap year (366)
  // as after a common one (365).
  EXPECT_EQ(day_count(2024, 366) + 1, day_count(2025, 1));
  EXPECT_EQ(day_count(2025, 365) + 1, day_count(2026, 1));
  // 400 * 365 = 146000, and 97 leap days: 100 years divisible by 4, less 1700, 1800 and 1900.
  EXPECT_EQ(day_count(2001, 1) - day_count(1601, 1), 146097u);  // 400 years
  // 55 * 365 = 20075, and 14 leap days from 1972 to 2024.
  EXPECT_EQ(day_count(2025, 1) - day_count(1970, 1), 20089u);   // the Unix day of 1 January 2025
  EXPECT_TRUE(leap_year(2024));
  EXPECT_TRUE(leap_year(2000));
  EXPECT_FALSE(leap_year(1900));
  EXPECT_FALSE(leap_year(2100));
  EXPECT_FALSE(leap_year(2025));
}

// Makes a header's date by reading a whole line, so the weekday, date and day number passed in
// must agree.
header_date dated(const std::string& date, uint16_t day) {
  const header_date header =
      read(";A FidoNet Nodelist for " + date + " -- Day number " + std::to_string(day) + " : 00717")
          .date;
  // An ASSERT needs a function that returns void, so this is an EXPECT: after a failure the caller
  // goes on with an all-zero date.
  EXPECT_NE(header.date, 0u) << date;
  return header;
}

// The name's day in the year that puts it nearest the header's date; none
// at 100 days or more from it.
TEST(NameDate, NearestYearAcrossNewYear) {
  // Late in the year a name can belong to the next year, early in it to the year before; the two
  // early headers have a leap and a common year behind them.
  const header_date late_2025 = dated("Friday, December 26, 2025", 360);
  const header_date early_2025 = dated("Sunday, January 5, 2025", 5);
  const header_date early_2026 = dated("Monday, January 5, 2026", 5);
  struct row {
    const char* name;
    // Refers to the headers above, which must outlive the table.
    const header_date& header;
    uint16_t name_day;
    uint16_t year, day;  // 0 for none
  };
  // From day 360 of 2025 to day 94 of 2026 is 5 + 94 = 99 days, so day 95 is out. Back from 5
  // January, day 272 of 2024 lies 366 - 272 + 5 = 99 days away, but in the common year 2025 it is
  // day 271. Day 366 must not be counted in a year without one: from day 360 of 2025 it would seem
  // 6 days off.
  const row rows[] = {
      {"its own day", late_2025, 360, 2025, 360},
      {"earlier that year", late_2025, 300, 2025, 300},
      {"99 days before", late_2025, 261, 2025, 261},
      {"100 days before", late_2025, 260, 0, 0},
      {"day 2 after New Year", late_2025, 2, 2026, 2},
      {"day 94 after New Year, 99 days on", late_2025, 94, 2026, 94},
      {"day 95 after New Year, 100 days on", late_2025, 95, 0, 0},
      {"day 366 in a common year", late_2025, 366, 0, 0},
      {"day 366 of the leap year before", early_2025, 366, 2024, 366},
      {"day 365 of the leap year before", early_2025, 365, 2024, 365},
      {"99 days back into a leap year", early_2025, 272, 2024, 272},
      {"100 days back into a leap year", early_2025, 271, 0, 0},
      {"day 366 of the common year before", early_2026, 366, 0, 0},
      {"99 days back into a common year", early_2026, 271, 2025, 271},
      {"100 days back into a common year", early_2026, 270, 0, 0},
      {"no day", late_2025, 0, 0, 0},
      {"beyond the year", late_2025, 367, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const uint32_t date = name_date(r.header, r.name_day);
    EXPECT_EQ(date, r.year == 0 ? 0 : day_count(r.year, r.day));
    if (date != 0) {
      // The smaller is taken from the larger, as an unsigned difference below zero would wrap to a
      // huge number.
      EXPECT_LT(date > r.header.date ? date - r.header.date : r.header.date - date, 100u);
    }
  }
}

TEST(NameDate, NoneWithoutTheHeadersDate) {
  const read_back undated = read(";A Nodelist without a date : 00717");
  // Makes sure that the line is a header, so that the missing date is the reason for the 0 below.
  ASSERT_TRUE(undated.header.found);
  // Day 1 of the year 0 has the count 1, only one day from a date of 0: distance alone would
  // accept it, so the missing date must be noticed first.
  EXPECT_EQ(name_date(undated.date, 1), 0u);
  EXPECT_EQ(name_date(header_date{}, 355), 0u);
}

// The rule's cheaper test agrees with name_date for every header day and
// name day of years around the turn of two centuries, leap and common.
TEST(NameDate, NearDateAgreesWithNameDate) {
  for (const uint16_t year : {1899, 1900, 1901, 1999, 2000, 2023, 2024, 2025}) {
    // Stops at the year's real length, as a header read from text never carries day 366 in a
    // common year.
    for (uint16_t day = 1; day <= (leap_year(year) ? 366 : 365); ++day) {
      // Filled in directly, with a date that fits the year and day: name_date needs the count, the
      // other function only the first two fields.
      const header_date header{year, day, day_count(year, day)};
      // Runs to 366 in common years too, so that a day the year lacks is compared as well.
      for (uint16_t name = 1; name <= 366; ++name) {
        // Stops at the first disagreement; with over a million pairs, an EXPECT could flood the
        // output.
        ASSERT_EQ(name_near_date(header, name), name_date(header, name) != 0)
            << year << " day " << day << " name " << name;
      }
    }
  }
  // The loops make only dated headers, so the undated one is tested here.
  EXPECT_FALSE(name_near_date(header_date{}, 355));
}

}  // namespace
