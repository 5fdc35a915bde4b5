// The lines of a DOS 3 dir listing, each ended by CR LF.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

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

// One file of a listing, by its DOS name in capitals.
struct entry {
  std::string dos_name;
  uint64_t size = 0;
  stamp when;
};

// The whole listing of a folder: the header, a line for each file in the
// order given, then the closing or, with no file, "File not found". Every
// host's own dir writes this, the Linux host's and the Windows host's alike.
std::string listing(std::string_view folder, const std::vector<entry>& files, uint64_t free_bytes);

}  // namespace dir_listing
