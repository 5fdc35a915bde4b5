#include "prune/listing.h"

#include <gtest/gtest.h>

#include "run/locations.h"
#include "tests/sim_fixture.h"

namespace {

// Divides bytes into lines the way the listing pass reads them: read_line
// while the reader is not at the end of the data.
std::vector<std::string> read_lines(const std::string& bytes) {
  sim::reset();
  sim::add_file("LIST", bytes);
  line_reader reader("LIST", 1, 2);
  std::vector<std::string> lines;
  while (!reader.at_end()) {
    const text line = reader.read_line(3);
    lines.emplace_back(line.bytes, line.length);
  }
  return lines;
}

struct reader_case {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

std::string repeat(char c, size_t n) {
  return std::string(n, c);
}

TEST(LineReader, DividesBytesIntoLines) {
  const reader_case cases[] = {
      {"CR LF ends lines", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"a last line without terminator", "ab\r\ncd", {"ab", "cd"}},
      {"CR alone ends a line", "ab\rcd\r", {"ab", "cd"}},
      {"CR LF LF: the second LF is dropped too", "ab\r\n\ncd\r\n", {"ab", "cd"}},
      {"CR LF CR LF gives an empty line", "ab\r\n\r\ncd\r\n", {"ab", "", "cd"}},
      {"LF-only lines run on to the next CR", "ab\ncd\nef\r\ngh", {"ab\ncd\nef", "gh"}},
      {"an LF CR pair stays inside the line", "ab\n\rcd\r\n", {"ab\n\rcd"}},
      {"0x1A ends the data in the middle of a line",
       "ab\r\ncd\x1A"
       "ef\r\n",
       {"ab", "cd"}},
      {"0x1A right after a line end",
       "ab\r\n\x1A"
       "cd",
       {"ab"}},
      {"a lone LF at the start is a character", "\nab\r\n", {"\nab"}},
      {"300 characters, the 255th a letter: cut, the rest a line of its own",
       repeat('x', 300) + "\r\nz\r\n",
       {repeat('x', 255), repeat('x', 45), "z"}},
      {"cut at a blank: blanks and tabs dropped, then the line end",
       repeat('x', 254) + " " + " \t  \r\nz\r\n",
       {repeat('x', 254) + " ", "z"}},
      {"cut at a blank: blanks, then one comma dropped",
       repeat('x', 254) + "  ,,y\r\n",
       {repeat('x', 254) + " ", ",y"}},
      {"cut at a tab: an LF CR LF line end dropped",
       repeat('x', 254) + "\t\n\r\nz",
       {repeat('x', 254) + "\t", "z"}},
      {"cut at a double quote: blanks then text kept",
       repeat('x', 254) + "\"  y\r\n",
       {repeat('x', 254) + "\"", "y"}},
      {"cut at an LF: a CR and the LFs behind it dropped",
       repeat('x', 254) + "\n\r\n\nz",
       {repeat('x', 254) + "\n", "z"}},
      {"cut at an LF: a following letter kept",
       repeat('x', 254) + "\nz\r\n",
       {repeat('x', 254) + "\n", "z"}},
      {"cut at a CR that follows an LF: the LFs after it dropped",
       repeat('x', 253) + "\n\r\n\nz",
       {repeat('x', 253) + "\n\r", "z"}},
      {"cut at a letter: the line end that follows ends an empty line",
       repeat('x', 255) + "\r\nz",
       {repeat('x', 255), "", "z"}},
      {"cut at a letter: blanks after it kept",
       repeat('x', 255) + "  y",
       {repeat('x', 255), "  y"}},
  };
  for (const reader_case& c : cases) EXPECT_EQ(read_lines(c.bytes), c.lines) << c.name;
}

TEST(LineReader, BlockEdges) {
  const std::string line126 = repeat('a', 126);
  const reader_case cases[] = {
      {"a line across two blocks",
       repeat('a', 100) + "\r\n" + repeat('b', 100) + "\r\n",
       {repeat('a', 100), repeat('b', 100)}},
      {"exactly 128 bytes ending in CR LF", line126 + "\r\n", {line126}},
      {"exactly 256 bytes", line126 + "\r\n" + line126 + "\r\n", {line126, line126}},
      {"CR as byte 128 and LF as byte 129",
       repeat('a', 127) + "\r\nb\r\n",
       {repeat('a', 127), "b"}},
      {"0x1A beginning the second block", line126 + "\r\n\x1A" + "more\r\n", {line126}},
  };
  for (const reader_case& c : cases) EXPECT_EQ(read_lines(c.bytes), c.lines) << c.name;
}

TEST(LineReader, ReadsInBlocksOf128TheFirstAtTheOpening) {
  sim::reset();
  // An empty line, then 255 characters that end exactly at the end of the second block.
  sim::add_file("LIST", "\r" + repeat('a', 255) + "zz");
  line_reader reader("LIST", 1, 2);
  EXPECT_EQ(sim::calls("read "), std::vector<std::string>{"read 5 128 -> 128"});
  EXPECT_EQ(reader.read_line(3).length, 0);
  EXPECT_EQ(reader.read_line(3).length, 255);
  EXPECT_EQ(sim::calls("read ").size(), 2u);
  // The block is used up and the file is longer: not at the end, and nothing read.
  EXPECT_FALSE(reader.at_end());
  EXPECT_EQ(sim::calls("read ").size(), 2u);
  EXPECT_EQ(reader.read_line(3).length, 2);
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(sim::calls("read "), (std::vector<std::string>{"read 5 128 -> 128", "read 5 128 -> 128",
                                                           "read 5 128 -> 2"}));
}

TEST(LineReader, AtEndOfAUsedUpBlockLooksAtTheSizeNotTheNextBlock) {
  sim::reset();
  sim::add_file("LIST", "\r" + repeat('a', 255));
  line_reader reader("LIST", 1, 2);
  reader.read_line(3);
  reader.read_line(3);
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(sim::calls("read ").size(), 2u);
}

// The listing pass, observed through what the rule does with the lines it is
// handed: a line "NODELIST 000" makes the rule delete nodelist.000, which
// does not exist, so a line handed on that should not be ends the run with 53.
std::string header() {
  return "\r\n Volume in drive C has no label\r\n Directory of  C:\\\r\n\r\n";
}
const std::string probe = "NODELIST 000     1  1-01-89  12:00a";

using ListingPass = SimTest;

struct pass_case {
  const char* name;
  std::string listing;
  std::vector<std::string> deletions;  // the names handed to delete_file, listing file last
};

TEST_F(ListingPass, HandsOnTheLinesBetweenTheHeaderAndTheLast) {
  const pass_case cases[] = {
      {"exactly four lines", header(), {"newestnl.$$$"}},
      {"four lines without a final line end", "a\r\nb\r\nc\r\nd", {"newestnl.$$$"}},
      {"five lines", header() + probe + "\r\n", {"newestnl.$$$"}},
      {"seven lines: lines 5 and 6",
       header() + "NODELIST 300\r\nNODELIST 310\r\n" + probe + "\r\n",
       {"nodelist.300", "newestnl.$$$"}},
      {"seven lines, no line end after the last",
       header() + "NODELIST 300\r\nNODELIST 310\r\n" + probe,
       {"nodelist.300", "newestnl.$$$"}},
      {"an empty line between file lines reaches the rule and is passed over",
       header() + "NODELIST 300\r\n\r\nNODELIST 310\r\n" + probe,
       {"nodelist.300", "newestnl.$$$"}},
      {"0x1A ends the listing: the line it cuts is the last",
       header() + "NODELIST 300\r\nNODELIST 310\r\n" + probe + "\x1A" + "NODELIST 320\r\n",
       {"nodelist.300", "newestnl.$$$"}},
  };
  for (const pass_case& c : cases) {
    sim::reset();
    for (const char* ext : {"300", "310"}) sim::add_file(std::string("NODELIST.") + ext);
    pc().shell = sim::interpreter::writes;
    pc().output = c.listing;
    EXPECT_EQ(sim::run(), 0) << c.name;
    std::vector<std::string> deleted;
    for (const std::string& call : sim::calls("find_first ")) {
      deleted.push_back(call.substr(11, call.find(" -> ") - 11));
    }
    EXPECT_EQ(deleted, c.deletions) << c.name;
    EXPECT_EQ(sim::row_text(9), "Done.") << c.name;
    EXPECT_FALSE(sim::has_file("newestnl.$$$")) << c.name;
  }
}

TEST_F(ListingPass, TheCallsOfACompletedPassInOrder) {
  pc().shell = sim::interpreter::writes;
  pc().output = header() + "end\r\n";
  sim::run();
  std::vector<std::string> calls;
  for (const std::string& line : pc().log) {
    if (line.compare(0, 8, "teletype") != 0) calls.push_back(line);
  }
  EXPECT_EQ(calls,
            (std::vector<std::string>{
                "version", "grow block", "exec C:\\COMMAND.COM /C dir nodelist.* > newestnl.$$$",
                "open NEWESTNL.$$$ -> handle 5", "size 5 -> 62", "read 5 128 -> 62", "close 5",
                "find_first newestnl.$$$ -> NEWESTNL.$$$", "remove NEWESTNL.$$$",
                "find_next -> error 18", "exit 0"}));
}

struct failure_case {
  const char* name;
  std::function<void(sim::pc&)> setup;
  std::string report;
  bool listing_left;
};

TEST_F(ListingPass, FailuresEndTheRunWithTheirNumberAndLocation) {
  const std::string seven = header() + "NODELIST 300\r\nNODELIST 310\r\nend\r\n";
  auto writes = [](std::string bytes) {
    return [bytes](sim::pc& p) {
      p.shell = sim::interpreter::writes;
      p.output = bytes;
    };
  };
  auto with_seven = [&](std::vector<sim::fault> faults) {
    return [seven, faults](sim::pc& p) {
      p.shell = sim::interpreter::writes;
      p.output = seven + std::string(200, ' ');
      p.faults = faults;
    };
  };
  const failure_case cases[] = {
      {"no COMSPEC", [](sim::pc& p) { p.environment.clear(); }, "Error 5  at pgm-ctr: 272", false},
      {"COMSPEC in lower case is not COMSPEC",
       [](sim::pc& p) {
         p.environment = {{"comspec", "C:\\COMMAND.COM"}};
       },
       "Error 5  at pgm-ctr: 272", false},
      {"the interpreter is missing",
       [](sim::pc& p) { p.shell = sim::interpreter::fails_to_start, p.start_error = 2; },
       "Error 53  at pgm-ctr: 272", false},
      {"too little memory to start the interpreter",
       [](sim::pc& p) { p.shell = sim::interpreter::fails_to_start, p.start_error = 8; },
       "Error 7  at pgm-ctr: 272", false},
      {"the interpreter writes nothing",
       [](sim::pc& p) { p.shell = sim::interpreter::writes_nothing; }, "Error 53  at pgm-ctr: 292",
       false},
      {"an empty listing", writes(""), "Error 62  at pgm-ctr: 352", true},
      {"three lines", writes("a\r\nb\r\nc\r\n"), "Error 62  at pgm-ctr: 352", true},
      {"the open is refused", with_seven({{"open", 1, 4, -1}}), "Error 67  at pgm-ctr: 292", true},
      {"the size is refused", with_seven({{"size", 1, 6, -1}}), "Error 51  at pgm-ctr: 292", true},
      {"the first read is refused", with_seven({{"read", 1, 5, -1}}), "Error 75  at pgm-ctr: 312",
       true},
      {"a later read is refused", with_seven({{"read", 2, 5, -1}}), "Error 75  at pgm-ctr: 332",
       true},
      {"the drive is not ready during a read, DOS says success", with_seven({{"read", 2, 0, 2}}),
       "Error 71  at pgm-ctr: 332", true},
      {"the device error beats the DOS code", with_seven({{"read", 1, 5, 0}}),
       "Error 70  at pgm-ctr: 312", true},
      {"the close is refused", with_seven({{"close", 1, 6, -1}}), "Error 51  at pgm-ctr: 392",
       true},
      {"the listing cannot be deleted", with_seven({{"remove", 2, 5, -1}}),
       "Error 75  at pgm-ctr: 412", true},
      {"the listing is gone before its deletion", with_seven({{"find_first", 2, 18, -1}}),
       "Error 53  at pgm-ctr: 412", true},
      {"a write-protected disk at the interpreter's start",
       [](sim::pc& p) {
         p.faults = {{"exec", 1, 0, 0}};
       },
       "Error 70  at pgm-ctr: 272", false},
  };
  for (const failure_case& c : cases) {
    sim::reset();
    sim::add_file("NODELIST.300");
    sim::add_file("NODELIST.310");
    c.setup(pc());
    EXPECT_EQ(sim::run(), 0) << c.name;
    EXPECT_EQ(sim::row_text(10), c.report) << c.name;
    EXPECT_EQ(sim::row_text(9), "") << c.name;
    EXPECT_EQ(sim::has_file("newestnl.$$$"), c.listing_left) << c.name;
    EXPECT_EQ(pc().ended_by, "4Ch") << c.name;
    EXPECT_EQ(sim::calls("report").size(), 1u) << c.name;
  }
}

TEST_F(ListingPass, AListingLeftByAnEarlierRunIsReplaced) {
  sim::add_file("NEWESTNL.$$$", "stale\r\nstale\r\n");
  sim::add_file("NODELIST.300");
  sim::add_file("NODELIST.310");
  EXPECT_EQ(sim::run(), 0);
  EXPECT_EQ(sim::file_names(), std::vector<std::string>{"NODELIST.310"});
}

}  // namespace
