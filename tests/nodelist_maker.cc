/*
 * Builds the bytes of a nodelist from a recipe. The body comes first, in CR LF, because the header
 * line must state its CRC. Only then are line ends converted, one body byte changed, the 1Ah added
 * and the whole cut short, so the CRC in the header stays that of the undamaged list.
 */
#include "tests/nodelist_maker.h"

#include <cstdio>
#include <ctime>

std::string stated_date(int year, int day) {
  // Noon of the first of January plus the days: timegm carries the day of
  // the month over into the right month.
  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mday = day;
  date.tm_hour = 12;
  // Day 60 of 2024 goes in as January 60 and comes out as February 29. Both calls work in UTC, so
  // the local time zone cannot shift the day.
  const std::time_t t = timegm(&date);
  std::tm out{};
  gmtime_r(&t, &out);
  char text[64];
  std::strftime(text, sizeof text, "%A, %B ", &out);
  return text + std::to_string(out.tm_mday) + ", " + std::to_string(year);
}

namespace {

std::string body_lines(const nodelist_recipe& recipe) {
  const std::string end = "\r\n";
  std::string body;
  body += ";S " + recipe.network + " nodelist made by the TARNSWEEP tests: its systems and" + end;
  body += ";S sysops are invented, and no number in it reaches anyone." + end;
  body += ";S" + end;
  body += "Zone,99," + recipe.network + "_Test_Zone,Nowhere,Test_Coordinator,-Unpublished-,300,CM" +
          end;
  body += "Host,900,Synthetic_Net,Nowhere,Test_Host,-Unpublished-,9600,CM,XA" + end;
  for (int n = 1; n <= recipe.systems; ++n) {
    const std::string number = std::to_string(n);
    body += "," + number + ",Test_System_" + number + ",Nowhere,Test_Sysop_" + number +
            ",-Unpublished-,9600," + (n % 2 == 0 ? "CM,XA" : "XA") + end;
  }
  return body;
}

std::string lf_only(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  }
  return out;
}

}  // namespace

std::string make_nodelist(const nodelist_recipe& recipe) {
  std::string body = body_lines(recipe);
  char header[256];
  std::snprintf(header, sizeof header, ";A %s Nodelist for %s -- Day number %03d : %05u",
                recipe.network.c_str(), stated_date(recipe.year, recipe.day).c_str(), recipe.day,
                static_cast<unsigned>(bitwise_crc16(body)));
  std::string list = std::string(header) + "\r\n";
  if (recipe.lf_only) {
    list = lf_only(list);
    body = lf_only(body);
  }
  // An offset past the body, as npos is, changes nothing. An X becomes Y, so the new byte always
  // differs from the old.
  if (recipe.change_at < body.size()) {
    char& byte = body[recipe.change_at];
    byte = byte == 'X' ? 'Y' : 'X';
  }
  list += body;
  if (recipe.end_mark) list += '\x1A';
  // Counts the header and the 1Ah too; the condition keeps resize from lengthening the list.
  if (recipe.cut_to < list.size()) list.resize(recipe.cut_to);
  return list;
}
