#include "platform/host/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only a terminal known to take the index control gets it; every other one,
// and a screen whose kind is not known at all, gets a bare line feed.
TEST(Terminal, OnlyAKnownTerminalIsSentTheIndexControl) {
  struct row {
    const char* name;
    const char* term;
    const char* expected;
  };
  const row rows[] = {
      {"TERM unset", nullptr, "\n"},
      {"an empty TERM", "", "\n"},
      {"dumb", "dumb", "\n"},
      {"an unknown kind", "adm3a", "\n"},
      {"a name that only begins like a family", "xtermish", "\n"},
      {"a family's name inside another", "my-xterm", "\n"},
      {"xterm", "xterm", "\033D"},
      {"xterm with colours", "xterm-256color", "\033D"},
      {"screen under xterm", "screen.xterm-256color", "\033D"},
      {"tmux", "tmux-256color", "\033D"},
      {"rxvt", "rxvt-unicode-256color", "\033D"},
      {"a VT100", "vt100", "\033D"},
      {"a VT220", "vt220", "\033D"},
      {"the Linux console", "linux", "\033D"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(std::string(host::row_down(r.term)), r.expected) << r.name;
  }
}

}  // namespace
