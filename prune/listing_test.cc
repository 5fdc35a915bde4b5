/*
 * Checks how a listing is divided into lines and what the whole pass does with it, on a simulated
 * PC in place of DOS. The first tests open a line_reader on a simulated file and compare the lines
 * it gives and the blocks it reads. The later ones script what the command interpreter writes,
 * start the program with sim::run and judge it from outside: copies looked up, log of calls, exit
 * code, screen rows and files left. The simulated PC is shared state, so files and settings must
 * be in place before the reader is opened or the run started.
 */
#include "prune/listing.h"

#include <gtest/gtest.h>

#include "base/locations.h"
#include "tests/report_text.h"
#include "tests/sim_fixture.h"

namespace {

// A reader of a file of the simulated PC's folder, opened as the listing is.
line_reader reader_of(const char* name) {
  // The reader needs the size as well as the handle: at a used-up block it tells, without a read,
  // whether more data can follow. Constructing the reader already reads the first block, so the
  // file must exist by now.
  uint32_t size = 0;
  const platform::file_handle handle = platform::open_input(name, &size, locations::open_listing);
  return line_reader(handle, size);
}

// Divides bytes into lines the way the listing pass reads them: read_line
// until it finds the end of the data.
std::vector<std::string> read_lines(const std::string& bytes) {
  sim::reset();
  sim::add_file("LIST", bytes);
  line_reader reader = reader_of("LIST");
  std::vector<std::string> lines;
  // The text points into the reader's own buffer, which the next read_line overwrites, so its
  // bytes are copied into a string before the next call. They are taken by length, since read_line
  // puts no NUL behind them.
  text line = {};
  while (reader.read_line(&line)) lines.emplace_back(line.bytes, line.length);
  return lines;
}

// The length of the next line; -1 where read_line finds the end of the data.
int next_length(line_reader& reader) {
  text line = {};
  return reader.read_line(&line) ? line.length : -1;
}

// The whole file's bytes, and the lines read_line must give before it returns false. An empty
// string among them is an empty line, not the end of the data.
struct reader_case {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

std::string repeat(char c, size_t n) {
  return std::string(n, c);
}

TEST(LineReader, DividesBytesIntoLines) {
  // A literal is split after \x1A where a hex digit follows, because a hex escape takes in every
  // hex digit behind it. The cut cases count up to the 255th character: 254 letters and a blank
  // fill the line, so of "  ,,y" the first blank is kept, the second blank and one comma are
  // dropped, and ",y" starts the next line.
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
  // With CR LF behind them, 126 characters fill one block of 128 exactly. The look for further LFs
  // then has to read the next block; at the end of the file that read gives 0 bytes, and the
  // reader puts an end mark at the block's start itself.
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
      // The cut line ends the second block without a look at the byte
      // behind it, so only a read of the third block finds the end mark.
      {"a cut line filling the second block, 0x1A opening the third",
       "\r" + repeat('a', 255) + "\x1A",
       {"", repeat('a', 255)}},
      {"the same behind 0x1A blocks of padding",
       "\r" + repeat('a', 255) + repeat('\x1A', 128) + "\x1A",
       {"", repeat('a', 255)}},
  };
  for (const reader_case& c : cases) EXPECT_EQ(read_lines(c.bytes), c.lines) << c.name;
}

// The file is 1 + 255 + 2 = 258 bytes long, so it takes reads of 128, 128 and 2 bytes. Each
// expected entry holds the file, the bytes asked for and the bytes received.
TEST(LineReader, ReadsInBlocksOf128TheFirstAtTheOpening) {
  sim::reset();
  // An empty line, then 255 characters that end exactly at the end of the second block.
  sim::add_file("LIST", "\r" + repeat('a', 255) + "zz");
  line_reader reader = reader_of("LIST");
  // No line has been asked for yet: this read is the constructor's.
  EXPECT_EQ(sim::machine().reads, (std::vector<sim::read_call>{{"LIST", 128, 128}}));
  EXPECT_EQ(next_length(reader), 0);
  EXPECT_EQ(next_length(reader), 255);
  EXPECT_EQ(sim::machine().reads.size(), 2u);
  // The block is used up and the file is longer: not at the end, and nothing read.
  EXPECT_FALSE(reader.at_end());
  EXPECT_EQ(sim::machine().reads.size(), 2u);
  // The third read brings only the two letters, so the reader sets an end mark behind them. That
  // mark makes at_end true and ends the next read_line without a fourth read.
  EXPECT_EQ(next_length(reader), 2);
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(next_length(reader), -1);
  EXPECT_EQ(sim::machine().reads, (std::vector<sim::read_call>{
                                      {"LIST", 128, 128}, {"LIST", 128, 128}, {"LIST", 128, 2}}));
}

// The same file without its last two letters is 256 bytes long. After two reads the bytes read
// equal the size at opening, which is enough for at_end and read_line to report the end, so the
// count of reads stays at two.
TEST(LineReader, AtEndOfAUsedUpBlockLooksAtTheSizeNotTheNextBlock) {
  sim::reset();
  sim::add_file("LIST", "\r" + repeat('a', 255));
  line_reader reader = reader_of("LIST");
  next_length(reader);
  next_length(reader);
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(next_length(reader), -1);
  EXPECT_EQ(sim::machine().reads.size(), 2u);
}

// The listing pass, observed through what the rule does with the lines it is
// handed: each day a line names is looked up as a copy after the last line.
std::string header() {
  // Four lines, the first and last empty, 57 bytes in all. None has three digits where the rule
  // looks for a day, so they add no copy to the expected look-ups.
  return "\r\n Volume in drive C has no label\r\n Directory of  C:\\\r\n\r\n";
}

using ListingPass = SimTest;

// The look-ups are expected in rising order of day, because the rule collects the days in a set
// and walks it from the lowest after the last line.
struct pass_case {
  const char* name;
  std::string listing;
  std::vector<std::string> looked_up;
};

TEST_F(ListingPass, HandsOnEveryLineToTheEnd) {
  // In the last case 12 + 242 + 1 characters make a line of 255. It closes with a 1 and not a
  // blank, since a cut at a blank would look at the byte behind it and so read the third block
  // early.
  const pass_case cases[] = {
      {"header lines only", header(), {}},
      {"one line", "NODELIST 300", {"nodelist.300"}},
      {"one line and its line end", "NODELIST 300\r\n", {"nodelist.300"}},
      {"the first line names a copy", "NODELIST 310\r\n" + header(), {"nodelist.310"}},
      {"the lines after the header",
       header() + "NODELIST 300\r\nNODELIST 310\r\n",
       {"nodelist.300", "nodelist.310"}},
      {"no line end after the last",
       header() + "NODELIST 300\r\nNODELIST 310",
       {"nodelist.300", "nodelist.310"}},
      {"an empty line between file lines is passed over",
       header() + "NODELIST 300\r\n\r\nNODELIST 310\r\n",
       {"nodelist.300", "nodelist.310"}},
      {"0x1A ends the listing",
       header() + "NODELIST 300\r\n\x1A" + "NODELIST 310\r\n",
       {"nodelist.300"}},
      {"one line break", "\r\n", {}},
      // The file line is cut at its 255th character, the last of the second
      // block, and the end mark alone stands in the third.
      {"a line filling the second block, then 0x1A",
       "\r" + std::string("NODELIST 300") + std::string(242, ' ') + "1\x1A",
       {"nodelist.300"}},
  };
  for (const pass_case& c : cases) {
    sim::reset();
    // Both copies are there in each case, so the look-ups vary with the listing and not with the
    // folder. They lie 10 days apart, near enough for the rule to order them and end the run with
    // 0.
    for (const char* ext : {"300", "310"}) sim::add_file(std::string("NODELIST.") + ext);
    pc().shell = sim::interpreter::writes;
    pc().output = c.listing;
    EXPECT_EQ(sim::run(), 0) << c.name;
    EXPECT_EQ(pc().looked_up, c.looked_up) << c.name;
    EXPECT_EQ(sim::row_text(9), "Done.") << c.name;
    EXPECT_FALSE(sim::has_file("newestnl.$$$")) << c.name;
  }
}

TEST_F(ListingPass, TheCallsOfACompletedPassInOrder) {
  pc().shell = sim::interpreter::writes;
  pc().output = header() + "NODELIST 300     1  1-01-89  12:00a\r\n";
  sim::add_file("NODELIST.300");
  sim::run();
  std::vector<std::string> calls;
  // Screen output is left out of the comparison. Entries shorter than eight characters, such as
  // "close 5", simply compare unequal and are kept.
  for (const std::string& line : pc().log) {
    if (line.compare(0, 8, "teletype") != 0) calls.push_back(line);
  }
  // The listing is 57 + 37 = 94 bytes, so a single read of 128 takes it whole. It is closed and
  // removed before the first look-up. The copy is then read with 383 = 128 + 255, the reader's
  // block and line lent to the rule as one buffer.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "version", "grow block", "find_first newestnl.$$$ -> error 2",
                       "exec C:\\COMMAND.COM /C dir nodelist.* > newestnl.$$$",
                       "open NEWESTNL.$$$ -> handle 5", "size 5 -> 94", "read 5 128 -> 94",
                       "close 5", "find_first newestnl.$$$ -> NEWESTNL.$$$", "remove NEWESTNL.$$$",
                       "find_next -> error 18", "look_up nodelist.300 -> size 13",
                       // The copy's first block, for a header: it has none, and is kept.
                       "open NODELIST.300 -> handle 6", "size 6 -> 13", "read 6 383 -> 13",
                       "close 6", "exit 0"}));
}

