// The lines of a DOS 3 dir listing, each ended by CR LF.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

namespace dir_listing {

struct stamp {
  int year = 1989, month = 11, day = 22, hour = 12, minute = 0;
};

// A blank line, the volume line, the directory line, a blank line.
std::string header(std::string_view folder);
// The name in columns 1 to 8, a blank, the extension in 10 to 12, size, date, time.
std::string file_line(std::string_view dos_name, uint64_t size, const stamp& when);
// The count ending in column 9, then the free bytes.
std::string closing(int count, uint64_t free_bytes);
// What dir writes where nothing matches, after the header.
std::string not_found();

}  // namespace dir_listing
