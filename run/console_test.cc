/*
 * Writes lines through the console writer on the simulated PC and checks the registers of each
 * teletype call. The machine records the calls in order, so a test can compare characters, line
 * ends and the registers that pass from one call to the next. start_console must come before
 * write_line, because it sets those registers afresh.
 */
#include "run/console.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sim_fixture.h"

namespace {

// The high byte of AX is 0x0E, the teletype function, and the low byte is the character: D gives
// 0x0E44.
std::vector<uint16_t> ax_values() {
  std::vector<uint16_t> ax;
  for (const platform::machine::register_set& r : sim::machine().teletype_calls) ax.push_back(r.ax);
  return ax;
}

struct write_case {
  const char* name;
  text line;
  std::vector<uint16_t> ax;
};

class WriteLine : public SimTest {};

TEST_F(WriteLine, OneTeletypeCallPerByteThenLineFeedAndCarriageReturn) {
  // The NUL row needs an explicit length of 3, as write_line counts bytes and looks for no
  // terminator.
  const write_case cases[] = {
      {"empty text", text{"", 0}, {0x0E0A, 0x0E0D}},
      {"one blank", make_text(" "), {0x0E20, 0x0E0A, 0x0E0D}},
      {"Done.", make_text("Done."), {0x0E44, 0x0E6F, 0x0E6E, 0x0E65, 0x0E2E, 0x0E0A, 0x0E0D}},
      {"byte above 0x7F is not sign-extended",
       make_text("\xE9\xFF"),
       {0x0EE9, 0x0EFF, 0x0E0A, 0x0E0D}},
      {"controls inside the text go out as they stand",
       make_text("a\nb\rc"),
       {0x0E61, 0x0E0A, 0x0E62, 0x0E0D, 0x0E63, 0x0E0A, 0x0E0D}},
      {"a NUL byte is written, not taken for an end",
       text{"x\0y", 3},
       {0x0E78, 0x0E00, 0x0E79, 0x0E0A, 0x0E0D}},
  };
  for (const write_case& c : cases) {
    sim::reset();
    start_console();
    write_line(c.line);
    EXPECT_EQ(ax_values(), c.ax) << c.name;
  }
}

TEST_F(WriteLine, RegistersTheServiceHandsBackReachTheNextCall) {
  start_console();
  int call = 0;
  // The service changes the registers after each call, so call i must show BX as 0x0100 * i, left
  // by the call before it.
  pc().video_service = [&call](platform::machine::register_set& r) {
    ++call;
    r.bx = static_cast<uint16_t>(0x0100 * call);
    r.cx = 0x1111;
    r.dx = 0x2222;
    r.si = 0x3333;
    r.di = 0x4444;
    r.bp = 0x5555;
    r.ds = 0x6666;
    r.es = 0x7777;
    r.ax = 0xFFFF;  // overwritten by the writer before the next call
  };
  write_line(make_text("ab"));
  const auto& calls = pc().teletype_calls;
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].bx, 0);
  EXPECT_EQ(calls[0].es, 0);
  for (size_t i = 1; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].bx, 0x0100 * i);
    EXPECT_EQ(calls[i].cx, 0x1111);
    EXPECT_EQ(calls[i].dx, 0x2222);
    EXPECT_EQ(calls[i].si, 0x3333);
    EXPECT_EQ(calls[i].di, 0x4444);
    EXPECT_EQ(calls[i].bp, 0x5555);
    EXPECT_EQ(calls[i].ds, 0x6666);
    EXPECT_EQ(calls[i].es, 0x7777);
  }
  EXPECT_EQ(calls[1].ax, 0x0E62);
  EXPECT_EQ(calls[2].ax, 0x0E0A);
}

TEST_F(WriteLine, StartingTheConsoleClearsWhatAnEarlierRunLeft) {
  pc().video_service = [](platform::machine::register_set& r) { r.bx = 0x1234; };
  start_console();
  write_line(make_text("a"));
  start_console();
  write_line(make_text("b"));
  // The first line took calls 0 to 2, for a, line feed and carriage return, so call 3 is the b
  // after the second start.
  EXPECT_EQ(pc().teletype_calls[3].bx, 0);
}

}  // namespace
