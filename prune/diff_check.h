// Reading a nodediff in one pass over its bytes, fed block by block from the
// caller's own buffer, as copy_check reads a list. A diff is
//   the first line of the list it edits (any line that ends in an LF);
//   then commands, each on a line of its own: a letter A, C or D and right
//   after it a number from 1 to 32767, blanks and tabs after the number and
//   a CR before the LF allowed;
//   after each "A n", the n lines it adds, which may hold any bytes.
// The first line of the first A block is the new list's header: the diff
// is dated by it. A diff has no CRC of its own. Every line ends in an LF
// (with or without a CR before it); a 1Ah where a command would begin ends
// the diff, and the bytes after it do not count. Anything else (a bad
// command, a line cut short, fewer lines after an A than it counts, no A
// at all) makes the diff damaged. No constructor runs: the class may stand
// in zeroed static memory, as the DOS program's objects do, or on the stack.
#pragma once

#include <stdint.h>

#include "base/text.h"
#include "prune/copy_header.h"

class diff_check {
 public:
  // The next bytes of the diff, from its first.
  void feed(const char* bytes, uint16_t length);
  // After the last block: every command read through to the diff's end and
  // an A block gave the new list's header line.
  bool whole() const;
  // As soon as the second line is read through its LF: it is a command.
  // A list's second line never is (it is a comment or an entry), so this
  // tells a diff from a list after the first block.
  bool looks_like_diff() const { return second_line_command_; }
  // The new list's header line without its line end: the first line of the
  // first A block, once that line is read through its LF; empty before.
  // A line longer than a header may be is given as longest_header + 1
  // bytes, which read_header takes for no header.
  text new_header_line() const;
  // The new list's header and its date, read as a list's first line is.
  copy_header new_header() const { return read_header(new_header_line()); }
  header_date new_header_day() const { return read_header_day(new_header_line()); }
  header_date new_date() const { return read_date(new_header_line()); }

 private:
  // Where the next byte falls.
  enum class place : uint8_t {
    old_header,    // the first line, the old list's header
    line_start,    // the start of a command line
    after_letter,  // right after A, C or D: a digit must follow
    in_number,     // in the number's digits
    after_number,  // blanks and tabs after the number
    after_cr,      // a CR after the command: the LF must follow
    in_block,      // in the lines an A adds
    ended,         // after a 1Ah at a command's start: nothing more counts
    damaged,       // nothing more counts
  };
  // The byte at a command line's place; ends the command at its LF.
  void command_byte(char byte);
  // A command's LF: its number is whole; an A opens its block.
  void end_command();

  place place_ = place::old_header;
  char letter_ = 0;
  uint16_t number_ = 0;
  // Lines still to come in the current A block.
  uint16_t block_lines_ = 0;
  // Commands read through their LF.
  uint16_t commands_ = 0;
  bool second_line_command_ = false;
  // The new list's header: the first line of the first A block.
  bool in_new_header_ = false;
  bool new_header_ended_ = false;
  bool new_header_too_long_ = false;
  uint16_t new_header_length_ = 0;
  // One byte more than a header may hold, for the CR before the LF.
  char new_header_[longest_header + 1] = {};
};

// Whether the second line of a file's first block begins as a diff's
// command does: A, C or D and a digit. A list's second line never does (it
// is a comment or an entry), so a diff named as a list is told by its
// first block alone, without reading it as a diff.
bool second_line_is_command(const char* block, uint16_t length);
