#include "prune/diff_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string old_header =
    ";A FidoNet Nodelist for Friday, December 20, 2024 -- Day number 355 : 21644\r\n";
const std::string new_header =
    ";A FidoNet Nodelist for Friday, December 27, 2024 -- Day number 362 : 04711";

// A diff as a network publishes one: the old header, then the new list made
// from it, its header replaced and a line added at its end.
const std::string diff = old_header + "D1\r\nA1\r\n" + new_header +
                         "\r\nC3\r\n"
                         "A2\r\n"
                         "Host,2,Added_Net,Nowhere,Test_Sysop,-Unpublished-,300,CM\r\n"
                         ";S a comment\r\n"
                         "D1\r\n";

std::string lf(std::string s) {
  for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 1);
  return s;
}

// The diff with the first occurrence of from replaced by to.
std::string changed(const std::string& from, const std::string& to) {
  std::string s = diff;
  s.replace(s.find(from), from.size(), to);
  return s;
}

struct verdict {
  bool whole;
  bool looks_like_diff;
  std::string header_line;
  bool operator==(const verdict& o) const {
    return whole == o.whole && looks_like_diff == o.looks_like_diff && header_line == o.header_line;
  }
};

// The diff fed in blocks of the given sizes, the last one repeated to its end.
verdict check(const std::string& file, const std::vector<size_t>& blocks) {
  diff_check d;
  size_t at = 0;
  for (size_t i = 0; at < file.size(); ++i) {
    const size_t n = std::min(blocks[std::min(i, blocks.size() - 1)], file.size() - at);
    d.feed(file.data() + at, static_cast<uint16_t>(n));
    at += n;
  }
  const text line = d.new_header_line();
  return {d.whole(), d.looks_like_diff(), std::string(line.bytes, line.length)};
}

TEST(DiffCheck, TableOfDiffs) {
  const std::string cut_in_block = diff.substr(0, diff.find(";S a comment"));
  struct row {
    const char* name;
    std::string file;
    bool whole, looks_like_diff;
    std::string header_line;
  };
  const row rows[] = {
      {"whole", diff, true, true, new_header},
      {"LF-only lines", lf(diff), true, true, new_header},
      {"a trailing 1Ah", diff + "\x1A", true, true, new_header},
      {"bytes after the 1Ah", diff + "\x1A" + "garbage", true, true, new_header},
      {"blanks and a tab after a number", changed("C3\r\n", "C3 \t \r\n"), true, true, new_header},
      {"the largest count", changed("C3\r\n", "C32767\r\n"), true, true, new_header},
      {"cut inside an A block", cut_in_block, false, true, new_header},
      {"cut inside a command", diff.substr(0, diff.size() - 2), false, true, new_header},
      {"a last line without its LF", diff.substr(0, diff.size() - 1), false, true, new_header},
      {"a count past the end", changed("A2\r\n", "A4\r\n"), false, true, new_header},
      {"a count above 32767", changed("C3\r\n", "C32768\r\n"), false, true, new_header},
      {"a count of 0", changed("C3\r\n", "C0\r\n"), false, true, new_header},
      {"a bad command", changed("C3\r\n", "X3\r\n"), false, true, new_header},
      {"a small letter", changed("C3\r\n", "c3\r\n"), false, true, new_header},
      {"a letter without a number", changed("C3\r\n", "C\r\n"), false, true, new_header},
      {"a blank between letter and number", changed("C3\r\n", "C 3\r\n"), false, true, new_header},
      {"a word after the number", changed("C3\r\n", "C3 lines\r\n"), false, true, new_header},
      {"a CR alone", changed("C3\r\n", "C3\rD1\r\n"), false, true, new_header},
      {"an empty line", changed("C3\r\n", "C3\r\n\r\n"), false, true, new_header},
      {"a 1Ah inside an A block", cut_in_block + "\x1A", false, true, new_header},
      {"a bad first command", changed("D1\r\n", "X1\r\n"), false, false, ""},
      {"no A", old_header + "C5\r\nD1\r\n", false, true, ""},
      {"only the old header", old_header, false, false, ""},
      {"cut in the old header", old_header.substr(0, 20), false, false, ""},
      {"empty", "", false, false, ""},
      {"a list", old_header + ";S A test list\r\nZone,99,Test,Nowhere,Sysop,-Unpublished-,300\r\n",
       false, false, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(check(r.file, {128}), (verdict{r.whole, r.looks_like_diff, r.header_line}));
  }
}

// The new list's header is read as a list's first line is, date and all.
TEST(DiffCheck, TheNewListsHeader) {
  diff_check d;
  d.feed(diff.data(), static_cast<uint16_t>(diff.size()));
  ASSERT_TRUE(d.whole());
  EXPECT_TRUE(d.new_header().checked);
  EXPECT_EQ(d.new_header().crc, 4711);
  EXPECT_EQ(d.new_header_day().year, 2024);
  EXPECT_EQ(d.new_header_day().day, 362);
  EXPECT_EQ(d.new_date().date, day_count(2024, 362));

  // A header line too long for a header is none, though the diff is whole.
  const std::string long_line = changed(new_header, ";A " + std::string(300, '-') + " : 1");
  diff_check long_diff;
  long_diff.feed(long_line.data(), static_cast<uint16_t>(long_line.size()));
  EXPECT_TRUE(long_diff.whole());
  EXPECT_FALSE(long_diff.new_header().found);
  EXPECT_EQ(long_diff.new_header_day().year, 0);
}

// The second line tells a diff from a list after the first block, before
// the rest is read.
TEST(DiffCheck, SecondLineTellsADiffFromTheFirstBlock) {
  diff_check d;
  d.feed(diff.data(), static_cast<uint16_t>(old_header.size() + 3));
  EXPECT_FALSE(d.looks_like_diff());  // the second line's LF not yet read
  d.feed(diff.data() + old_header.size() + 3, 1);
  EXPECT_TRUE(d.looks_like_diff());
  EXPECT_FALSE(d.whole());
}

// Wherever the blocks split the diff, the verdict is the same as for the
// diff in one piece: a CR before an LF, a command's digits and a 1Ah may
// each fall on a boundary.
TEST(DiffCheck, SplitAtEveryOffset) {
  for (const std::string& file :
       {diff + "\x1A", lf(diff), diff.substr(0, diff.size() - 3), changed("C3", "C32768")}) {
    const verdict whole = check(file, {file.size()});
    for (size_t first = 1; first < file.size(); ++first) {
      EXPECT_EQ(check(file, {first, file.size()}), whole) << "split at " << first;
    }
    for (size_t size = 1; size <= 40; ++size) {
      EXPECT_EQ(check(file, {size}), whole) << "blocks of " << size;
    }
  }
}

}  // namespace
