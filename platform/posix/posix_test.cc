// The Linux host's raw DOS calls, in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/posix/cp437.h"
#include "tests/temp_folder.h"

namespace {

namespace machine = platform::machine;
using names = std::set<std::string>;

// Deletes as delete_file does, returning the first DOS error met.
uint16_t delete_all(const std::string& pattern) {
  char found[13];
  const std::string folder = pattern.substr(0, pattern.find_last_of("\\/") + 1);
  uint16_t e = machine::find_first(pattern.c_str(), found);
  while (e == machine::no_error) {
    e = machine::remove((folder + found).c_str());
    if (e != machine::no_error) return e;
    e = machine::find_next(found);
  }
  return e == machine::no_more_files ? machine::no_error : e;
}

TEST(HostFiles, DeletesEveryRegularFileThatMatchesWhateverItsCase) {
  temp_folder t;
  for (const char* n : {"nodelist.300", "NodeList.310", "nodelist.toolong", "nodelist.",
                        "nodediff.300", "nodelist"}) {
    t.write(n);
  }
  std::filesystem::create_directory("nodelist.320");
  EXPECT_EQ(delete_all("nodelist.*"), 0);
  EXPECT_EQ(t.names(), (names{"nodelist.toolong", "nodelist.", "nodediff.300", "nodelist.320"}));
}

TEST(HostFiles, OfTwoNamesThatDifferInCaseDosSeesTheFirstInByteOrder) {
  temp_folder t;
  t.write("nodelist.300", "lower");
  t.write("NODELIST.300", "upper");
  char found[13];
  ASSERT_EQ(machine::find_first("nodelist.*", found), 0);
  EXPECT_STREQ(found, "NODELIST.300");
  EXPECT_EQ(machine::find_next(found), machine::no_more_files);
  EXPECT_EQ(machine::remove("nodelist.300"), 0);
  EXPECT_EQ(t.names(), names{"nodelist.300"});
}

TEST(HostFiles, ANameInMixedCaseIsFoundByReadingTheFolder) {
  temp_folder t;
  t.write("NodeList.300");
  t.write("nodelist.310");
  EXPECT_EQ(delete_all("nodelist.300"), 0);
  EXPECT_EQ(delete_all("NODELIST.310"), 0);
  EXPECT_EQ(t.names(), names{});
}

TEST(HostFiles, TrailingBlanksArePadding) {
  temp_folder t;
  t.write("nodelist.12");
  t.write("nodelist.120");
  EXPECT_EQ(delete_all("nodelist.12 "), 0);
  EXPECT_EQ(t.names(), names{"nodelist.120"});
}

TEST(HostFiles, NoMatchIsFileNotFound) {
  temp_folder t;
  t.write("nodelist.300");
  char found[13];
  EXPECT_EQ(machine::find_first("nodelist.301", found), 2);
  EXPECT_EQ(machine::remove("nodelist.301"), 2);
}

TEST(HostFiles, AFileItsOwnerMayNotWriteIsReadOnlyEvenForRoot) {
  temp_folder t;
  t.write("nodelist.300");
  chmod("nodelist.300", 0444);
  EXPECT_EQ(delete_all("nodelist.*"), 5);
  EXPECT_EQ(t.names(), names{"nodelist.300"});
}

TEST(HostFiles, LinksAreNeitherSeenNorFollowed) {
  temp_folder t;
  std::filesystem::create_directory("outside");
  t.write("outside/nodelist.300", "keep");
  symlink("outside/nodelist.300", "nodelist.300");
  symlink("outside", "sub");
  char found[13];
  EXPECT_EQ(machine::find_first("nodelist.*", found), 2);
  EXPECT_EQ(machine::remove("nodelist.300"), 2);
  // A folder part that is a link is not followed either.
  EXPECT_EQ(machine::find_first("sub\\nodelist.*", found), 3);
  std::filesystem::create_directory("outside/deeper");
  EXPECT_EQ(machine::find_first("sub\\deeper\\nodelist.*", found), 3);
  EXPECT_EQ(t.read("outside/nodelist.300"), "keep");
  EXPECT_EQ(t.names(), (names{"outside", "nodelist.300", "sub"}));
}

TEST(HostFiles, TheFolderPartIsKept) {
  temp_folder t;
  std::filesystem::create_directory("sub");
  t.write("sub/nodelist.300");
  t.write("nodelist.300");
  EXPECT_EQ(delete_all("sub\\nodelist.*"), 0);
  EXPECT_EQ(t.names("sub"), names{});
  EXPECT_EQ(t.names(), (names{"sub", "nodelist.300"}));
  char found[13];
  EXPECT_EQ(machine::find_first("missing\\nodelist.*", found), 3);
}

TEST(HostFiles, OpenTakesTheNameInCapitalsAndGivesTheSize) {
  temp_folder t;
  t.write("newestnl.$$$", "0123456789");
  platform::file_handle h = 0;
  ASSERT_EQ(machine::open_read("NEWESTNL.$$$", &h), 0);
  uint32_t size = 0;
  ASSERT_EQ(machine::file_size(h, &size), 0);
  EXPECT_EQ(size, 10u);
  char buffer[128];
  uint16_t n = 0;
  ASSERT_EQ(machine::read(h, buffer, 128, &n), 0);
  EXPECT_EQ(std::string(buffer, n), "0123456789");
  ASSERT_EQ(machine::read(h, buffer, 128, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(machine::close(h), 0);
  EXPECT_EQ(machine::close(h), 6);
  EXPECT_EQ(machine::open_read("MISSING.$$$", &h), 2);
}

TEST(HostFiles, ReadsDeliverFullBlocksUntilTheEnd) {
  temp_folder t;
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  t.write("LIST", bytes);
  platform::file_handle h = 0;
  ASSERT_EQ(machine::open_read("LIST", &h), 0);
  uint32_t size = 0;
  ASSERT_EQ(machine::file_size(h, &size), 0);
  std::string read_back;
  char buffer[128];
  uint16_t n = 0;
  do {
    ASSERT_EQ(machine::read(h, buffer, 128, &n), 0);
    read_back.append(buffer, n);
    if (read_back.size() < bytes.size()) {
      ASSERT_EQ(n, 128);
    }
  } while (n != 0);
  EXPECT_EQ(read_back, bytes);
  EXPECT_EQ(machine::close(h), 0);
}

TEST(HostCommand, StartFailuresAsDosCodes) {
  temp_folder t;
  const uint8_t tail[] = {3 + 3, '/', 'C', ' ', 'd', 'i', 'r', '\r'};
  t.write("not-a-program", "plain text");
  chmod("not-a-program", 0644);
  EXPECT_EQ(machine::exec((t.path() + "/missing").c_str(), tail), 2);
  EXPECT_EQ(machine::exec((t.path() + "/nowhere/shell").c_str(), tail), 3);
  if (geteuid() != 0) {
    EXPECT_EQ(machine::exec((t.path() + "/not-a-program").c_str(), tail), 5);
  }
  // A path of any length the host allows names the interpreter.
  const std::string long_path = "/" + std::string(200, 'd') + "/" + std::string(200, 's');
  setenv("COMSPEC", long_path.c_str(), 1);
  EXPECT_EQ(std::string(machine::command_interpreter()), long_path);
}

TEST(HostCommand, TheInterpreterGetsSlashCAndTheTextAsTwoArguments) {
  temp_folder t;
  t.write("shell", "#!/bin/sh\nprintf '%s|' \"$@\" > args\n");
  chmod("shell", 0755);
  const std::string text = "dir nodelist.* > newestnl.$$$";
  std::vector<uint8_t> tail = {static_cast<uint8_t>(3 + text.size()), '/', 'C', ' '};
  tail.insert(tail.end(), text.begin(), text.end());
  tail.push_back('\r');
  EXPECT_EQ(machine::exec((t.path() + "/shell").c_str(), tail.data()), 0);
  EXPECT_EQ(t.read("args"), "/C|dir nodelist.* > newestnl.$$$|");
}

TEST(Glyphs, CodePage437InUtf8) {
  EXPECT_EQ(cp437_glyph('A'), "A");
  EXPECT_EQ(cp437_glyph(0x00), " ");
  EXPECT_EQ(cp437_glyph(0x01), "\u263A");
  EXPECT_EQ(cp437_glyph(0x1A), "\u2192");
  EXPECT_EQ(cp437_glyph(0x1B), "\u2190");
  EXPECT_EQ(cp437_glyph(0x7F), "\u2302");
  EXPECT_EQ(cp437_glyph(0x80), "\u00C7");
  EXPECT_EQ(cp437_glyph(0xDB), "\u2588");
  EXPECT_EQ(cp437_glyph(0xE9), "\u0398");
  EXPECT_EQ(cp437_glyph(0xFF), "\u00A0");
  // No byte reaches the terminal as a control of its own.
  for (int b = 0; b < 256; ++b) {
    const std::string g = cp437_glyph(static_cast<uint8_t>(b));
    ASSERT_FALSE(g.empty());
    if (g.size() == 1) {
      EXPECT_GE(static_cast<uint8_t>(g[0]), 0x20) << b;
    }
  }
}

}  // namespace
