/*
 * Runs a state machine over a diff's bytes, holding its place between blocks so that a split may
 * fall anywhere. feed() handles the old header and the added lines itself and hands the other
 * bytes to command_byte(), which calls end_command() at a command's LF. An A there sends feed()
 * back into a block of counted lines. The first of these lines is kept as the new header, which
 * whole() requires.
 */
#include "prune/diff_check.h"

#include "base/ascii.h"

namespace {

// The largest count a command may give.
constexpr uint16_t largest_count = 32767;

bool is_digit(char byte) {
  return byte >= '0' && byte <= '9';
}

}  // namespace

[[gnu::noinline]] void diff_check::feed(const char* bytes, uint16_t length) {
  for (const char* const end = bytes + length; bytes != end; ++bytes) {
    const char byte = *bytes;
    switch (place_) {
      case place::old_header:
        if (byte == ascii::line_feed) place_ = place::line_start;
        break;
      case place::in_block:
        if (in_new_header_) {
          if (byte == ascii::line_feed) {
            in_new_header_ = false;
            new_header_ended_ = true;
          } else if (new_header_length_ < sizeof new_header_) {
            new_header_[new_header_length_++] = byte;
          } else {
            new_header_too_long_ = true;
          }
        }
        // The header's LF counts as a line of the block too: after "A1" it takes block_lines_ from
        // 1 to 0 and the next byte starts a command.
        if (byte == ascii::line_feed && --block_lines_ == 0) place_ = place::line_start;
        break;
      case place::ended:
      case place::damaged:
        return;
      default:
        command_byte(byte);
    }
  }
}

void diff_check::command_byte(char byte) {
  const uint8_t b = static_cast<uint8_t>(byte);
  // A byte that no case below accepts leaves the diff damaged.
  place next = place::damaged;
  switch (place_) {
    case place::line_start:
      if (b == ascii::end_mark) {
        next = place::ended;
      } else if (byte == 'A' || byte == 'C' || byte == 'D') {
        letter_ = byte;
        number_ = 0;
        next = place::after_letter;
      }
      break;
    case place::after_letter:
    case place::in_number:
      if (is_digit(byte)) {
        number_ = static_cast<uint16_t>(number_ * 10 + (b - '0'));
        // Past the largest count, more digits can only give a larger one.
        next = number_ <= largest_count ? place::in_number : place::damaged;
        break;
      }
      if (place_ == place::after_letter) break;
      [[fallthrough]];
    case place::after_number:
      if (b == ascii::blank || b == ascii::tab) {
        next = place::after_number;
      } else if (b == ascii::carriage_return) {
        next = place::after_cr;
      } else if (b == ascii::line_feed) {
        // end_command() sets place_ itself, so return before next, still damaged, overwrites it.
        end_command();
        return;
      }
      break;
    case place::after_cr:
      if (b == ascii::line_feed) {
        end_command();
        return;
      }
      break;
    default:
      break;
  }
  place_ = next;
}

void diff_check::end_command() {
  // A count of 0 must stop here: in a block, --block_lines_ would wrap to 65535.
  if (number_ == 0) {
    place_ = place::damaged;
    return;
  }
  if (commands_++ == 0) second_line_command_ = true;
  place_ = place::line_start;
  if (letter_ != 'A') return;
  block_lines_ = number_;
  place_ = place::in_block;
  in_new_header_ = !new_header_ended_;
}

bool diff_check::whole() const {
  // The old header alone also ends at line_start, hence the second condition.
  return (place_ == place::line_start || place_ == place::ended) && new_header_ended_;
}

text diff_check::new_header_line() const {
  // In a line too long, a CR as the last kept byte stays, or the cut line would shrink to a
  // header's permitted length.
  uint16_t length = new_header_ended_ ? new_header_length_ : 0;
  // A line too long keeps its full buffer, longer than any header.
  if (length > 0 && !new_header_too_long_ &&
      new_header_[length - 1] == static_cast<char>(ascii::carriage_return)) {
    --length;
  }
  return text{new_header_, length};
}

bool second_line_is_command(const char* block, uint16_t length) {
  uint16_t i = 0;
  while (i < length && block[i] != '\n') ++i;
  // Also covers a block without an LF, where i equals length.
  if (i + 3 > length) return false;
  const char letter = block[i + 1], digit = block[i + 2];
  return (letter == 'A' || letter == 'C' || letter == 'D') && digit >= '1' && digit <= '9';
}
