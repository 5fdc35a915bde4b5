/*
 * Sends bytes through platform::machine::teletype, the call the program itself draws with, then
 * checks the simulated screen's cells, cursor and bell count.
 */
#include "platform/sim/sim.h"

#include <gtest/gtest.h>

#include "tests/sim_fixture.h"

namespace {

void type(const std::string& bytes) {
  for (char c : bytes) {
    platform::machine::register_set r{};
    // Without the inner cast, a signed char such as 0xDB would sign-extend to 0xFFDB and overwrite
    // the 0Eh in AH.
    r.ax = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c));
    platform::machine::teletype(r);
  }
}

using SimVideo = SimTest;

TEST_F(SimVideo, TeletypeControlsActWhereTheyStand) {
  sim::place_cursor(3, 0);
  type("ab\bc\a\r");
  EXPECT_EQ(sim::row_text(3), "ac");  // backspace moves back without erasing
  EXPECT_EQ(pc().bells, 1);
  EXPECT_EQ(pc().column, 0);
  type("\bab\nx");  // backspace stops at column 1; LF keeps the column
  EXPECT_EQ(sim::row_text(4), "  x");
  type(std::string("\x01\xDB", 2));  // control bytes other than the four are drawn
  EXPECT_EQ(pc().screen[4][3].glyph, 0x01);
  EXPECT_EQ(pc().screen[4][4].glyph, 0xDB);
}

TEST_F(SimVideo, WrapsAtTheRightEdgeAndScrollsOnTheBottomRow) {
  sim::place_cursor(24, 78);
  pc().screen[0][0].glyph = 'T';
  pc().screen[1][0].glyph = 'U';
  // x and y fill columns 78 and 79; the wrap then scrolls, so T is lost, U rises to row 0 and z
  // starts row 24.
  type("xyz");
  EXPECT_EQ(sim::row_text(0), "U");
  EXPECT_EQ(sim::row_text(23), std::string(78, ' ') + "xy");
  EXPECT_EQ(sim::row_text(24), "z");
  EXPECT_EQ(pc().row, 24);
  EXPECT_EQ(pc().column, 1);
}

TEST_F(SimVideo, DrawingKeepsTheAttributeOfTheCell) {
  // Differs from normal_attribute, so a draw that reset the colour would show.
  pc().screen[0][0].attribute = 0x4F;
  type("a");
  EXPECT_EQ(pc().screen[0][0].attribute, 0x4F);
}

}  // namespace
