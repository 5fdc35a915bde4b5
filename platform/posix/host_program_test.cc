// The host program end to end, in a temporary folder, with dosshell as its
// command interpreter.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "run/locations.h"
#include "tests/process.h"
#include "tests/report_text.h"
#include "tests/temp_folder.h"

namespace {

const std::vector<std::string> banner = {
    "TARNSWEEP 1.1  [November 22/89]",
    "Written by the TARNSWEEP authors for nodelist keepers everywhere.",
    " ",
    " ",
    "This program is free: you may copy it and share it with anyone,",
    "as long as it is passed on unchanged and without charge.",
    " ",
    "Working, keep your shirt on...",
    " ",
};

process_result tarnsweep(bool with_comspec = true, bool with_terminal = true) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  if (with_comspec) env.push_back(std::string("COMSPEC=") + DOSSHELL_BIN);
  return run_process({TARNSWEEP_BIN}, env, with_terminal);
}

TEST(HostProgram, PrunesTheFolderShowingBannerAndDoneOnTheTerminalOnly) {
  temp_folder t;
  for (const char* n :
       {"nodelist.300", "nodelist.310", "nodelist.005", "nodediff.300", "notes.txt"}) {
    t.write(n, "x");
  }
  const process_result r = tarnsweep();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  std::vector<std::string> expected = banner;
  expected.push_back("Done.");
  expected.push_back("");
  EXPECT_EQ(terminal_rows(r.terminal), expected) << r.terminal;
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.005", "nodediff.300", "notes.txt"}));
}

TEST(HostProgram, WithoutComspecTheReportShowsError5AndNothingIsTouched) {
  temp_folder t;
  t.write("nodelist.300");
  t.write("nodelist.310");
  const process_result r = tarnsweep(false);
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> rows = terminal_rows(r.terminal);
  ASSERT_EQ(rows.size(), 11u) << r.terminal;
  EXPECT_EQ(rows[9], "");
  EXPECT_EQ(rows[10], "Error 5  at pgm-ctr: 272 ");
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.300", "nodelist.310"}));
}

TEST(HostProgram, AReadOnlyCopyEndsTheRunWith75AndTheListingStays) {
  temp_folder t;
  t.write("nodelist.300");
  t.write("nodelist.310");
  t.write("nodelist.320");
  chmod("nodelist.310", 0444);
  const process_result r = tarnsweep();
  EXPECT_EQ(r.exit_code, 75);
  EXPECT_EQ(terminal_rows(r.terminal).back(), "Error 75  at pgm-ctr: 432 ");
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.310", "nodelist.320", "newestnl.$$$"}));
}

TEST(HostProgram, WithNoControllingTerminalTheScreenIsStandardError) {
  temp_folder t;
  t.write("nodelist.300");
  const process_result r = tarnsweep(true, false);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.substr(0, 33), "TARNSWEEP 1.1  [November 22/89]\n\r");
  EXPECT_NE(r.err.find("Done.\n\r"), std::string::npos);
}

// Folders as sysops keep them: each row the files before, how the program is
// started, the files after, the last line on the screen and the exit code.
// Only nodelist.001 to nodelist.366 are copies; nothing else is touched.
struct hostile_case {
  const char* name;
  std::vector<std::string> before;
  std::function<void()> setup;           // more of the folder, where plain files do not say it
  std::vector<std::string> argv_prefix;  // runs the program through this, e.g. a shell
  std::string comspec;                   // "" for the built dosshell
  std::set<std::string> after;
  std::string last_line;
  int exit_code;
};

std::string last_row(const std::string& screen) {
  std::vector<std::string> rows = terminal_rows(screen);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows.empty() ? "" : rows.back();
}

std::string dos3_listing(const std::vector<std::string>& extensions) {
  std::string out = "\r\n Volume in drive C has no label\r\n Directory of  C:\\NODES\r\n\r\n";
  for (const std::string& e : extensions)
    out += "NODELIST " + e + "    123456  11-22-89  12:00p\r\n";
  return out + "        3 File(s)    1234567 bytes free\r\n";
}

