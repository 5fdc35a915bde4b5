#include "prune/copy_header.h"

#include "base/ascii.h"

namespace {

constexpr char day_marker[] = "Day number ";
constexpr uint16_t day_marker_length = sizeof day_marker - 1;
// How far a name may lie from its header's date: as far as two copies may
// lie apart before the rule takes their distance for a turn of the year.
constexpr uint16_t nearest_name_distance = 100;

// Each list of names is one string, the names ended by a zero byte each, so
// that they cost their letters and no table of pointers. Every weekday's
// name ends in "day", which is written once.
constexpr char weekday_names[] = "Sun\0Mon\0Tues\0Wednes\0Thurs\0Fri\0Satur";
constexpr char month_names[] =
    "January\0February\0March\0April\0May\0June\0July\0August\0September\0October\0November\0"
    "December";
constexpr uint8_t month_lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint8_t weekdays = 7;
// 1 January of the year 1 was a Monday (1, counted from Sunday as 0), and
// its day count is 367: (367 + 5) % 7 is 1.
constexpr uint8_t weekday_shift = 5;
// "Wednesday, September 30, 2024" is the longest date a header states, and
// one byte more holds a leading zero tried on a day of the month below 10.
constexpr uint16_t longest_date = 30;
constexpr uint32_t max_crc = 0xFFFF;

bool is_digit(char byte) {
  return byte >= '0' && byte <= '9';
}

uint16_t days_in_year(uint16_t year) {
  return leap_year(year) ? 366 : 365;
}

// The leap years before this one, from the year 0 (a leap year) on. Every
// sum here stays below 65536, so that the DOS program works it out in
// 16-bit arithmetic, which costs it far less code than 32-bit.
uint16_t leap_days_before(uint16_t year) {
  return static_cast<uint16_t>(static_cast<uint16_t>(year + 3u) / 4u -
                               static_cast<uint16_t>(year + 99u) / 100u +
                               static_cast<uint16_t>(year + 399u) / 400u);
}

// The helpers below are each used in two or three places; the compiler would
// copy them into each (they are small), which costs the DOS program a
// hundred bytes, so they are called instead.

// The value of the digits from from up to end, at most five of them.
[[gnu::noinline]] uint32_t number(const char* from, const char* end) {
  uint32_t value = 0;
  while (from < end) value = value * 10 + static_cast<unsigned>(*from++ - '0');
  return value;
}

// The first place from which the length bytes of pattern stand before end;
// nullptr where they stand nowhere there.
[[gnu::noinline]] const char* find(const char* from, const char* end, const char* pattern,
                                   uint16_t length) {
  for (; end - from >= length; ++from) {
    uint16_t i = 0;
    while (i < length && from[i] == pattern[i]) ++i;
    if (i == length) return from;
  }
  return nullptr;
}

// Copies the name of that index from a list of names.
[[gnu::noinline]] char* put_name(char* out, const char* names, uint16_t index) {
  for (; index != 0; ++names) {
    if (*names == '\0') --index;
  }
  while (*names != '\0') *out++ = *names++;
  return out;
}

// The year and day number of a header, where its line states them as real
// lists do, in the form "Friday, December 20, 2024" before the day number
// (the day of the month with or without a leading zero); a year
// or a day number with a slip in it then names another weekday or another
// day of the month. The day count is left 0: the rule needs none.
header_date date_before(const char* first, const char* end) {
  const char* const marker = find(first, end, day_marker, day_marker_length);
  if (marker == nullptr) return {};
  const char* const day_from = marker + day_marker_length;
  const char* day_end = day_from;
  while (day_end < end && is_digit(*day_end)) ++day_end;
  if (day_end == day_from || day_end - day_from > 3) return {};
  const uint16_t day = static_cast<uint16_t>(number(day_from, day_end));

  // The year: the last run of exactly four digits before the marker.
  const char* year_from = marker;
  for (uint16_t run = 0;; --year_from) {
    if (year_from > first && is_digit(year_from[-1])) {
      ++run;
      continue;
    }
    if (run == 4) break;
    if (year_from == first) return {};
    run = 0;
  }
  const uint16_t year = static_cast<uint16_t>(number(year_from, year_from + 4));
  const uint16_t length = days_in_year(year);
  if (year == 0 || day == 0 || day > length) return {};

  // The day count is 365 a year, the leap days and the day number, and 365
  // days are a whole number of weeks and one day more.
  const uint16_t weekday = static_cast<uint16_t>(
      static_cast<uint16_t>(year + leap_days_before(year) + day + weekday_shift) % weekdays);
  uint16_t month = 0;
  uint16_t month_day = day;
  for (;; ++month) {
    const uint16_t month_length =
        static_cast<uint16_t>(month_lengths[month] + (month == 1 && length == 366));
    if (month_day <= month_length) break;
    month_day = static_cast<uint16_t>(month_day - month_length);
  }

  // The day of the month is tried with a leading zero first ("June 09"),
  // then, where the line does not state it so, without it.
  char date[longest_date];
  char* out = put_name(date, weekday_names, weekday);
  for (const char* rest = "day, "; *rest != '\0';) *out++ = *rest++;
  out = put_name(out, month_names, month);
  *out++ = ' ';
  char* const tens = out;
  *out++ = static_cast<char>('0' + month_day / 10);
  *out++ = static_cast<char>('0' + month_day % 10);
  *out++ = ',';
  *out++ = ' ';
  for (uint16_t i = 0; i < 4; ++i) *out++ = year_from[i];
  if (find(first, marker, date, static_cast<uint16_t>(out - date)) == nullptr) {
    if (*tens != '0') return {};
    for (char* at = tens; at + 1 < out; ++at) at[0] = at[1];
    --out;
    if (find(first, marker, date, static_cast<uint16_t>(out - date)) == nullptr) return {};
  }
  return header_date{year, day, 0};
}

bool is_blank(char byte) {
  return byte == ascii::blank || byte == ascii::tab;
}

// Whether the bytes up to end close with a day number: the marker, then
// only digits.
bool ends_in_day_number(const char* first, const char* end) {
  const char* const marker = find(first, end, day_marker, day_marker_length);
  if (marker == nullptr || marker + day_marker_length == end) return false;
  const char* at = marker + day_marker_length;
  while (at < end && is_digit(*at)) ++at;
  return at == end;
}

// Reads the CRC's field, from after the colon up to end, into a found
// header.
void read_crc_field(const char* from, const char* end, copy_header* header) {
  while (from < end && is_blank(*from)) ++from;
  bool digits = false;
  bool other_bytes = false;
  for (const char* at = from; at < end; ++at) {
    if (is_blank(*at)) return;  // words after the colon are text, not a CRC
    if (is_digit(*at)) {
      digits = true;
    } else {
      other_bytes = true;
    }
  }
  if (!digits) return;
  // More than five digits are no CRC, whatever their value.
  const uint32_t value = other_bytes || end - from > 5 ? max_crc + 1 : number(from, end);
  if (value > max_crc) {
    header->damaged = true;
    return;
  }
  header->checked = true;
  header->crc = static_cast<uint16_t>(value);
}

}  // namespace

