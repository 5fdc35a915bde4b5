#include "prune/copy_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/bitwise_crc16.h"

namespace {

// The body's two sums: as stored, and with each LF that has no CR before it
// counted as CR LF; both end at the first 1Ah.
TEST(BodyCrc, TableOfBodies) {
  struct row {
    const char* name;
    std::string body;
    std::string as_stored, with_cr_lf;  // what each sum is taken over
  };
  const row rows[] = {
      {"CR LF lines", "a\r\nb\r\n", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"LF lines", "a\nb\n", "a\nb\n", "a\r\nb\r\n"},
      {"an LF first", "\nb", "\nb", "\r\nb"},
      {"mixed ends", "a\r\nb\nc\r\n", "a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n"},
      {"a CR alone", "a\rb\n", "a\rb\n", "a\rb\r\n"},
      {"LF after LF", "a\n\n", "a\n\n", "a\r\n\r\n"},
      {"LF after CR CR", "a\r\r\n", "a\r\r\n", "a\r\r\n"},
      {"ended by 1Ah", "a\r\nb\r\n\x1A", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"bytes after 1Ah",
       "a\n\x1A"
       "b\nc",
       "a\n", "a\r\n"},
      {"only 1Ah", "\x1A", "", ""},
      {"empty", "", "", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    body_crc crc;
    crc.feed(r.body.data(), static_cast<uint16_t>(r.body.size()));
    EXPECT_EQ(crc.as_stored(), bitwise_crc16(r.as_stored));
    EXPECT_EQ(crc.with_cr_lf(), bitwise_crc16(r.with_cr_lf));
    EXPECT_EQ(crc.ended(), r.body.find('\x1A') != std::string::npos);
  }
}

// The body up to its first 1Ah: what the sums are taken over.
std::string before_end_mark(const std::string& body) {
  return body.substr(0, body.find('\x1A'));
}

// Cut into three blocks at every two places (the same place twice gives two
// blocks and an empty one), a body gives the sums it gives in one piece: a
// CR may end a block and its LF begin the next, a lone LF may stand first
// in a block, a 1Ah anywhere.
TEST(BodyCrc, SplitAtEveryPlace) {
  struct row {
    const char* name;
    std::string body;
  };
  const row rows[] = {
      {"CR LF lines", "ab\r\ncd\r\n\r\n"},
      {"LF lines", "ab\ncd\n\n"},
      {"mixed ends and a CR alone", "\na\r\nb\nc\r\r\nd\re\n"},
      {"1Ah in the middle",
       "a\r\nb\n\x1A"
       "c\nd\r\n"},
      {"1Ah after a CR",
       "a\r\x1A"
       "\nb"},
      {"1Ah first", "\x1A\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string& b = r.body;
    const uint16_t as_stored = bitwise_crc16(before_end_mark(b));
    const uint16_t cr_lf = bitwise_crc16(with_cr_lf(before_end_mark(b)));
    const bool ended = b.find('\x1A') != std::string::npos;
    for (size_t first = 0; first <= b.size(); ++first) {
      for (size_t second = first; second <= b.size(); ++second) {
        body_crc crc;
        crc.feed(b.data(), static_cast<uint16_t>(first));
        crc.feed(b.data() + first, static_cast<uint16_t>(second - first));
        crc.feed(b.data() + second, static_cast<uint16_t>(b.size() - second));
        ASSERT_EQ(crc.as_stored(), as_stored) << "cut at " << first << " and " << second;
        ASSERT_EQ(crc.with_cr_lf(), cr_lf) << "cut at " << first << " and " << second;
        ASSERT_EQ(crc.ended(), ended) << "cut at " << first << " and " << second;
      }
    }
  }
}

struct verdict {
  bool found;
  uint16_t crc;
  bool whole;
  uint16_t as_stored, with_cr_lf;
  uint32_t date;
  bool operator==(const verdict& o) const {
    return found == o.found && crc == o.crc && whole == o.whole && as_stored == o.as_stored &&
           with_cr_lf == o.with_cr_lf && date == o.date;
  }
};

// The copy fed in blocks of the given sizes, the last one repeated to its end.
verdict check(const std::string& file, const std::vector<size_t>& blocks) {
  copy_check copy;
  size_t at = 0;
  for (size_t i = 0; at < file.size(); ++i) {
    const size_t n = std::min(blocks[std::min(i, blocks.size() - 1)], file.size() - at);
    copy.feed(file.data() + at, static_cast<uint16_t>(n));
    at += n;
  }
  const copy_header header = copy.header();
  return {
      header.found,    header.crc, copy.whole(), copy.body().as_stored(), copy.body().with_cr_lf(),
      copy.date().date};
}

const std::string body =
    ";S A test list\r\nZone,99,Test_Zone,Nowhere,Test_Sysop,-Unpublished-,300,CM\r\n";

// A copy of bytes under a header that gives the CRC of body, with leading
// zeros, as real lists write it.
std::string copy_of(const std::string& bytes, const std::string& header_end = "\r\n") {
  char crc[8];
  std::snprintf(crc, sizeof crc, "%05u", static_cast<unsigned>(bitwise_crc16(body)));
  return ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355 : " +
         std::string(crc) + header_end + bytes;
}
std::string lf(std::string s) {
  for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 1);
  return s;
}

TEST(CopyCheck, WholeAndDamagedCopies) {
  const std::string whole = copy_of(body);
  std::string changed = whole + "\x1A";
  changed[whole.size() - 5] ^= 0x01;
  struct row {
    const char* name;
    std::string file;
    bool found, whole;
  };
  const row rows[] = {
      {"CR LF", whole, true, true},
      {"CR LF and 1Ah", whole + "\x1A", true, true},
      {"bytes after the 1Ah",
       whole + "\x1A"
               "garbage\r\n",
       true, true},
      {"LF only", lf(whole), true, true},
      {"LF only and 1Ah", lf(whole) + "\x1A", true, true},
      {"header ended by LF, body CR LF", copy_of(body, "\n"), true, true},
      {"one byte changed", changed, true, false},
      {"cut in the last line", whole.substr(0, whole.size() - 10), true, false},
      {"cut after the first line", whole.substr(0, whole.find('\n') + 1), true, false},
      {"a line added", whole + "Host,1,Extra,Nowhere,Test,-Unpublished-,300,CM\r\n", true, false},
      {"cut in the first line", whole.substr(0, 40), false, false},
      {"first line without LF", whole.substr(0, whole.find('\r')), false, false},
      {"HTML page", "<html>\r\n<body>Not Found</body>\r\n</html>\r\n", false, false},
      {"empty", "", false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const verdict v = check(r.file, {128});
    EXPECT_EQ(v.found, r.found);
    EXPECT_EQ(v.whole, r.whole);
    if (r.found) {
      EXPECT_EQ(v.crc, bitwise_crc16(body));
      EXPECT_EQ(v.date, day_count(2024, 355));
    } else {
      EXPECT_EQ(v.date, 0u);
    }
  }
}

// The first line's CR before its LF is dropped; a CR elsewhere in it stays,
// and one after the CRC makes it no CRC.
TEST(CopyCheck, FirstLineEnds) {
  const std::string line = ";A Test list : 00001";
  const std::string with_cr_inside = ";A Test\rlist : 00001";
  for (const std::string& file : {line + "\r\n", line + "\n", with_cr_inside + "\n"}) {
    copy_check copy;
    copy.feed(file.data(), static_cast<uint16_t>(file.size()));
    EXPECT_TRUE(copy.checked()) << file;
    EXPECT_EQ(copy.header().crc, 1);
  }
  const std::string cr_at_end = line + "\r\r\n";
  copy_check copy;
  copy.feed(cr_at_end.data(), static_cast<uint16_t>(cr_at_end.size()));
  EXPECT_TRUE(copy.header().found);
  EXPECT_FALSE(copy.checked());
  EXPECT_TRUE(copy.damaged());
}

// A first line of 256 bytes or more is no header, whether its CRC stands
// within the first 255 or past them; the body still begins after its LF.
TEST(CopyCheck, LongFirstLine) {
  const std::string dashes(246, '-');
  struct row {
    const char* name;
    std::string line;  // without its line end
    bool found;
  };
  const row rows[] = {
      {"254 bytes", ";A " + dashes + ":0001", true},
      {"255 bytes", ";A " + dashes + ":00001", true},
      {"256 bytes", ";A " + dashes + "-:00001", false},
      {"255 bytes and a CR inside the line", ";A " + dashes + ":00001\rx", false},
      {"the CRC in the first 255 bytes of a longer line",
       ";A " + dashes + ":00001" + std::string(300, 'x'), false},
      {"the CRC past byte 255", ";A " + dashes + std::string(300, '-') + ":00001", false},
  };
  for (const row& r : rows) {
    for (const char* line_end : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(r.name) + (line_end[0] == '\r' ? ", CR LF" : ", LF"));
      const verdict v = check(r.line + line_end + body, {128});
      EXPECT_EQ(v.found, r.found);
      EXPECT_EQ(v.crc, r.found ? 1 : 0);
      EXPECT_EQ(v.as_stored, bitwise_crc16(body));
    }
  }
}

// What each kind of header makes of a copy.
TEST(CopyCheck, CheckedUncheckedAndDamaged) {
  const std::string dated = ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355";
  struct row {
    const char* name;
    std::string file;
    bool checked, whole, damaged;
  };
  const row rows[] = {
      {"a CRC that matches", copy_of(body), true, true, false},
      {"a CRC that does not", copy_of(body + "x\r\n"), true, false, true},
      {"no CRC", dated + "\r\n" + body, false, false, false},
      {"letters for a CRC", dated + " : xxxxx\r\n" + body, false, false, false},
      {"a CRC mixed with letters", dated + " : 2l644\r\n" + body, false, false, true},
      {"no header", "<html>\r\n" + body, false, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    copy_check copy;
    copy.feed(r.file.data(), static_cast<uint16_t>(r.file.size()));
    EXPECT_EQ(copy.checked(), r.checked);
    EXPECT_EQ(copy.whole(), r.whole);
    EXPECT_EQ(copy.damaged(), r.damaged);
    if (copy.header().found) {
      EXPECT_EQ(copy.date().date, day_count(2024, 355));
    }
  }
}

// Wherever the blocks split the copy, at every offset and in blocks of
// every size, the verdict is the same as for the copy in one piece: the
// first line, a CR before an LF and a 1Ah may each fall on a boundary.
TEST(CopyCheck, SplitAtEveryOffset) {
  const std::vector<std::string> files = {
      copy_of(body) +
          "\x1A"
          "after",
      lf(copy_of(body)),
      copy_of(body, "\n") + "\r\n\n\r\r\n",
  };
  for (const std::string& file : files) {
    const verdict whole = check(file, {file.size()});
    for (size_t first = 1; first < file.size(); ++first) {
      EXPECT_EQ(check(file, {first, file.size()}), whole) << "split at " << first;
    }
    for (size_t size = 1; size <= 130; ++size) {
      EXPECT_EQ(check(file, {size}), whole) << "blocks of " << size;
    }
  }
}

}  // namespace
