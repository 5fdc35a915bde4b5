/*
 * Builds the text of a DOS dir listing from a folder name, its entries and the free space. The
 * function listing joins the header, one line for each entry and an ending, and each line gets its
 * CR LF from one helper. Nothing is kept between calls, so the pieces also work alone.
 */
#include "platform/shared/dir_listing.h"

#include <cstdio>

namespace dir_listing {
namespace {

// Nine digits, so the figure leaves at least one blank in its field of ten.
constexpr uint64_t most_free_bytes = 999999999;

std::string line(const char* s) {
  return std::string(s) + "\r\n";
}

}  // namespace

std::string header(std::string_view folder) {
  return line("") + line(" Volume in drive C has no label") +
         line((" Directory of  C:\\" + std::string(folder)).c_str()) + line("");
}

std::string file_line(std::string_view dos_name, uint64_t size, const stamp& when) {
  const size_t dot = dos_name.find('.');
  const std::string base(dos_name.substr(0, dot));
  const std::string ext(dot == std::string_view::npos ? "" : dos_name.substr(dot + 1));
  // Hours 0 and 12 both show as 12, and 13 shows as 1; the letter comes from the 24-hour value.
  const int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%-8s %-3s%9llu  %2d-%02d-%02d  %2d:%02d%c", base.c_str(),
                ext.c_str(), static_cast<unsigned long long>(size), when.month, when.day,
                when.year % 100, hour12, when.minute, when.hour < 12 ? 'a' : 'p');
  return line(buffer);
}

std::string closing(int count, uint64_t free_bytes) {
  if (free_bytes > most_free_bytes) free_bytes = most_free_bytes;
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%9d File(s) %10llu bytes free", count,
                static_cast<unsigned long long>(free_bytes));
  return line(buffer);
}

std::string not_found() {
  return line("File not found");
}

std::string listing(std::string_view folder, const std::vector<entry>& files, uint64_t free_bytes) {
  std::string out = header(folder);
  for (const entry& f : files) out += file_line(f.dos_name, f.size, f.when);
  const int count = static_cast<int>(files.size());
  // An empty folder gets no count line.
  return out + (count == 0 ? not_found() : closing(count, free_bytes));
}

}  // namespace dir_listing