// The setup is called after the reset and after both copies are added, so it may change settings,
// plan faults or add files of its own.
struct failure_case {
  const char* name;
  std::function<void(sim::pc&)> setup;
  int error_number;  // the report's, and the exit code
  platform::location where;
  bool listing_left;
};

TEST_F(ListingPass, FailuresEndTheRunWithTheirNumberAndLocation) {
  // Seven lines: four of the header, two that name copies and one that names none.
  const std::string seven = header() + "NODELIST 300\r\nNODELIST 310\r\nend\r\n";
  auto writes = [](std::string bytes) {
    return [bytes](sim::pc& p) {
      p.shell = sim::interpreter::writes;
      p.output = bytes;
    };
  };
  auto with_seven = [&](std::vector<sim::fault> faults) {
    // The listing and the faults are captured by value, because this function is called only
    // later, when the parameter no longer exists.
    return [seven, faults](sim::pc& p) {
      p.shell = sim::interpreter::writes;
      // The seven lines are 90 bytes and would fit one block. The 200 blanks make 290, so there is
      // a second read for a fault to strike.
      p.output = seven + std::string(200, ' ');
      // A fault names the call, which call of that name it strikes, the DOS error and the device
      // error, -1 for none. The second find_first is thus the one before the listing's deletion,
      // the first being the search for a stale listing.
      p.faults = faults;
    };
  };
  // The pass deletes the listing as its last step before the rule acts, so a failure from the
  // opening on leaves it in the folder. Failures at the interpreter's start leave none.
  const failure_case cases[] = {
      {"no COMSPEC", [](sim::pc& p) { p.environment.clear(); }, 5, locations::run_listing_command,
       false},
      {"COMSPEC set but empty names no interpreter",
       [](sim::pc& p) {
         p.environment = {{"COMSPEC", ""}};
       },
       5, locations::run_listing_command, false},
      {"COMSPEC in lower case is not COMSPEC",
       [](sim::pc& p) {
         p.environment = {{"comspec", "C:\\COMMAND.COM"}};
       },
       5, locations::run_listing_command, false},
      {"the interpreter is missing",
       [](sim::pc& p) { p.shell = sim::interpreter::fails_to_start, p.start_error = 2; }, 53,
       locations::run_listing_command, false},
      {"too little memory to start the interpreter",
       [](sim::pc& p) { p.shell = sim::interpreter::fails_to_start, p.start_error = 8; }, 7,
       locations::run_listing_command, false},
      {"the interpreter writes nothing",
       [](sim::pc& p) { p.shell = sim::interpreter::writes_nothing; }, 53, locations::open_listing,
       false},
      {"an empty listing", writes(""), 62, locations::read_file_line, true},
      {"the open is refused", with_seven({{"open", 1, 4, -1}}), 67, locations::open_listing, true},
      {"the size is refused", with_seven({{"size", 1, 6, -1}}), 51, locations::open_listing, true},
      {"the first read is refused", with_seven({{"read", 1, 5, -1}}), 75,
       locations::read_first_block, true},
      {"a later read is refused", with_seven({{"read", 2, 5, -1}}), 75, locations::read_next_block,
       true},
      {"the drive is not ready during a read, DOS says success", with_seven({{"read", 2, 0, 2}}),
       71, locations::read_next_block, true},
      {"the device error beats the DOS code", with_seven({{"read", 1, 5, 0}}), 70,
       locations::read_first_block, true},
      {"the close is refused", with_seven({{"close", 1, 6, -1}}), 51, locations::close_listing,
       true},
      {"the listing cannot be deleted", with_seven({{"remove", 1, 5, -1}}), 75,
       locations::delete_listing, true},
      {"the listing is gone before its deletion", with_seven({{"find_first", 2, 18, -1}}), 53,
       locations::delete_listing, true},
      {"a write-protected disk at the interpreter's start",
       [](sim::pc& p) {
         p.faults = {{"exec", 1, 0, 0}};
       },
       70, locations::run_listing_command, false},
      {"a listing left behind that is read-only",
       [](sim::pc& p) {
         // The interpreter is set to write nothing, so a listing found afterwards can only be the
         // stale one.
         sim::add_file("NEWESTNL.$$$", sim::dos3_listing({"300", "310"}), true);
         p.shell = sim::interpreter::writes_nothing;
       },
       75, locations::delete_stale_listing, true},
      {"a drive not ready at the search for a stale listing",
       [](sim::pc& p) {
         // DOS error 2 alone is the ordinary answer where no stale listing exists; the device
         // error beside it is what makes this a failure.
         p.faults = {{"find_first", 1, 2, 2}};
       },
       71, locations::delete_stale_listing, false},
  };
  for (const failure_case& c : cases) {
    sim::reset();
    sim::add_file("NODELIST.300");
    sim::add_file("NODELIST.310");
    c.setup(pc());
    EXPECT_EQ(sim::run(), c.error_number) << c.name;
    EXPECT_EQ(sim::row_text(10), report_text(c.error_number, c.where)) << c.name;
    // The row that shows "Done." after a completed run must stay empty.
    EXPECT_EQ(sim::row_text(9), "") << c.name;
    EXPECT_EQ(sim::has_file("newestnl.$$$"), c.listing_left) << c.name;
    // 4Ch is the DOS call that ends a program with an exit code.
    EXPECT_EQ(pc().ended_by, "4Ch") << c.name;
    EXPECT_EQ(sim::calls("report").size(), 1u) << c.name;
  }
}

