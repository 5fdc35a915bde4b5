// The Linux host's services, in a temporary folder. Each call runs in a
// child process, since a service that fails ends the run, and with it the
// process, as it does in the program.
#include "platform/posix/posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "base/error_numbers.h"
#include "platform/host/wait.h"
#include "platform/platform.h"
#include "platform/shared/cp437.h"
#include "run/failure.h"
#include "tests/report_text.h"
#include "tests/temp_folder.h"

namespace {

using names = std::set<std::string>;

struct outcome {
  int exit_code = -1;
  std::string out;  // what the call printed, the service's standard output included
  std::string err;
};

// Runs call as the program runs a service: in a process of its own, whose
// exit code is the error number where the call failed, 0 where it returned.
outcome in_child(const std::function<void()>& call) {
  outcome result;
  char out_name[] = "/tmp/tarnsweep-child-out-XXXXXX";
  char err_name[] = "/tmp/tarnsweep-child-err-XXXXXX";
  const int out = mkstemp(out_name), err = mkstemp(err_name);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    call();
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  close(out);
  close(err);
  result.out = temp_folder::read(out_name);
  result.err = temp_folder::read(err_name);
  unlink(out_name);
  unlink(err_name);
  return result;
}

// What standard error holds after a failure at location 1: the report, as a
// plain line of its own without a terminal, then the plain line in words.
std::string failure_text(int error_number, const std::string& line) {
  return report_text(error_number, 1) + " \n" + line;
}

// A deletion as the rule makes it: a copy the system will not let go ends
// the run with its number once the rest is done, here at once.
void delete_copy(const std::string& name) {
  const platform::refused_deletion refused = platform::delete_copy(
      name.data(), static_cast<uint16_t>(name.size()), platform::copy_note::none, 1);
  if (refused.error_number != 0) fail_run(refused.error_number, 1, refused.words);
}

// A folder, a name handed to a deletion, the exit code, the plain line and
// what is left.
struct delete_case {
  const char* name;
  std::vector<std::string> files;
  std::function<void()> setup;  // more of the folder, where plain files do not say it
  std::string copy;
  int exit_code;
  std::string line;  // on standard error
  names left;
};

TEST(HostFiles, DeletesWhatDosSeesAndSaysWhyNot) {
  const delete_case cases[] = {
      {"a name in mixed case is found by reading the folder",
       {"NodeList.300", "nodelist.310"},
       nullptr,
       "nodelist.300",
       0,
       "",
       {"nodelist.310"}},
      {"a name in capitals finds one in small letters",
       {"NodeList.300", "nodelist.310"},
       nullptr,
       "NODELIST.310",
       0,
       "",
       {"NodeList.300"}},
      {"trailing blanks are padding",
       {"nodelist.12", "nodelist.120"},
       nullptr,
       "nodelist.12 ",
       0,
       "",
       {"nodelist.120"}},
      {"no match is file not found",
       {"nodelist.300"},
       nullptr,
       "nodelist.301",
       error_numbers::file_not_found,
       "tarnsweep: cannot delete nodelist.301: no such file\n",
       {"nodelist.300"}},
      {"a file its owner may not write is read-only, even for root",
       {"nodelist.300"},
       [] { chmod("nodelist.300", 0444); },
       "nodelist.300",
       error_numbers::access_denied,
       "tarnsweep: cannot delete nodelist.300: read-only (its owner may not write it)\n",
       {"nodelist.300"}},
      {"a folder is no file",
       {},
       [] { std::filesystem::create_directory("nodelist.320"); },
       "nodelist.320",
       error_numbers::file_not_found,
       "tarnsweep: cannot delete nodelist.320: no such file\n",
       {"nodelist.320"}},
      // Two Linux files of one DOS name: a copy's deletion takes both.
      {"two names that differ only in case are one copy",
       {"nodelist.300", "NODELIST.300", "NodeList.310"},
       nullptr,
       "nodelist.300",
       0,
       "",
       {"NodeList.310"}},
  };
  for (const delete_case& c : cases) {
    temp_folder t;
    for (const std::string& f : c.files) t.write(f);
    if (c.setup) c.setup();
    const outcome r = in_child([&] { delete_copy(c.copy); });
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    // A copy the system will not let go has its line at once; the run ends
    // with its report after the rest.
    EXPECT_EQ(r.err, c.exit_code == 0 ? "" : c.line + report_text(c.exit_code, 1) + " \n")
        << c.name;
    EXPECT_EQ(t.names(), c.left) << c.name;
  }
}

TEST(HostFiles, AListingLeftBehindIsDeletedWhereItIsThere) {
  temp_folder t;
  t.write("NEWESTNL.$$$");
  const auto stale = [] { platform::delete_if_present("newestnl.$$$", 12, 1); };
  EXPECT_EQ(in_child(stale).exit_code, 0);
  EXPECT_EQ(t.names(), names{});
  EXPECT_EQ(in_child(stale).exit_code, 0);
}

TEST(HostFiles, LinksAreNeitherSeenNorFollowed) {
  temp_folder t;
  std::filesystem::create_directory("outside");
  t.write("outside/nodelist.300", "keep");
  symlink("outside/nodelist.300", "nodelist.300");
  const outcome look = in_child(
      [] { std::printf("%d", static_cast<int>(platform::look_up_copy("nodelist.300", 1))); });
  EXPECT_EQ(look.out, "0");
  EXPECT_EQ(in_child([] { delete_copy("nodelist.300"); }).exit_code, error_numbers::file_not_found);
  EXPECT_EQ(t.read("outside/nodelist.300"), "keep");
  EXPECT_EQ(t.names(), (names{"outside", "nodelist.300"}));
}

TEST(HostFiles, OpenTakesTheNameInAnyCaseAndGivesTheSize) {
  temp_folder t;
  t.write("newestnl.$$$", "0123456789");
  const outcome r = in_child([] {
    uint32_t size = 0;
    const platform::file_handle h = platform::open_input("NEWESTNL.$$$", &size, 1);
    char buffer[128];
    const uint16_t n = platform::read_bytes(h, buffer, 128, 2);
    const uint16_t more = platform::read_bytes(h, buffer + n, 128, 2);
    std::printf("%u %.*s %u", size, n, buffer, more);
    std::fflush(stdout);
    platform::close_file(h, 3);
    platform::close_file(h, 4);
  });
  EXPECT_EQ(r.out, "10 0123456789 0");
  // A second close of the handle fails: it is no longer open.
  EXPECT_EQ(r.exit_code, error_numbers::another_dos_error);
  const outcome missing = in_child([] {
    uint32_t size = 0;
    platform::open_input("MISSING.$$$", &size, 1);
  });
  EXPECT_EQ(missing.exit_code, error_numbers::file_not_found);
  EXPECT_EQ(missing.err, failure_text(error_numbers::file_not_found,
                                      "tarnsweep: cannot open missing.$$$: no such file\n"));
}

TEST(HostFiles, ReadsDeliverFullBlocksUntilTheEnd) {
  temp_folder t;
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  t.write("LIST", bytes);
  const outcome r = in_child([] {
    uint32_t size = 0;
    const platform::file_handle h = platform::open_input("LIST", &size, 1);
    char buffer[128];
    uint16_t n = 0;
    std::string read_back;
    do {
      n = platform::read_bytes(h, buffer, 128, 2);
      read_back.append(buffer, n);
      // Every block but the last is whole.
      if (n != 128 && read_back.size() < size) _exit(99);
    } while (n != 0);
    std::fwrite(read_back.data(), 1, read_back.size(), stdout);
    platform::close_file(h, 3);
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, bytes);
}

// Each host error as the error number the failure report gives.
TEST(HostErrors, EachErrnoAsItsErrorNumber) {
  const struct {
    int host_error;
    uint16_t number;
  } cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {ELOOP, 76},  {ENAMETOOLONG, 76}, {EMFILE, 67}, {ENFILE, 67},
      {EACCES, 75}, {EPERM, 75},   {EISDIR, 75}, {ETXTBSY, 75},      {EBADF, 51},  {ENOMEM, 7},
      {E2BIG, 7},   {ENOEXEC, 51}, {EXDEV, 74},  {EROFS, 70},        {EIO, 57},    {ENOSPC, 51},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(posix_host::error_number(c.host_error), c.number) << c.host_error;
  }
}

// Captures the listing with COMSPEC set to comspec, in a child.
outcome capture_with(const std::string& comspec) {
  return in_child([&] {
    setenv("COMSPEC", comspec.c_str(), 1);
    uint32_t size = 0;
    platform::capture_listing("dir nodelist.* > newestnl.$$$", "newestnl.$$$", &size, 1, 2);
  });
}

TEST(HostCommand, StartFailuresAsErrorNumbers) {
  temp_folder t;
  t.write("not-a-program", "plain text");
  chmod("not-a-program", 0644);
  EXPECT_EQ(capture_with(t.path() + "/missing").exit_code, error_numbers::file_not_found);
  EXPECT_EQ(capture_with(t.path() + "/nowhere/shell").exit_code, error_numbers::path_not_found);
  if (geteuid() != 0) {
    EXPECT_EQ(capture_with(t.path() + "/not-a-program").exit_code, error_numbers::access_denied);
  }
  // A path of any length the host allows names the interpreter.
  const std::string long_path = "/" + std::string(200, 'd') + "/" + std::string(200, 's');
  EXPECT_EQ(capture_with(long_path).err,
            failure_text(error_numbers::path_not_found,
                         "tarnsweep: cannot run " + long_path + ": No such file or directory\n"));
}

TEST(HostCommand, TheInterpreterGetsSlashCAndTheTextAsTwoArguments) {
  temp_folder t;
  t.write("shell", "#!/bin/sh\nprintf '%s|' \"$@\" > args\necho listed > newestnl.\\$\\$\\$\n");
  chmod("shell", 0755);
  EXPECT_EQ(capture_with(t.path() + "/shell").exit_code, 0);
  EXPECT_EQ(t.read("args"), "/C|dir nodelist.* > newestnl.$$$|");
}

TEST(HostCommand, WithoutComspecTheListingIsMadeInMemory) {
  temp_folder t;
  t.write("nodelist.300");
  const outcome r = in_child([] {
    unsetenv("COMSPEC");
    uint32_t size = 0;
    const platform::file_handle h =
        platform::capture_listing("dir nodelist.* > newestnl.$$$", "newestnl.$$$", &size, 1, 2);
    std::string bytes(size, '\0');
    std::printf("%u", platform::read_bytes(h, bytes.data(), static_cast<uint16_t>(size), 3));
    platform::discard_listing(h, "newestnl.$$$", 4, 5);
    std::printf(" %s", bytes.find("NODELIST 300") != std::string::npos ? "listed" : "missing");
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(" listed"), std::string::npos) << r.out;
  EXPECT_EQ(t.names(), names{"nodelist.300"});
}

// The wait for what another run holds, as TARNSWEEP_WAIT_SECONDS gives it: a
// number too large for the milliseconds a 32-bit count holds is taken as the
// longest wait, never wrapped to a short one; what is no positive number is
// the default.
TEST(HostWait, TakenAsGivenUpToTheLongest) {
  struct row {
    const char* given;  // nullptr: unset
    int seconds;
  };
  const row rows[] = {
      {nullptr, 60},
      {"5", 5},
      {"4294967", 4294967},
      {"4294968", 4294967},
      {"4294967297", 4294967},
      {"99999999999999999999999", 4294967},
      {"0", 60},
      {"-5", 60},
      {"soon", 60},
      {"12s", 12},
  };
  const char* const before = std::getenv("TARNSWEEP_WAIT_SECONDS");
  const std::string kept = before == nullptr ? "" : before;
  for (const row& r : rows) {
    if (r.given == nullptr) {
      unsetenv("TARNSWEEP_WAIT_SECONDS");
    } else {
      setenv("TARNSWEEP_WAIT_SECONDS", r.given, 1);
    }
    EXPECT_EQ(host::wait_seconds(), r.seconds) << (r.given == nullptr ? "unset" : r.given);
  }
  if (before == nullptr) {
    unsetenv("TARNSWEEP_WAIT_SECONDS");
  } else {
    setenv("TARNSWEEP_WAIT_SECONDS", kept.c_str(), 1);
  }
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
