#include "prune/listing.h"

#include "base/error_numbers.h"
#include "base/locations.h"
#include "prune/line_stop.h"

namespace {

using ascii::blank;
using ascii::carriage_return;
using ascii::comma;
using ascii::double_quote;
using ascii::line_feed;
using ascii::tab;

}  // namespace

line_reader::line_reader(platform::file_handle handle, uint32_t size)
    : handle_(handle), size_at_opening_(size) {
  block_read(locations::read_first_block);
}

void line_reader::block_read(platform::location where) {
  const uint16_t count = platform::read_bytes(handle_, buffers_.block, block_size, where);
  bytes_read_ += count;
  if (count < block_size) buffers_.block[count] = static_cast<char>(end_mark);
  position_ = 0;
}

bool line_reader::peek(uint8_t* byte) {
  if (position_ == block_size) block_read(locations::read_next_block);
  *byte = static_cast<uint8_t>(buffers_.block[position_]);
  // The end mark stays where it is, so every later look meets it again.
  return *byte != end_mark;
}

bool line_reader::at_end() const {
  if (position_ < block_size) return static_cast<uint8_t>(buffers_.block[position_]) == end_mark;
  // A used-up block: the next one is not looked at.
  return bytes_read_ >= size_at_opening_;
}

// Appends the bytes from the block up to its end, a CR or the end mark, in
// one go: they need no decision of their own. At most up to 255 in the line.
uint16_t line_reader::append_run(uint16_t n) {
  const uint16_t start = position_;
  const uint16_t room = static_cast<uint16_t>(longest_line - n);
  const uint16_t limit =
      block_size - start < room ? block_size : static_cast<uint16_t>(start + room);
  position_ =
      copy_run(buffers_.block, start, limit, buffers_.line + n, buffers_.line + longest_line);
  return static_cast<uint16_t>(n + (position_ - start));
}

bool line_reader::read_line(text* line) {
  // A used-up block that held the file's last bytes ends the data: no read
  // is spent to be told so. An end mark in the block is met below.
  if (position_ == block_size && bytes_read_ >= size_at_opening_) return false;
  uint16_t n = 0;
  uint8_t byte;
  for (;;) {
    n = append_run(n);
    if (n == longest_line) {
      drop_after_cut();
      break;
    }
    if (!peek(&byte)) {
      // No byte before the end mark, wherever it stands (in this block or
      // opening the next): the data ended with the line before.
      if (n == 0) return false;
      break;  // a last line without terminator
    }
    skip();
    // A CR ends the line, except right after an LF, where it is kept.
    if (byte == carriage_return &&
        (n == 0 || static_cast<uint8_t>(buffers_.line[n - 1]) != line_feed)) {
      drop_while_line_feed();
      break;
    }
    buffers_.line[n++] = static_cast<char>(byte);
    if (n == longest_line) {
      drop_after_cut();
      break;
    }
  }
  *line = text{buffers_.line, n};
  return true;
}

void line_reader::drop_while_line_feed() {
  uint8_t byte;
  while (peek(&byte) && byte == line_feed) skip();
}

// After a line cut at its 255th character, what follows that character is
// dropped according to what it is; the rest starts the next line.
void line_reader::drop_after_cut() {
  const uint8_t last = static_cast<uint8_t>(buffers_.line[longest_line - 1]);
  uint8_t byte;
  if (last == carriage_return) {
    drop_while_line_feed();
  } else if (last == line_feed) {
    if (peek(&byte) && (byte == carriage_return || byte == line_feed)) {
      skip();
      drop_while_line_feed();
    }
  } else if (last == blank || last == tab || last == double_quote) {
    while (peek(&byte) && (byte == blank || byte == tab)) skip();
    if (peek(&byte) && byte == comma) {
      skip();
    } else {
      drop_line_end();
    }
  }
}

// A line end: CR and any LFs, or LF, at most one CR, and any LFs.
void line_reader::drop_line_end() {
  uint8_t byte;
  if (!peek(&byte)) return;
  if (byte == carriage_return) {
    skip();
    drop_while_line_feed();
  } else if (byte == line_feed) {
    skip();
    if (peek(&byte) && byte == carriage_return) skip();
    drop_while_line_feed();
  }
}

namespace {

// A listing that an earlier run left behind goes first, so that an
// interpreter that writes nothing can never leave it to be read as this
// run's.
void remove_stale_listing() {
  platform::delete_if_present(listing_file, sizeof listing_file - 1,
                              locations::delete_stale_listing);
}

}  // namespace

listing_command::listing_command(const list_name& list) {
  char* out = bytes;
  for (const char* p = "dir "; *p != '\0';) *out++ = *p++;
  for (uint16_t i = 0; i < list.length; ++i) *out++ = list.bytes[i];
  for (const char* p = ".* > "; *p != '\0';) *out++ = *p++;
  for (const char* p = listing_file; (*out++ = *p++) != '\0';) {
  }
}

namespace {

// One listing: of the list's copies, noting the copy kept in *kept; or,
// where of_diffs, of the diffs of the list *kept.
list_outcome one_listing(const list_name& name, copy_table* table, const pruned_list& pair,
                         bool of_diffs, kept_list* kept) {
  remove_stale_listing();
  uint32_t size = 0;
  const listing_command command(name);
  const platform::file_handle listing = platform::capture_listing(
      command.bytes, listing_file, &size, locations::run_listing_command, locations::open_listing);
  line_reader reader(listing, size);
  begin_lines(table);
  // Every line goes to the rule, the first and the last too: which lines
  // name copies differs from one interpreter to the next, and the rule
  // checks each copy a line names before it counts. A listing with no line
  // at all ends the run (62): the interpreter wrote nothing. The end of the
  // data is never taken for that where lines came before it.
  bool any_line = false;
  text line = {};
  while (reader.read_line(&line)) {
    consider_line(table, line);
    any_line = true;
  }
  if (!any_line) {
    return list_outcome{
        error_numbers::read_past_end,
        locations::read_file_line,
        {"read", listing_file, "it is empty; the command interpreter wrote no line"},
        true};
  }
  // The listing is gone before the rule acts, so that a run the rule ends
  // (a read-only copy, copies too far apart) leaves no listing behind.
  platform::discard_listing(listing, listing_file, locations::close_listing,
                            locations::delete_listing);
  // The copies are read into the reader's own block and line, which it
  // needs no more, unless the machine lends a larger buffer.
  uint16_t buffer_size = line_reader::storage_size;
  char* buffer = platform::copy_buffer(&buffer_size);
  if (buffer == nullptr) {
    buffer = reader.storage();
    buffer_size = line_reader::storage_size;
  }
  if (of_diffs) {
    return end_diffs(table, name, pair.list, *kept, buffer, buffer_size);
  }
  return end_lines(table, name, buffer, buffer_size, kept);
}

}  // namespace

list_outcome listing_pass(const pruned_list& pair) {
  copy_table table;
  kept_list kept{};
  const list_outcome outcome = one_listing(pair.list, &table, pair, false, &kept);
  // Where no whole list is kept, no diff is deleted: its listing is not made.
  if (outcome.ends_run || pair.diffs.length == 0 || kept.day == 0) return outcome;
  const list_outcome diffs = one_listing(pair.diffs, &table, pair, true, &kept);
  // The diffs' words of a copy passed over name the list's too; a copy of
  // the list that could not go outranks them.
  if (diffs.error_number == 0) return outcome;
  if (diffs.ends_run || outcome.error_number == 0 ||
      outcome.error_number == error_numbers::copy_passed_over) {
    return diffs;
  }
  return outcome;
}