TEST(HostProgram, HostileFolders) {
  const std::string open_failed = report_text(53, locations::open_listing) + " ";
  const hostile_case cases[] = {
      {"a field with letters",
       {"nodelist.050", "nodelist.2nd"},
       nullptr,
       {},
       "",
       {"nodelist.050", "nodelist.2nd"},
       "Done.",
       0},
      {"a field that reads as 100",
       {"nodelist.318", "nodelist.325", "nodelist.1e2"},
       nullptr,
       {},
       "",
       {"nodelist.325", "nodelist.1e2"},
       "Done.",
       0},
      {"a radix form",
       {"nodelist.318", "nodelist.325", "nodelist.&h7"},
       nullptr,
       {},
       "",
       {"nodelist.325", "nodelist.&h7"},
       "Done.",
       0},
      {"fields that read as numbers",
       {"nodelist.050", "nodelist.$$$", "nodelist.-1", "nodelist.1st", "nodelist.1_0",
        "nodelist.2ab"},
       nullptr,
       {},
       "",
       {"nodelist.050", "nodelist.$$$", "nodelist.-1", "nodelist.1st", "nodelist.1_0",
        "nodelist.2ab"},
       "Done.",
       0},
      {"two digits never beat three",
       {"nodelist.098", "nodelist.10"},
       nullptr,
       {},
       "",
       {"nodelist.098", "nodelist.10"},
       "Done.",
       0},
      {"000 is no day",
       {"nodelist.000", "nodelist.050"},
       nullptr,
       {},
       "",
       {"nodelist.000", "nodelist.050"},
       "Done.",
       0},
      {"capitals are listed in day order",
       {"nodelist.050", "nodelist.120", "NODELIST.190"},
       nullptr,
       {},
       "",
       {"NODELIST.190"},
       "Done.",
       0},
      {"a stale listing and an interpreter that writes nothing",
       {"nodelist.300", "nodelist.310"},
       [] {
         temp_folder::write("newestnl.$$$", dos3_listing({"300", "305", "310"}));
       },
       {},
       "/bin/true",
       {"nodelist.300", "nodelist.310"},
       open_failed,
       53},
      {"the listing's name hard-linked to a copy",
       {"nodelist.020", "nodelist.030"},
       [] { link("nodelist.020", "newestnl.$$$"); },
       {},
       "",
       {"nodelist.030"},
       "Done.",
       0},
      {"the listing's name hard-linked to a file outside the folder",
       {"nodelist.020"},
       [] {
         temp_folder::write("../tarnsweep-outside", "keep");
         std::filesystem::remove("newestnl.$$$");
         link("../tarnsweep-outside", "newestnl.$$$");
       },
       {},
       "",
       {"nodelist.020"},
       "Done.",
       0},
      {"the listing's name a FIFO",
       {"nodelist.020", "nodelist.030"},
       [] { mkfifo("newestnl.$$$", 0644); },
       {},
       "",
       {"nodelist.030"},
       "Done.",
       0},
      {"a full disk while the listing is written",
       {"nodelist.300", "nodelist.310"},
       nullptr,
       {"/bin/sh", "-c", "ulimit -f 0 && exec \"$0\""},
       "",
       {"nodelist.300", "nodelist.310"},
       open_failed,
       53},
      {"a failure is seen by the caller",
       {"nodelist.300", "nodelist.310"},
       [] { chmod("nodelist.300", 0444); },
       {},
       "",
       {"nodelist.300", "nodelist.310", "newestnl.$$$"},
       report_text(75, locations::delete_losing_copy) + " ",
       75},
  };
  for (const hostile_case& c : cases) {
    temp_folder t;
    for (const std::string& name : c.before) t.write(name, "x");
    if (c.setup) c.setup();
    std::vector<std::string> argv = c.argv_prefix;
    argv.push_back(TARNSWEEP_BIN);
    const process_result r = run_process(
        argv, {"PATH=/usr/bin:/bin", "COMSPEC=" + (c.comspec.empty() ? DOSSHELL_BIN : c.comspec)});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.err;
    EXPECT_EQ(t.names(), c.after) << c.name;
    EXPECT_EQ(last_row(r.err), c.last_line) << c.name;
  }
  EXPECT_EQ(temp_folder::read("/tmp/tarnsweep-outside"), "keep");
  std::filesystem::remove("/tmp/tarnsweep-outside");
}

TEST(HostProgram, AnInterpreterPathOfAnyLengthIsUsed) {
  temp_folder t;
  const std::string deep = t.path() + "/" + std::string(150, 'd');
  std::filesystem::create_directory(deep);
  symlink(DOSSHELL_BIN, (deep + "/dosshell").c_str());
  t.write("nodelist.300");
  t.write("nodelist.310");
  const process_result r =
      run_process({TARNSWEEP_BIN}, {"PATH=/usr/bin:/bin", "COMSPEC=" + deep + "/dosshell"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.310", std::string(150, 'd')}));
}

// Runs the program with standard error a pipe whose reader has gone.
int run_with_closed_screen() {
  int p[2];
  if (pipe(p) != 0) return -1;
  close(p[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(p[1], STDERR_FILENO);
    const std::string comspec = std::string("COMSPEC=") + DOSSHELL_BIN;
    char* argv[] = {const_cast<char*>(TARNSWEEP_BIN), nullptr};
    char* env[] = {const_cast<char*>(comspec.c_str()), nullptr};
    execve(argv[0], argv, env);
    _exit(127);
  }
  close(p[1]);
  return process_detail::wait_for(pid);
}

TEST(HostProgram, AScreenThatHasGoneDoesNotStopTheRun) {
  temp_folder t;
  t.write("nodelist.300");
  t.write("nodelist.310");
  EXPECT_EQ(run_with_closed_screen(), 0);
  EXPECT_EQ(t.names(), std::set<std::string>{"nodelist.310"});
}

// True once the process waits for a lock, as /proc/locks shows waiters.
bool waits_for_lock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string needle = " " + std::to_string(pid) + " ";
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos && line.find(needle) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(HostProgram, ASecondRunInTheFolderWaitsForTheFirst) {
  temp_folder t;
  t.write("nodelist.300");
  t.write("nodelist.310");
  const int held = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    const std::string comspec = std::string("COMSPEC=") + DOSSHELL_BIN;
    char* argv[] = {const_cast<char*>(TARNSWEEP_BIN), nullptr};
    char* env[] = {const_cast<char*>(comspec.c_str()), nullptr};
    execve(argv[0], argv, env);
    _exit(127);
  }
  // Wait, by state rather than by time, until the run is blocked on the lock.
  bool waiting = false;
  for (int i = 0; i < 10000 && !waiting; ++i) {
    waiting = waits_for_lock(pid);
    if (!waiting) usleep(1000);
  }
  EXPECT_TRUE(waiting);
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.300", "nodelist.310"}));
  close(held);
  EXPECT_EQ(process_detail::wait_for(pid), 0);
  EXPECT_EQ(t.names(), std::set<std::string>{"nodelist.310"});
}

}  // namespace
