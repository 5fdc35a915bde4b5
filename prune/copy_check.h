// Checking a nodelist copy against its header in one pass over its bytes,
// fed block by block from the caller's own buffer. The first line is kept
// for its header; every byte after its LF, up to the first end mark (1Ah) or
// the end of the file, is summed into two CRCs at once: one of the bytes as
// they stand, one as though each LF without a CR before it were CR LF, for
// a list whose line ends a Unix machine converted. No constructor runs:
// both classes may stand in zeroed static memory, as the DOS program's
// objects do, or on the stack.
#pragma once

#include <stdint.h>

#include "prune/copy_header.h"

// The two CRCs of a copy's body.
class body_crc {
 public:
  // The next bytes of the body. Whether the byte before was a CR carries
  // over from one block to the next; after an end mark nothing counts.
  void feed(const char* bytes, uint16_t length);
  uint16_t as_stored() const { return as_stored_; }
  uint16_t with_cr_lf() const { return lone_line_feed_ ? with_cr_lf_ : as_stored_; }
  // An end mark was met: the bytes after it are not part of the list.
  bool ended() const { return ended_; }

 private:
  // The bytes of a block before any end mark.
  void sum(const char* bytes, uint16_t length);
  // Bytes with no LF between them that lacks a CR, into both sums.
  void add(const char* bytes, uint16_t length);

  uint16_t as_stored_ = 0;
  uint16_t with_cr_lf_ = 0;
  // The body begins after the first line's LF, which is no CR.
  bool after_cr_ = false;
  bool ended_ = false;
  // An LF without a CR before it was met: only from there do the sums differ.
  bool lone_line_feed_ = false;
};

// A whole copy, its first line and its body.
class copy_check {
 public:
  // The next bytes of the copy, from its first.
  void feed(const char* bytes, uint16_t length);
  // After the last block: the first line's header. A copy without an LF has
  // no header, since it was cut before its body began.
  copy_header header() const;
  // After the last block: the date of the first line, where it is a dated header.
  header_date date() const;
  // The same without the day count, as read_header_day gives it.
  header_date header_day() const;
  // After the last block: the copy has a header with a CRC and its body
  // has that CRC, as stored or with CR LF line ends.
  bool whole() const;
  // After the last block: the copy has a header with a CRC, so whole()
  // tells whether it is whole. A header without one is a list that cannot
  // be checked: neither checked() nor damaged().
  bool checked() const { return header().checked; }
  // After the last block: the copy has a header and is not whole for all
  // that: its CRC's field is no CRC, or its body has another CRC.
  bool damaged() const;
  const body_crc& body() const { return body_; }

 private:
  // The first line without its line end; none where it has no LF.
  text first_line() const;

  // One byte more than a header may hold, for the CR before the LF.
  char line_[longest_header + 1] = {};
  uint16_t line_length_ = 0;
  // The line held more bytes than line_: it is no header.
  bool line_too_long_ = false;
  bool line_ended_ = false;
  body_crc body_;
};
