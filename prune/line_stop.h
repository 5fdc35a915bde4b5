// Copying a run of line bytes out of the reader's block: the bytes up to the
// next line stop, a CR or the end mark, which need no decision of their own.
//
// The build picks the definition: line_stop_sse2.cc, sixteen bytes at a
// time, for the Linux host on x86-64, where a long listing spends most of its
// reading here; line_stop_bytes.cc, a byte at a time, for real mode and other
// hosts, where it is the smaller code.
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

// Where reading goes on after a line of n bytes that stops at block[at]: past
// the usual line end, a CR, one LF and then a byte that is no LF, all in the
// block, where it stands there and the line does not end in an LF, which is
// what the reader's rules make of it; else at itself, and the rules take the
// line end byte by byte. A shortcut on the host; in real mode always at.
uint16_t skip_usual_line_end(const char* block, uint16_t at, const char* line, uint16_t n);

// The length of the line that starts at block[at], where it lies whole in the
// block and ends there with the usual line end (a CR that follows no LF, one
// LF, then a byte that is no LF): such a line is what the reader's rules make
// of those bytes, and it is handed on where it stands, reading going on after
// the LF. Else no_whole_line, and the rules take the line byte by byte; in
// real mode always no_whole_line.
constexpr uint16_t no_whole_line = 0xFFFF;
uint16_t whole_line(const char* block, uint16_t at);
