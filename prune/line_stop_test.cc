// The reader's run copy.
#include "prune/line_stop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prune/listing.h"

namespace {

constexpr char cr = 0x0D;
constexpr char mark = static_cast<char>(end_mark);

// Bytes that are no line stop, some of them near one: LF, and CR and the end
// mark with the high bit set.
std::string filler() {
  const char near[] = {'\n',
                       static_cast<char>(0x8D),
                       static_cast<char>(0x9A),
                       '\0',
                       static_cast<char>(0xFF),
                       0x0C,
                       0x1B,
                       0x1D,
                       'x'};
  std::string block;
  for (size_t i = 0; i < block_size; ++i) block.push_back(near[(i * 7) % sizeof near]);
  return block;
}

// The first stop at or after start and before limit, or limit.
uint16_t plain_stop(const std::string& block, uint16_t start, uint16_t limit) {
  uint16_t p = start;
  while (p < limit && block[p] != cr && block[p] != mark) ++p;
  return p;
}

// Runs the copy into a line of exactly `room` bytes with guard bytes around
// it, and checks what it returned and wrote against the plain reading.
void check_copy(const std::string& block, uint16_t start, uint16_t limit, uint16_t room) {
  constexpr size_t guard = 32;
  // Exactly the block's bytes on the heap, so that a sanitizer sees a read past them.
  const std::vector<char> bytes(block.begin(), block.end());
  std::string around(guard + room + guard, '#');
  char* const line = &around[guard];
  const uint16_t stop = copy_run(bytes.data(), start, limit, line, line + room);
  const uint16_t expected = plain_stop(block, start, limit);
  ASSERT_EQ(stop, expected) << "start " << start << ", limit " << limit << ", room " << room;
  ASSERT_EQ(std::string(line, stop - start), block.substr(start, stop - start))
      << "start " << start << ", limit " << limit;
  ASSERT_EQ(around.substr(0, guard), std::string(guard, '#')) << "written before the line";
  ASSERT_EQ(around.substr(guard + room), std::string(guard, '#')) << "written past the room";
}

struct copy_case {
  const char* name;
  std::vector<std::pair<uint16_t, char>> stops;  // where the block holds a line stop
  uint16_t start, limit, room;
  uint16_t expected;
};

TEST(RunCopy, StopsAtTheFirstCrOrEndMark) {
  const copy_case cases[] = {
      {"no stop: up to the block's end", {}, 0, 128, 255, 128},
      {"no stop: up to the limit", {}, 3, 70, 67, 70},
      {"a CR in the first sixteen bytes", {{9, cr}}, 0, 128, 255, 9},
      {"an end mark in the second sixteen", {{20, mark}}, 0, 128, 255, 20},
      {"the first of two stops", {{40, mark}, {33, cr}}, 5, 128, 255, 33},
      {"a stop right at the start", {{17, cr}}, 17, 128, 255, 17},
      {"a stop at the limit is not reached", {{50, cr}}, 10, 50, 40, 50},
      {"a stop past the limit is not reached", {{60, cr}}, 10, 50, 40, 50},
      {"a stop in the block's last byte", {{127, cr}}, 100, 128, 255, 127},
      {"a stop in the last bytes, the start close to the end", {{126, mark}}, 120, 128, 255, 126},
      {"the line all but full", {{127, cr}}, 0, 3, 3, 3},
      {"a used-up block", {}, 128, 128, 255, 128},
      {"no room left", {{5, cr}}, 0, 0, 0, 0},
  };
  for (const copy_case& c : cases) {
    std::string block = filler();
    for (const auto& [at, byte] : c.stops) block[at] = byte;
    std::string line(c.room + 16, '#');
    EXPECT_EQ(copy_run(block.data(), c.start, c.limit, line.data(), line.data() + c.room),
              c.expected)
        << c.name;
    EXPECT_EQ(line.substr(0, c.expected - c.start), block.substr(c.start, c.expected - c.start))
        << c.name;
    check_copy(block, c.start, c.limit, c.room);
  }
}

// Every start and limit in a block, with no stop and with a CR or an end mark
// at every place, into a line with just the room the run may fill and with
// more: nothing outside the room is written, nothing outside the block read
// (the sanitizer build sees to that).
TEST(RunCopy, EveryStartLimitAndStop) {
  const std::string plain = filler();
  for (uint16_t start = 0; start <= block_size; ++start) {
    for (uint16_t limit = start; limit <= block_size; ++limit) {
      for (const uint16_t room : {static_cast<uint16_t>(limit - start), longest_line}) {
        check_copy(plain, start, limit, room);
        for (uint16_t at = start; at < limit; ++at) {
          std::string block = plain;
          block[at] = at % 2 == 0 ? cr : mark;
          check_copy(block, start, limit, room);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

}  // namespace
