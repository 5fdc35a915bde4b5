// Copying a run of line bytes out of the reader's block: the bytes up to the
// next line stop, a CR or the end mark, which need no decision of their own.
// What a stop means is the reader's line-end rule, in listing.cc alone.
#pragma once

#include <stdint.h>

// Copies block[start], block[start + 1], ... to line, up to the first CR or
// end mark before block[limit], or up to block[limit] where there is none;
// returns where it stopped. The block holds block_size bytes, so
// start <= limit <= block_size. line holds room for limit - start bytes, up to
// line_end; the bytes after the copied ones, up to line_end, may be
// overwritten, as they are not yet part of the line.
uint16_t copy_run(const char* block, uint16_t start, uint16_t limit, char* line,
                  const char* line_end);
