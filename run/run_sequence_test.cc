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

TEST_F(RunSequence, FromTheMiddleOfTheScreenTenConsecutiveRows) {
  sim::place_cursor(5, 0);
  EXPECT_EQ(sim::run(), 0);
  EXPECT_EQ(screen_rows(5, 14), banner_and_done());
  EXPECT_EQ(sim::row_text(4), "");
  EXPECT_EQ(sim::row_text(15), "");
  EXPECT_EQ(pc().row, 15);
  EXPECT_EQ(pc().column, 0);
  EXPECT_EQ(pc().ended_by, "4Ch");
  EXPECT_EQ(pc().standard_output, "");
  // Nothing moves the cursor but the writer: 9 lines and "Done." through teletype calls only.
  EXPECT_EQ(sim::calls("report").size(), 0u);
}

TEST_F(RunSequence, FromTheBottomRowTheBannerScrollsAndDoneFollowsTheNinthLine) {
  for (int c = 0; c < 5; ++c) pc().screen[0][c].glyph = 'X';  // scrolled away
  sim::place_cursor(24, 0);
  EXPECT_EQ(sim::run(), 0);
  EXPECT_EQ(screen_rows(14, 23), banner_and_done());
  EXPECT_EQ(sim::row_text(24), "");
  EXPECT_EQ(pc().row, 24);
  EXPECT_EQ(pc().column, 0);
}

TEST_F(RunSequence, FromAColumnOtherThanOneOnlyTheTitleIsIndented) {
  sim::place_cursor(3, 30);
  EXPECT_EQ(sim::run(), 0);
  std::vector<std::string> expected = banner_and_done();
  expected[0] = std::string(30, ' ') + expected[0];
  EXPECT_EQ(screen_rows(3, 12), expected);
}

TEST_F(RunSequence, ARunWithNothingToPruneEndsWithExitCodeZeroAndNoOpenFile) {
  EXPECT_EQ(sim::run(), 0);
  // The listing was opened, closed once and deleted; the close-out closed nothing more.
  EXPECT_EQ(pc().closed, std::vector<std::string>{"newestnl.$$$"});
  EXPECT_FALSE(sim::has_file("newestnl.$$$"));
  EXPECT_EQ(sim::calls("exit"), std::vector<std::string>{"exit 0"});
}

}  // namespace
