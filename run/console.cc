#include "run/console.h"

#include "base/ascii.h"

namespace {

constexpr uint16_t teletype_function = 0x0E00;

// One set for the whole run. The service's results are stored back here and
// handed to the next call, so BX (page and colour) is whatever it left.
platform::register_set teletype_regs;

void put(uint8_t byte) {
  teletype_regs.ax = static_cast<uint16_t>(teletype_function | byte);
  platform::teletype_out(teletype_regs);
}

}  // namespace

void start_console() {
  teletype_regs = platform::register_set{};
}

void write_text(const char* bytes) {
  while (*bytes != '\0') put(static_cast<uint8_t>(*bytes++));
}

void write_line(text line) {
  const uint16_t n = line.length;
  for (uint16_t j = 0; j < n; ++j) put(line.at(j));
  // Line feed first, then carriage return: on the video service this is the
  // same as CR LF, and it scrolls when the cursor is on the bottom row.
  put(ascii::line_feed);
  put(ascii::carriage_return);
}
