// The Linux host's raw DOS calls, in a temporary folder.
#include "platform/posix/posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/posix/cp437.h"
#include "tests/temp_folder.h"

namespace {

namespace machine = platform::machine;
using names = std::set<std::string>;

// A temporary folder as the current one. The host keeps the folders it has
// looked at for a whole run, in which the current folder never changes; a
// test that changes it forgets them.
struct host_folder : temp_folder {
  host_folder() { host_folders::forget_after_interpreter(); }
  ~host_folder() { host_folders::forget_after_interpreter(); }
};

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

// A folder, a pattern deleted as delete_file does, the first DOS error met
// and what is left. Paths are relative to the folder, '/' between parts.
struct delete_case {
  const char* name;
  std::vector<std::string> files;
  std::function<void()> setup;  // more of the folder, where plain files do not say it
  std::string pattern;
  uint16_t error;
  names left;  // every path below the folder, folders and links included
};

// Every path below the current folder, links neither followed nor read.
names tree() {
  names out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(".")) {
    out.insert(e.path().lexically_relative(".").string());
  }
  return out;
}

TEST(HostFiles, DeletesWhatMatchesAndGivesTheFirstError) {
  const delete_case cases[] = {
      {"every regular file that matches, whatever its case",
       {"nodelist.300", "NodeList.310", "nodelist.toolong", "nodelist.", "nodediff.300",
        "nodelist"},
       [] { std::filesystem::create_directory("nodelist.320"); },
       "nodelist.*",
       machine::no_error,
       {"nodelist.toolong", "nodelist.", "nodediff.300", "nodelist.320"}},
      {"a name in mixed case is found by reading the folder",
       {"NodeList.300", "nodelist.310"},
       nullptr,
       "nodelist.300",
       machine::no_error,
       {"nodelist.310"}},
      {"a name in capitals finds one in small letters",
       {"NodeList.300", "nodelist.310"},
       nullptr,
       "NODELIST.310",
       machine::no_error,
       {"NodeList.300"}},
      {"trailing blanks are padding",
       {"nodelist.12", "nodelist.120"},
       nullptr,
       "nodelist.12 ",
       machine::no_error,
       {"nodelist.120"}},
      {"no match is file not found",
       {"nodelist.300"},
       nullptr,
       "nodelist.301",
       machine::file_not_found,
       {"nodelist.300"}},
      {"a file its owner may not write is read-only, even for root",
       {"nodelist.300"},
       [] { chmod("nodelist.300", 0444); },
       "nodelist.*",
       machine::access_denied,
       {"nodelist.300"}},
      {"the folder part is kept",
       {"sub/nodelist.300", "nodelist.300"},
       nullptr,
       "sub\\nodelist.*",
       machine::no_error,
       {"sub", "nodelist.300"}},
      {"a missing folder is path not found",
       {"nodelist.300"},
       nullptr,
       "missing\\nodelist.*",
       machine::path_not_found,
       {"nodelist.300"}},
  };
  for (const delete_case& c : cases) {
    host_folder t;
    for (const std::string& f : c.files) {
      const std::filesystem::path folder = std::filesystem::path(f).parent_path();
      if (!folder.empty()) std::filesystem::create_directories(folder);
      t.write(f);
    }
    if (c.setup) c.setup();
    EXPECT_EQ(delete_all(c.pattern), c.error) << c.name;
    EXPECT_EQ(tree(), c.left) << c.name;
  }
}

TEST(HostFiles, OfTwoNamesThatDifferInCaseDosSeesTheFirstInByteOrder) {
  host_folder t;
  t.write("nodelist.300", "lower");
  t.write("NODELIST.300", "upper");
  char found[13];
  ASSERT_EQ(machine::find_first("nodelist.*", found), machine::no_error);
  EXPECT_STREQ(found, "NODELIST.300");
  EXPECT_EQ(machine::find_next(found), machine::no_more_files);
  EXPECT_EQ(machine::remove("nodelist.300"), machine::no_error);
  EXPECT_EQ(t.names(), names{"nodelist.300"});
}

TEST(HostFiles, RemovingNoFileIsFileNotFound) {
  host_folder t;
  t.write("nodelist.300");
  EXPECT_EQ(machine::remove("nodelist.301"), machine::file_not_found);
}