TEST_F(ListingPass, OnlyThisRunsListingIsRead) {
  struct stale_case {
    const char* name;
    sim::interpreter shell;
    int exit_code;
    std::vector<std::string> left;
  };
  // In the first case the fresh listing names 300 and 310, so 310 is kept and 300 deleted. In the
  // second the opening fails with 53 before the rule judges a copy, so both stay.
  const stale_case cases[] = {
      {"the interpreter lists the folder", sim::interpreter::lists_dos3, 0, {"NODELIST.310"}},
      {"the interpreter writes nothing: the stale listing is gone, not read",
       sim::interpreter::writes_nothing,
       53,
       {"NODELIST.300", "NODELIST.310"}},
  };
  for (const stale_case& c : cases) {
    sim::reset();
    // Left by an earlier run: it would delete nodelist.300 and then fail at 305.
    sim::add_file("NEWESTNL.$$$", sim::dos3_listing({"300", "305", "310"}));
    sim::add_file("NODELIST.300");
    sim::add_file("NODELIST.310");
    pc().shell = c.shell;
    EXPECT_EQ(sim::run(), c.exit_code) << c.name;
    EXPECT_EQ(sim::file_names(), c.left) << c.name;
    // This alone would also hold if only this run's own listing were removed, as that too goes
    // before the copies. The comparison of places in the log settles that the first removal came
    // before the interpreter started.
    EXPECT_EQ(pc().removed.front(), "NEWESTNL.$$$") << c.name;
    // Deleted before the interpreter ran.
    EXPECT_LT(std::find(pc().log.begin(), pc().log.end(), "remove NEWESTNL.$$$") - pc().log.begin(),
              std::find_if(pc().log.begin(), pc().log.end(),
                           [](const std::string& l) { return l.rfind("exec ", 0) == 0; }) -
                  pc().log.begin())
        << c.name;
  }
}

}  // namespace
