// The run copy, a byte at a time: in real mode the smaller code and no slower
// than anything wider, and on a host fast enough for any listing of copies,
// which names at most 366 of them.
#include "prune/line_stop.h"

#include "prune/listing.h"

using ascii::carriage_return;

uint16_t copy_run(const char* block, uint16_t start, uint16_t limit, char* line, const char*) {
  uint16_t p = start;
  for (; p < limit; ++p) {
    const uint8_t b = static_cast<uint8_t>(block[p]);
    if (b == carriage_return || b == end_mark) break;
    *line++ = static_cast<char>(b);
  }
  return p;
}
