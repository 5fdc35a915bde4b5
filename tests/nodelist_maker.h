// Nodelists of the tests' own making, with correct CRCs: an invented
// network of invented systems and sysops, every phone number
// -Unpublished-. The simulated-PC tests take the bytes; make_nodelist
// writes them to a file for the host and DOSBox tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/bitwise_crc16.h"

struct nodelist_recipe {
  std::string network = "TestNet";
  int year = 2024;
  int day = 355;  // the day number, 1 to 366
  int systems = 12;
  // Each line ended by LF alone, as a Unix machine converts a list; the
  // header still gives the CRC of the list with CR LF, as it was made.
  bool lf_only = false;
  // A 1Ah after the last line, as DOS text ends.
  bool end_mark = true;
  // Damage done after the CRC is written: only the first cut_to bytes of the
  // file are kept, and the body's byte at change_at (counted from the first
  // byte after the header's LF) is replaced by another.
  size_t cut_to = std::string::npos;
  size_t change_at = std::string::npos;
};

// The whole file.
std::string make_nodelist(const nodelist_recipe& recipe);

// The weekday and the date a day number gives in a year, from the C
// library's calendar, as the header states them: "Friday, December 20, 2024".
std::string stated_date(int year, int day);

// A whole list of that day of a year.
inline std::string made_nodelist(int day, int year = 2024) {
  nodelist_recipe recipe;
  recipe.day = day;
  recipe.year = year;
  return make_nodelist(recipe);
}

// The same list of 2024 cut short, to the first half of its bytes.
inline std::string cut_short_nodelist(int day) {
  nodelist_recipe recipe;
  recipe.day = day;
  recipe.cut_to = make_nodelist(recipe).size() / 2;
  return make_nodelist(recipe);
}
