#include "run/console.h"

#include "base/ascii.h"

void start_console() {
  platform::start_teletype();
}

void write_text(const char* bytes) {
  while (*bytes != '\0') platform::teletype_out(static_cast<uint8_t>(*bytes++));
}

void write_line(text line) {
  const uint16_t n = line.length;
  for (uint16_t j = 0; j < n; ++j) platform::teletype_out(line.at(j));
  // Line feed first, then carriage return: on the video service this is the
  // same as CR LF, and it scrolls when the cursor is on the bottom row.
  platform::teletype_out(ascii::line_feed);
  platform::teletype_out(ascii::carriage_return);
}
