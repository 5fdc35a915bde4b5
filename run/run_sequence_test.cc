#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include "tests/sim_fixture.h"

namespace {

// A folder with no copies: the prune phase deletes only its listing.
using RunSequence = SimTest;

TEST_F(RunSequence, BannerLinesAreShortAndTheBlankOnesHoldOneBlank) {
  for (const text& line : banner_lines) EXPECT_LT(line.length, 80);
  for (int i : {2, 3, 6, 8}) {
    EXPECT_EQ(banner_lines[i].length, 1);
    EXPECT_EQ(banner_lines[i].bytes[0], ' ');
  }
}

// Where the cursor stands when the run starts, and where the banner and
// "Done." then stand: ten consecutive rows, scrolling from the bottom row.
struct cursor_case {
  const char* name;
  int start_row, start_column;
  int first_row;   // of the banner's title
  int cursor_row;  // after "Done."
  bool scrolls;    // the top row has scrolled away
};

TEST_F(RunSequence, TheBannerAndDoneStandWhereTheCursorWas) {
  const cursor_case cases[] = {
      {"from the middle of the screen, ten consecutive rows", 5, 0, 5, 15, false},
      {"from the bottom row the banner scrolls and Done. follows the ninth line", 24, 0, 14, 24,
       true},
      {"from a column other than one only the title is indented", 3, 30, 3, 13, false},
  };
  for (const cursor_case& c : cases) {
    sim::reset();
    for (int col = 0; col < 5; ++col) pc().screen[0][col].glyph = 'X';
    sim::place_cursor(c.start_row, c.start_column);
    EXPECT_EQ(sim::run(), 0) << c.name;
    std::vector<std::string> expected = banner_and_done();
    expected[0] = std::string(static_cast<size_t>(c.start_column), ' ') + expected[0];
    EXPECT_EQ(screen_rows(c.first_row, c.first_row + 9), expected) << c.name;
    EXPECT_EQ(sim::row_text(c.first_row - 1), "") << c.name;
    EXPECT_EQ(sim::row_text(c.first_row + 10), "") << c.name;
    EXPECT_EQ(sim::row_text(0), c.scrolls ? "" : "XXXXX") << c.name;
    EXPECT_EQ(pc().row, c.cursor_row) << c.name;
    EXPECT_EQ(pc().column, 0) << c.name;
    EXPECT_EQ(pc().ended_by, "4Ch") << c.name;
    EXPECT_EQ(pc().standard_output, "") << c.name;
    // Nothing moves the cursor but the writer: 9 lines and "Done." through teletype calls only.
    EXPECT_EQ(sim::calls("report").size(), 0u) << c.name;
  }
}

TEST_F(RunSequence, ARunWithNothingToPruneEndsWithExitCodeZeroAndNoOpenFile) {
  EXPECT_EQ(sim::run(), 0);
  // The listing was opened, closed once and deleted; the close-out closed nothing more.
  EXPECT_EQ(pc().closed, std::vector<std::string>{"newestnl.$$$"});
  EXPECT_FALSE(sim::has_file("newestnl.$$$"));
  EXPECT_EQ(sim::calls("exit"), std::vector<std::string>{"exit 0"});
}

// A second word names the list's diffs: the run prunes the list as before
// and touches no diff; a word that looks like an option, or a third word, is
// refused with the usage line before anything is touched.
TEST_F(RunSequence, TheCommandTailNamesTheListAndItsDiffs) {
  struct row {
    const char* name;
    const char* tail;
    int exit_code;
    std::vector<std::string> left;
  };
  const std::vector<std::string> all = {"NODEDIFF.300", "NODEDIFF.310", "NODELIST.300",
                                        "NODELIST.310"};
  const row rows[] = {
      // The diffs are no diffs at all (damaged), and not newer than the
      // list kept: they go with its older copies.
      {"the list and its diffs", " NODELIST NODEDIFF", 0, {"NODELIST.310"}},
      {"an option written as on Linux", " -q", 2, all},
      {"a switch after the list", " NODELIST /D", 2, all},
      {"the diffs named as the list", " NODELIST NODELIST", 2, all},
      {"three words", " NODELIST NODEDIFF NODEDIFF", 2, all},
  };
  for (const row& r : rows) {
    sim::reset();
    pc().command_tail = r.tail;
    for (const std::string& name : all) sim::add_file(name);
    EXPECT_EQ(sim::run(), r.exit_code) << r.name;
    EXPECT_EQ(pc().standard_output,
              r.exit_code == 2
                  ? "Usage: TARNSWEP [LISTNAME [DIFFNAME]]  (NODELIST where none is given)\r\n"
                  : "")
        << r.name;
    EXPECT_EQ(sim::file_names(), r.left) << r.name;
  }
}

}  // namespace