bool leap_year(uint16_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

uint32_t day_count(uint16_t year, uint16_t day) {
  return 365ul * year + leap_days_before(year) + day;
}

copy_header read_header(text line) {
  copy_header header{};
  const char* const first = line.bytes;
  if (line.length < 2 || line.length > longest_header || first[0] != ';' || first[1] != 'A') {
    return header;
  }
  const char* end = first + line.length;
  while (is_blank(end[-1])) --end;  // the "A" ends the walk back
  // The field after the last colon; the colon stands after the ";A", never on it.
  const char* field = end;
  while (field - first > 2 && field[-1] != ':') --field;
  if (field - first == 2) {
    header.found = ends_in_day_number(first, end);
  } else {
    header.found = true;
    read_crc_field(field, end, &header);
  }
  return header;
}

header_date read_header_day(text line) {
  if (!read_header(line).found) return {};
  return date_before(line.bytes, line.bytes + line.length);
}

header_date read_date(text line) {
  header_date date = read_header_day(line);
  if (date.year != 0) date.date = day_count(date.year, date.day);
  return date;
}

bool name_near_date(const header_date& header, uint16_t name_day) {
  if (header.year == 0 || name_day == 0) return false;
  const uint16_t length = days_in_year(header.year);
  if (name_day + nearest_name_distance <= header.day) {
    // In the next year: the rest of the header's year, then the name's day,
    // which lies below 267 and so in any year.
    return length - header.day + name_day < nearest_name_distance;
  }
  if (header.day + nearest_name_distance <= name_day) {
    // In the year before: the rest of that year after the name's day, then
    // the header's day.
    const uint16_t before = days_in_year(static_cast<uint16_t>(header.year - 1u));
    return name_day <= before && before - name_day + header.day < nearest_name_distance;
  }
  return name_day <= length;
}

uint32_t name_date(const header_date& header, uint16_t name_day) {
  if (header.date == 0 || name_day == 0) return 0;
  // Only the header's own year, or the one beside it that lies nearer, can
  // put the name less than 100 days from the header's date.
  uint16_t year = header.year;
  if (name_day + nearest_name_distance <= header.day) ++year;
  if (header.day + nearest_name_distance <= name_day) --year;
  if (name_day > days_in_year(year)) return 0;
  const uint32_t count = day_count(year, name_day);
  const uint32_t distance = count > header.date ? count - header.date : header.date - count;
  return distance < nearest_name_distance ? count : 0;
}
