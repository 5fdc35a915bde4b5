#include "prune/copy_check.h"

#include "base/ascii.h"
#include "prune/crc16.h"

void body_crc::feed(const char* bytes, uint16_t length) {
  if (ended_) return;
  const void* mark = __builtin_memchr(bytes, ascii::end_mark, length);
  if (mark != nullptr) {
    ended_ = true;
    length = static_cast<uint16_t>(static_cast<const char*>(mark) - bytes);
  }
  sum(bytes, length);
}

void body_crc::sum(const char* bytes, uint16_t length) {
  // Only an LF without a CR before it splits the block: the bytes before
  // it go into both sums, and a CR into the one with CR LF line ends. A
  // list of CR LF lines goes through the CRC a block at a time.
  const char* const end = bytes + length;
  const char* from = bytes;
  for (const char* at = bytes; at != end; ++at) {
    at = static_cast<const char*>(
        __builtin_memchr(at, ascii::line_feed, static_cast<uint16_t>(end - at)));
    if (at == nullptr) break;
    const bool after_cr = at == bytes ? after_cr_ : at[-1] == ascii::carriage_return;
    if (after_cr) continue;
    add(from, static_cast<uint16_t>(at - from));
    if (!lone_line_feed_) with_cr_lf_ = as_stored_;
    lone_line_feed_ = true;
    with_cr_lf_ = crc16_step(with_cr_lf_, ascii::carriage_return);
    from = at;
  }
  add(from, static_cast<uint16_t>(end - from));
  if (length > 0) after_cr_ = end[-1] == ascii::carriage_return;
}

void body_crc::add(const char* bytes, uint16_t length) {
  as_stored_ = crc16_update(as_stored_, bytes, length);
  // Until the first LF without a CR before it the two sums are one, so
  // only one is taken.
  if (lone_line_feed_) with_cr_lf_ = crc16_update(with_cr_lf_, bytes, length);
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