TEST(HostFiles, LinksAreNeitherSeenNorFollowed) {
  host_folder t;
  std::filesystem::create_directory("outside");
  t.write("outside/nodelist.300", "keep");
  symlink("outside/nodelist.300", "nodelist.300");
  symlink("outside", "sub");
  char found[13];
  EXPECT_EQ(machine::find_first("nodelist.*", found), machine::file_not_found);
  EXPECT_EQ(machine::remove("nodelist.300"), machine::file_not_found);
  // A folder part that is a link is not followed either.
  EXPECT_EQ(machine::find_first("sub\\nodelist.*", found), machine::path_not_found);
  std::filesystem::create_directory("outside/deeper");
  EXPECT_EQ(machine::find_first("sub\\deeper\\nodelist.*", found), machine::path_not_found);
  EXPECT_EQ(t.read("outside/nodelist.300"), "keep");
  EXPECT_EQ(t.names(), (names{"outside", "nodelist.300", "sub"}));
}

TEST(HostFiles, OpenTakesTheNameInCapitalsAndGivesTheSize) {
  host_folder t;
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
  EXPECT_EQ(machine::close(h), machine::no_error);
  EXPECT_EQ(machine::close(h), machine::handle_not_valid);
  EXPECT_EQ(machine::open_read("MISSING.$$$", &h), machine::file_not_found);
}

TEST(HostFiles, ReadsDeliverFullBlocksUntilTheEnd) {
  host_folder t;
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

// Each host error as the DOS error code it stands for; the device errors are
// recorded as the critical-error handler records them, the call itself
// reported as a success. No test folder meets EROFS or EIO, so each is
// handed to the mapping directly.
struct errno_case {
  int host_error;
  uint16_t dos_error;
  int device_error;  // -1: none recorded
};

TEST(HostErrors, EachErrnoAsItsDosCodeOrADeviceError) {
  const errno_case cases[] = {
      {0, machine::no_error, -1},
      {ENOENT, machine::file_not_found, -1},
      {ENOTDIR, machine::path_not_found, -1},
      {ELOOP, machine::path_not_found, -1},
      {ENAMETOOLONG, machine::path_not_found, -1},
      {EMFILE, machine::too_many_open_files, -1},
      {ENFILE, machine::too_many_open_files, -1},
      {EACCES, machine::access_denied, -1},
      {EPERM, machine::access_denied, -1},
      {EISDIR, machine::access_denied, -1},
      {ETXTBSY, machine::access_denied, -1},
      {EBADF, machine::handle_not_valid, -1},
      {ENOMEM, machine::not_enough_memory, -1},
      {E2BIG, machine::not_enough_memory, -1},
      {ENOEXEC, machine::format_not_valid, -1},
      {EXDEV, machine::not_same_device, -1},
      {EROFS, machine::no_error, machine::device_write_protected},
      {EIO, machine::no_error, machine::device_general_failure},
      {ENOSPC, machine::function_not_valid, -1},
  };
  for (const errno_case& c : cases) {
    machine::clear_device_error();
    EXPECT_EQ(host_errors::dos_code_or_device_error(c.host_error), c.dos_error) << c.host_error;
    uint8_t device = 0xFF;
    EXPECT_EQ(machine::device_error(&device), c.device_error >= 0) << c.host_error;
    if (c.device_error >= 0) {
      EXPECT_EQ(device, c.device_error) << c.host_error;
    }
  }
  machine::clear_device_error();
}

TEST(HostCommand, StartFailuresAsDosCodes) {
  host_folder t;
  const uint8_t tail[] = {3 + 3, '/', 'C', ' ', 'd', 'i', 'r', '\r'};
  t.write("not-a-program", "plain text");
  chmod("not-a-program", 0644);
  EXPECT_EQ(machine::exec((t.path() + "/missing").c_str(), tail), machine::file_not_found);
  EXPECT_EQ(machine::exec((t.path() + "/nowhere/shell").c_str(), tail), machine::path_not_found);
  if (geteuid() != 0) {
    EXPECT_EQ(machine::exec((t.path() + "/not-a-program").c_str(), tail), machine::access_denied);
  }
  // A path of any length the host allows names the interpreter.
  const std::string long_path = "/" + std::string(200, 'd') + "/" + std::string(200, 's');
  setenv("COMSPEC", long_path.c_str(), 1);
  EXPECT_EQ(std::string(machine::command_interpreter()), long_path);
}

TEST(HostCommand, TheInterpreterGetsSlashCAndTheTextAsTwoArguments) {
  host_folder t;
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
