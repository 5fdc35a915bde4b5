#include "prune/copy_check.h"

#include "base/ascii.h"
#include "prune/crc16.h"

void body_crc::feed(const char* bytes, uint16_t length) {
  // The sums are kept in locals through the block and stored once after it:
  // a member would be read again after every byte, which may alias it.
  // Until the first LF without a CR before it the two sums are one, so only
  // one is taken: a list with CR LF line ends costs one step a byte.
  uint16_t stored = as_stored_;
  uint16_t cr_lf = with_cr_lf_;
  bool after_cr = after_cr_;
  bool lone_line_feed = lone_line_feed_;
  const char* const end = ended_ ? bytes : bytes + length;
  for (; bytes != end; ++bytes) {
    const uint8_t byte = static_cast<uint8_t>(*bytes);
    if (byte == ascii::end_mark) {
      ended_ = true;
      break;
    }
    if (byte == ascii::line_feed && !after_cr) {
      if (!lone_line_feed) cr_lf = stored;
      lone_line_feed = true;
      cr_lf = crc16_step(cr_lf, ascii::carriage_return);
    }
    stored = crc16_step(stored, byte);
    if (lone_line_feed) cr_lf = crc16_step(cr_lf, byte);
    after_cr = byte == ascii::carriage_return;
  }
  as_stored_ = stored;
  with_cr_lf_ = cr_lf;
  after_cr_ = after_cr;
  lone_line_feed_ = lone_line_feed;
}

[[gnu::noinline]] void copy_check::feed(const char* bytes, uint16_t length) {
  uint16_t i = 0;
  while (i < length && !line_ended_) {
    const char byte = bytes[i++];
    if (byte == ascii::line_feed) {
      line_ended_ = true;
    } else if (line_length_ < sizeof line_) {
      line_[line_length_++] = byte;
    } else {
      line_too_long_ = true;
    }
  }
  body_.feed(bytes + i, static_cast<uint16_t>(length - i));
}

text copy_check::first_line() const {
  uint16_t length = line_ended_ ? line_length_ : 0;
  // A line too long keeps its full buffer, longer than any header.
  if (length > 0 && !line_too_long_ && line_[length - 1] == ascii::carriage_return) --length;
  return text{line_, length};
}

copy_header copy_check::header() const {
  return read_header(first_line());
}

header_date copy_check::date() const {
  return read_date(first_line());
}

header_date copy_check::header_day() const {
  return read_header_day(first_line());
}

bool copy_check::whole() const {
  const copy_header first = header();
  return first.checked && (body_.as_stored() == first.crc || body_.with_cr_lf() == first.crc);
}

bool copy_check::damaged() const {
  const copy_header first = header();
  return first.damaged || (first.checked && !whole());
}
