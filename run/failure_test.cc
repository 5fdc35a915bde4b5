/*
 * Checks how a run that cannot finish tells so: the text of the report, its place on the screen,
 * and the exit code and files it leaves. The report text is composed directly, and its drawing is
 * tested from different cursor rows and screen sizes. The other tests run the whole program, with
 * faults set on the simulated PC or with start-up conditions that make it refuse. A failing run
 * draws a report on the screen, while a refused start writes to standard output and leaves the
 * screen alone.
 */
#include "run/failure.h"

#include <gtest/gtest.h>

#include <set>

#include "base/locations.h"
#include "tests/report_text.h"
#include "tests/sim_fixture.h"

namespace {

// compose_report writes no terminator, so the string is built from the length it returns. The
// longest report, with 65535 and a location of ten digits, takes 5 + 7 + 12 + 12 = 36 of the 40
// bytes.
std::string report(uint16_t error_number, platform::location where) {
  char out[report_capacity];
  return std::string(out, compose_report(error_number, where, out));
}

// Two blanks stand before "at": one closes the number and one opens the next piece. The size of 24
// is 5 + 4 + 12 + 3 and counts the blank at the end. The largest location has ten digits, as many
// as the digit buffer holds.
TEST(Report, FourPiecesInTheNumberFormat) {
  EXPECT_EQ(report(53, 7), "Error 53  at pgm-ctr: 7 ");
  EXPECT_EQ(report(53, 7).size(), 24u);
  EXPECT_EQ(report(5, 0), "Error 5  at pgm-ctr: 0 ");
  EXPECT_EQ(report(255, 4294967295u), "Error 255  at pgm-ctr: 4294967295 ");
}

// The report names its call site by number alone, so two sites with one value could not be told
// apart.
TEST(Locations, NoTwoCallSitesAlike) {
  std::set<platform::location> values;
  std::set<std::string> names;
  for (const locations::named_location& l : locations::all) {
    // insert gives false in second when the value was already there.
    EXPECT_TRUE(values.insert(l.value).second) << l.name << " has the value of another";
    EXPECT_TRUE(names.insert(l.name).second) << l.name << " is named twice";
  }
  // Without this, an empty table would pass the loop unnoticed.
  EXPECT_FALSE(values.empty());
}

// The report drawn by the simulated video, from each starting row.
// The drawing is the one the DOS program runs (text_screen::draw_report),
// here over the simulated PC's BIOS data and text buffer.
class ReportPlace : public SimTest {
 protected:
  // Each row gets its own letter, so a test can tell which row moved where: row 10 is all K and
  // row 11 all L. The attribute 0x1E marks cells that the report has not touched.
  void fill_screen() {
    for (int r = 0; r < sim::rows; ++r) {
      for (int c = 0; c < sim::columns; ++c) {
        pc().screen[r][c] = sim::cell{static_cast<uint8_t>('A' + r), 0x1E};
      }
    }
  }
};

TEST_F(ReportPlace, BelowTheCursorRowKeepingTheRestOfTheRow) {
  fill_screen();
  sim::place_cursor(10, 40);
  platform::report_out("Error 5 ", 8);
  EXPECT_EQ(sim::row_text(10), std::string(80, 'K'));
  // Only the eight cells of the report change; the other 72 keep their letter and, as checked
  // below, their attribute.
  EXPECT_EQ(sim::row_text(11), "Error 5 " + std::string(72, 'L'));
  EXPECT_EQ(pc().screen[11][0].attribute, sim::normal_attribute);
  EXPECT_EQ(pc().screen[11][8].attribute, 0x1E);
  EXPECT_EQ(pc().row, 11);
  EXPECT_EQ(pc().column, 8);
}

TEST_F(ReportPlace, FromRow24Or25RowsOneTo24ScrollAndRow25StaysAsItWas) {
  // Rows count from 0 here and from 1 in the test's name, so these are rows 24 and 25. From both,
  // the report lands on row 23 after one scroll: B moves up to row 0 and X to row 22, while Y on
  // row 24 stays.
  for (int start : {23, 24}) {
    sim::reset();
    fill_screen();
    sim::place_cursor(start, 3);
    platform::report_out("Error 5 ", 8);
    EXPECT_EQ(sim::row_text(0), std::string(80, 'B')) << start;
    EXPECT_EQ(sim::row_text(22), std::string(80, 'X')) << start;
    // Eight characters were drawn, but row_text leaves out the blanks at the end of a row.
    EXPECT_EQ(sim::row_text(23), "Error 5") << start;
    EXPECT_EQ(pc().screen[23][79].attribute, sim::normal_attribute);
    EXPECT_EQ(sim::row_text(24), std::string(80, 'Y')) << start;
    EXPECT_EQ(pc().screen[24][0].attribute, 0x1E);
    EXPECT_EQ(pc().row, 23);
    EXPECT_EQ(pc().column, 8);
  }
}

TEST_F(ReportPlace, OnEveryTextScreenTheLastTwoRowsScrollAndTheLastStays) {
  struct shape_case {
    const char* name;
    int columns, rows, start_row, report_row;
    bool scrolled;
  };
  // The report goes on the row below the cursor, but no lower than the last row but one; where it
  // would, the rows above the last scroll up by one. With 50 rows, start row 23 gives 24 without
  // scrolling, and start row 48 gives 48 with it.
  const shape_case cases[] = {
      {"40 columns, from the middle", 40, 25, 10, 11, false},
      {"40 columns, from the bottom row", 40, 25, 24, 23, true},
      {"50 rows, from row 24: no scrolling there", 80, 50, 23, 24, false},
      {"50 rows, from the last but one", 80, 50, 48, 48, true},
      {"50 rows, from the bottom row", 80, 50, 49, 48, true},
      {"43 rows, from the bottom row", 80, 43, 42, 41, true},
  };
  for (const shape_case& c : cases) {
    sim::reset();
    pc().screen_columns = c.columns;
    pc().screen_rows = c.rows;
    for (int r = 0; r < c.rows; ++r) {
      for (int col = 0; col < c.columns; ++col) {
        // The letters start again after 26 rows, which keeps 50 rows within A to Z. Neighbouring
        // rows still differ, so a scroll by one row shows.
        pc().screen[r][col] = sim::cell{static_cast<uint8_t>('A' + r % 26), 0x1E};
      }
    }
    sim::place_cursor(c.start_row, 5);
    // report_text lacks the blank that closes the report, so it is added here and left out again
    // when the row is compared.
    const std::string shown = report_text(53, locations::open_listing) + " ";
    platform::report_out(shown.data(), static_cast<uint16_t>(shown.size()));
    EXPECT_EQ(pc().row, c.report_row) << c.name;
    EXPECT_EQ(pc().column, static_cast<int>(shown.size())) << c.name;
    EXPECT_EQ(sim::row_text(c.report_row).substr(0, shown.size() - 1),
              shown.substr(0, shown.size() - 1))
        << c.name;
    // The last row keeps what it showed; above the report, the rows moved up by one or not.
    EXPECT_EQ(sim::row_text(c.rows - 1), std::string(c.columns, 'A' + (c.rows - 1) % 26)) << c.name;
    EXPECT_EQ(pc().screen[0][0].glyph, c.scrolled ? 'B' : 'A') << c.name;
  }
}

// Whole runs that fail.
using FailRun = SimTest;

// A run without COMSPEC, from a starting row: the banner stays, the report
// stands below the blank line that ends it, and the run ends with error 5.
struct fail_place_case {
  const char* name;
  int start_row;
  int working_row;  // of "Working, keep your shirt on..."
  int report_row;
};

TEST_F(FailRun, LeavesTheBannerReportsOnceAndEndsWithTheErrorNumber) {
  // From the top row the working line is on 7 and the cursor on 9, so the report takes row 10.
  // From the bottom row the working line is on 22 and the cursor on 24; the report scrolls the
  // screen once, which moves that line to 21, and takes row 23.
  const fail_place_case cases[] = {
      {"from the top row", 0, 7, 10},
      {"from the bottom row the report stands on row 24", 24, 21, 23},
  };
  for (const fail_place_case& c : cases) {
    sim::reset();
    // Without an environment there is no COMSPEC, which is what makes the run fail.
    pc().environment.clear();
    sim::place_cursor(c.start_row, 0);
    EXPECT_EQ(sim::run(), 5) << c.name;
    EXPECT_EQ(sim::row_text(c.working_row), "Working, keep your shirt on...") << c.name;
    EXPECT_EQ(sim::row_text(c.report_row - 1), "") << c.name;
    EXPECT_EQ(sim::row_text(c.report_row), "Error 5  at pgm-ctr: 272") << c.name;  // the format
    EXPECT_EQ(pc().row, c.report_row) << c.name;
    // The report is 5 + 3 + 12 + 5 = 25 characters long with its closing blank, so the cursor
    // stops in column 25.
    EXPECT_EQ(pc().column, 25) << c.name;  // right after the closing blank
    EXPECT_EQ(sim::row_text(c.report_row + 1), "") << c.name;
    EXPECT_EQ(pc().ended_by, "4Ch") << c.name;
    EXPECT_EQ(pc().standard_output, "") << c.name;
    EXPECT_EQ(sim::calls("report").size(), 1u) << c.name;
  }
}

TEST_F(FailRun, AFailingCloseAfterTheReportStartsNoSecondReport) {
  // The first read fails, and then so does the close that fail_run makes after drawing its report.
  // The exit code must stay that of the read.
  pc().faults = {{"read", 1, 5, -1}, {"close", 1, 6, -1}};
  EXPECT_EQ(sim::run(), 75);
  EXPECT_EQ(
      sim::calls("report"),
      std::vector<std::string>{"report " + report_text(75, locations::read_first_block) + " "});
  // Tried once, by the report's closing, and not again.
  EXPECT_EQ(pc().closed, std::vector<std::string>{"newestnl.$$$"});
  EXPECT_EQ(sim::calls("exit"), std::vector<std::string>{"exit 75"});
  // fail_run closes the listing file but does not delete it.
  EXPECT_TRUE(sim::has_file("newestnl.$$$"));
}

// The start-up refusals.
struct refusal_case {
  const char* name;
  uint8_t dos_major;
  std::string command_tail;
  uint16_t free_paragraphs;
  const char* message;
  // Whether the run got as far as asking DOS for memory; it is false where the version or the
  // argument already refused it.
  bool memory_asked;
  int exit_code;
  const char* ended_by;  // DOS 1 knows only 00h, which gives no exit code
};

using Refusal = SimTest;

TEST_F(Refusal, WritesItsMessageToStandardOutputAndNothingOnTheScreen) {
  const char* const usage =
      "Usage: TARNSWEP [LISTNAME [DIFFNAME]]  (NODELIST where none is given)\r\n";
  // The checks run in a fixed order, version, argument, memory, and the rows with two faults show
  // that the first one decides. Memory is counted in paragraphs of 16 bytes: 0x9000 is 589,824
  // bytes and 0x03FF is 16,368. A list's name may have at most eight characters and no dot.
  const refusal_case cases[] = {
      {"DOS 1", 1, "", 0x9000, "Requires DOS #2.XX/3.XX", false, 0, "00h"},
      {"DOS 1 with too little memory too: only the first test is made", 1, "", 0x0010,
       "Requires DOS #2.XX/3.XX", false, 0, "00h"},
      {"too little memory", 3, "", 0x03FF, "Program too big to fit in memory", true, 7, "4Ch"},
      {"too little memory on DOS 2", 2, "", 0x0001, "Program too big to fit in memory", true, 7,
       "4Ch"},
      {"asking for help", 3, " /?", 0x9000, usage, false, 2, "4Ch"},
      {"a folder named", 5, " C:\\FIDO", 0x9000, usage, false, 2, "4Ch"},
      {"three words after blanks and a tab", 3, " \t x y z", 0x9000, usage, false, 2, "4Ch"},
      {"a list's name with a dot", 3, " FSX.NET", 0x9000, usage, false, 2, "4Ch"},
      {"a list's name of nine characters", 3, " NODELISTS", 0x9000, usage, false, 2, "4Ch"},
      {"an argument with too little memory: the usage comes first", 2, " /x", 0x0001, usage, false,
       2, "4Ch"},
      {"an argument on DOS 1: the version comes first", 1, " /?", 0x9000, "Requires DOS #2.XX/3.XX",
       false, 0, "00h"},
  };
  for (const refusal_case& c : cases) {
    sim::reset();
    pc().dos_major = c.dos_major;
    pc().command_tail = c.command_tail;
    pc().free_paragraphs = c.free_paragraphs;
    // A starting row other than 0 makes any output on the screen show, since it would move the
    // cursor from row 2.
    sim::place_cursor(2, 0);
    EXPECT_EQ(sim::run(), c.exit_code) << c.name;
    EXPECT_EQ(pc().standard_output, c.message) << c.name;
    EXPECT_EQ(pc().ended_by, c.ended_by) << c.name;
    EXPECT_TRUE(pc().teletype_calls.empty()) << c.name;
    EXPECT_EQ(sim::row_text(2), "") << c.name;
    EXPECT_EQ(pc().row, 2) << c.name;
    EXPECT_EQ(sim::calls("grow block").size(), c.memory_asked ? 1u : 0u) << c.name;
    EXPECT_TRUE(sim::calls("exec").empty()) << c.name;
  }
}

// The program's request for all memory fails with 8 and the largest block on
// a sound DOS. Any other answer leaves no size to trust: the start is refused
// with the DOS error's number, on standard output alone, and nothing is
// touched. The checks before it still come first.
TEST_F(Refusal, AResizeFailingForAnotherReasonIsRefusedWithItsError) {
  struct row {
    const char* name;
    uint8_t dos_major;
    const char* command_tail;
    uint16_t grow_error;
    const char* message;
    int exit_code;
  };
  const char* const usage =
      "Usage: TARNSWEP [LISTNAME [DIFFNAME]]  (NODELIST where none is given)\r\n";
  const row rows[] = {
      {"memory control blocks destroyed", 3, "", 7, "Memory allocation error", 51},
      {"memory block address not valid", 5, "", 9, "Memory allocation error", 51},
      {"function number not valid, as in an emulator without it", 2, "", 1,
       "Memory allocation error", 51},
      // No DOS gives it here; it shows that the number is the table's.
      {"access denied", 3, "", 5, "Memory allocation error", 75},
      {"an argument comes first", 3, " /?", 7, usage, 2},
      {"DOS 1 comes first", 1, "", 7, "Requires DOS #2.XX/3.XX", 0},
  };
  for (const row& r : rows) {
    sim::reset();
    pc().dos_major = r.dos_major;
    pc().command_tail = r.command_tail;
    pc().grow_error = r.grow_error;
    // The two copies are 10 days apart, so a run that got past its start would delete
    // NODELIST.300.
    sim::add_file("NODELIST.300");
    sim::add_file("NODELIST.310");
    sim::place_cursor(2, 0);
    EXPECT_EQ(sim::run(), r.exit_code) << r.name;
    EXPECT_EQ(pc().standard_output, r.message) << r.name;
    EXPECT_TRUE(pc().teletype_calls.empty()) << r.name;
    EXPECT_EQ(pc().row, 2) << r.name;
    EXPECT_TRUE(sim::calls("exec").empty()) << r.name;
    EXPECT_TRUE(pc().searched.empty()) << r.name;
    EXPECT_TRUE(pc().opened.empty()) << r.name;
    EXPECT_EQ(sim::file_names(), (std::vector<std::string>{"NODELIST.300", "NODELIST.310"}))
        << r.name;
  }
}

TEST_F(Refusal, BlanksAndTabsAloneAreNoArgument) {
  // The run must go on and prune the NODELIST copies, as it does with no argument at all; finding
  // 300 gone proves that it did.
  for (const char* tail : {"", " ", "   ", "\t", " \t "}) {
    sim::reset();
    pc().command_tail = tail;
    sim::add_file("NODELIST.300");
    sim::add_file("NODELIST.310");
    EXPECT_EQ(sim::run(), 0) << "[" << tail << "]";
    EXPECT_EQ(pc().standard_output, "") << "[" << tail << "]";
    EXPECT_EQ(sim::file_names(), std::vector<std::string>{"NODELIST.310"}) << "[" << tail << "]";
  }
}

// The lowest values that still start: DOS 2, and exactly as many free paragraphs as the program
// needs.
TEST_F(Refusal, JustEnoughMemoryAndDos2Start) {
  pc().dos_major = 2;
  pc().free_paragraphs = pc().program_paragraphs;
  EXPECT_EQ(sim::run(), 0);
  EXPECT_EQ(pc().standard_output, "");
  EXPECT_EQ(pc().ended_by, "4Ch");
}

}  // namespace
