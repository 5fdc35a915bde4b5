// Capturing the directory listing of the nodelist copies and reading it back
// line by line.
#pragma once

#include <stdint.h>

#include "base/ascii.h"
#include "base/list_name.h"
#include "base/text.h"
#include "platform/platform.h"
#include "prune/rule.h"

constexpr char listing_file[] = "newestnl.$$$";

// The command that lists a list's copies into the listing file: "dir
// nodelist.* > newestnl.$$$" for NODELIST.
struct listing_command {
  explicit listing_command(const list_name& list);
  char bytes[sizeof "dir " + longest_list_name + sizeof ".* > " + sizeof listing_file];
};
constexpr uint16_t block_size = 128;
constexpr uint16_t longest_line = 255;
// The listing's data end at the first end mark (Ctrl-Z), as DOS text does.
using ascii::end_mark;

// The open listing file. Holds one block and the line being built, never the
// whole listing, so the listing may be of any length.
class line_reader {
 public:
  // Reads the first block of the file open at handle, size bytes long when
  // it was opened.
  line_reader(platform::file_handle handle, uint32_t size);

  // The next line, without its terminator, into *line; false where the data
  // end before it. Only here is the end known for certain: at the end of a
  // used-up block the next byte may be the end mark, which is seen only by
  // reading the block it opens.
  bool read_line(text* line);

  // True where the reader is known to stand at the end of the data without
  // reading: the end mark is in the block, or the file held no more bytes
  // at its opening. False where it may yet be, behind a used-up block.
  bool at_end() const;

  // The reader's block and line as one span, for the rule to read the
  // copies into once the listing is read: no second buffer is needed.
  char* storage() { return buffers_.block; }
  static constexpr uint16_t storage_size = block_size + longest_line;

 private:
  void block_read(platform::location where);
  // The next byte, left in place for the following take; false at the end of data.
  bool peek(uint8_t* byte);
  void skip() { ++position_; }
  uint16_t append_run(uint16_t n);
  void drop_while_line_feed();
  void drop_after_cut();
  void drop_line_end();

  platform::file_handle handle_;
  uint32_t size_at_opening_;
  uint32_t bytes_read_ = 0;
  // The block and the line stand side by side, so that storage() is one span.
  struct buffers {
    char block[block_size];
    char line[longest_line];
  } buffers_ = {};
  static_assert(sizeof(buffers) == storage_size, "the block and the line stand side by side");
  uint16_t position_ = 0;
};

// A list's pass, which the run's prune phase makes for each list in turn:
// runs the listing command for the list's copies, hands every line of the
// listing to the rule, closes and deletes the listing file, then has the
// rule judge the copies; then the same for the list's diffs, where it has
// them named and a whole copy of it was kept. Its outcome is the run's to report: a listing
// without a line (62) ends the run; a refusal of the rule lets it go on.
list_outcome listing_pass(const pruned_list& list);
