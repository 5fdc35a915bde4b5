// The host program end to end, in a temporary folder, with dosshell as its
// command interpreter.
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/locations.h"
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

// The banner as plain text, each line ended by one line feed.
std::string plain(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::vector<std::string> with(std::vector<std::string> lines, const std::string& last) {
  lines.push_back(last);
  return lines;
}

const char* const unset = nullptr;

// The command line and where the output goes. The folder holds three copies
// (one in capitals), a compressed copy and a file that is no copy; listed in
// DOS's order 005, 300, 310, the run keeps NODELIST.005 across the turn of
// the year and deletes the other two.
struct cli_case {
  const char* name;
  std::vector<std::string> args = {};
  bool terminal = false;
  const char* comspec = DOSSHELL_BIN;  // unset: no COMSPEC; otherwise COMSPEC=... ("" is empty)
  std::string out = "";                // standard output; with out_starts, only its start
  bool out_starts = false;
  std::string err = "";
  std::vector<std::string> rows = {""};  // of the pseudo-terminal
  int exit_code = 0;
  bool pruned = false;  // else every file is left
};

const std::set<std::string> folder = {"NODELIST.005", "nodelist.300", "nodelist.310",
                                      "nodelist.z01", "notes.txt"};
const std::set<std::string> pruned = {"NODELIST.005", "nodelist.z01", "notes.txt"};
const std::string usage = "Usage: tarnsweep [OPTION]...\n";
// A bad command line as GNU's tools word it.
std::string refused(const std::string& what) {
  return "tarnsweep: " + what + "\nTry 'tarnsweep --help' for more information.\n";
}
const std::string version =
    std::string("tarnsweep ") + TARNSWEEP_VERSION +
    "\nCopyright (C) 2026 the TARNSWEEP authors.\n" +
    "TARNSWEEP is free: you may copy it and share it with anyone, as long as it\n" +
    "is passed on unchanged and without charge.\n";
const std::string no_interpreter =
    "tarnsweep: cannot run the command interpreter: COMSPEC is set but names no program\n";
const std::string would =
    "would delete nodelist.300\nwould delete nodelist.310\n"
    "would keep NODELIST.005\n";
const std::string did = "deleted nodelist.300\ndeleted nodelist.310\nkept NODELIST.005\n";

TEST(HostProgram, CommandLineAndOutput) {
  const std::string report5 = report_text(5, locations::run_listing_command) + " ";
  const cli_case cases[] = {
      {.name = "a terminal shows the banner and Done.",
       .terminal = true,
       .rows = with(with(banner, "Done."), ""),
       .pruned = true},
      {.name = "without a terminal the lines are plain text on standard error",
       .err = plain(with(banner, "Done.")),
       .pruned = true},
      {.name = "no COMSPEC: the program lists the folder itself",
       .comspec = unset,
       .err = plain(with(banner, "Done.")),
       .pruned = true},
      {.name = "COMSPEC set but empty names no interpreter",
       .comspec = "",
       .err = plain(banner) + report5 + "\n" + no_interpreter,
       .exit_code = 5},
      {.name = "on a terminal the report is followed by a line break, the reason on standard error",
       .terminal = true,
       .comspec = "",
       .err = no_interpreter,
       .rows = with(with(with(banner, ""), report5), ""),
       .exit_code = 5},
      {.name = "quiet", .args = {"-q"}, .pruned = true},
      {.name = "quiet on a terminal", .args = {"--quiet"}, .terminal = true, .pruned = true},
      {.name = "quiet, and a failure still shows",
       .args = {"-q"},
       .comspec = "",
       .err = report5 + "\n" + no_interpreter,
       .exit_code = 5},
      {.name = "help", .args = {"-h"}, .out = usage, .out_starts = true},
      {.name = "help, long",
       .args = {"--help"},
       .terminal = true,
       .out = usage,
       .out_starts = true},
      {.name = "version", .args = {"-V"}, .out = version},
      {.name = "version, long", .args = {"--version"}, .out = version},
      {.name = "an unknown option",
       .args = {"-x"},
       .err = refused("invalid option -- 'x'"),
       .exit_code = 2},
      {.name = "an unknown long option",
       .args = {"--force"},
       .err = refused("unrecognized option '--force'"),
       .exit_code = 2},
      {.name = "an unknown option bundled",
       .args = {"-qx"},
       .err = refused("invalid option -- 'x'"),
       .exit_code = 2},
      {.name = "an unknown option after a long one",
       .args = {"--quiet", "-xq"},
       .err = refused("invalid option -- 'x'"),
       .exit_code = 2},
      {.name = "an argument to an option that takes none",
       .args = {"--help=all"},
       .err = refused("option '--help' doesn't allow an argument"),
       .exit_code = 2},
      {.name = "a folder as an operand is refused, not pruned",
       .args = {"/some/folder"},
       .err = refused("takes no operand; it works in the current folder"),
       .exit_code = 2},
      {.name = "an operand after options",
       .args = {"-q", "."},
       .err = refused("takes no operand; it works in the current folder"),
       .exit_code = 2},
      {.name = "dry run", .args = {"-n"}, .out = would, .err = plain(with(banner, "Done."))},
      {.name = "dry run, long, on a terminal",
       .args = {"--dry-run"},
       .terminal = true,
       .out = would,
       .rows = with(with(banner, "Done."), "")},
      {.name = "verbose",
       .args = {"-v"},
       .out = did,
       .err = plain(with(banner, "Done.")),
       .pruned = true},
      {.name = "dry run and verbose bundled is a dry run",
       .args = {"-nv"},
       .out = would,
       .err = plain(with(banner, "Done."))},
      {.name = "dry run and verbose is a dry run",
       .args = {"--verbose", "--dry-run"},
       .out = would,
       .err = plain(with(banner, "Done."))},
      {.name = "quiet and verbose: only what went", .args = {"-qv"}, .out = did, .pruned = true},
  };
  for (const cli_case& c : cases) {
    temp_folder t;
    for (const std::string& name : folder) t.write(name, "x");
    std::vector<std::string> argv = {TARNSWEEP_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    if (c.comspec != unset) env.push_back(std::string("COMSPEC=") + c.comspec);
    const process_result r = run_process(argv, env, c.terminal);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    if (c.out_starts) {
      EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.name;
    } else {
      EXPECT_EQ(r.out, c.out) << c.name;
    }
    EXPECT_EQ(r.err, c.err) << c.name;
    // No carriage return and no escape code reach a log.
    if (!c.terminal) {
      EXPECT_EQ(r.err.find_first_of("\r\033"), std::string::npos) << c.name;
    }
    EXPECT_EQ(terminal_rows(r.terminal), c.rows) << c.name << "\n" << r.terminal;
    EXPECT_EQ(t.names(), c.pruned ? pruned : folder) << c.name;
  }
}

// On a terminal the screen moves down a row by the index control only where
// TERM names a terminal known to have it; unset, dumb or unknown, the
// terminal gets no escape code at all, for the banner, Done. and a report.
TEST(HostProgram, OnlyAKnownTerminalGetsAnEscapeCode) {
  struct row {
    const char* name;
    const char* term;  // unset where null
    bool index;
  };
  const row rows[] = {
      {"TERM unset", nullptr, false},       {"dumb", "dumb", false},
      {"an unknown kind", "adm3a", false},  {"xterm", "xterm-256color", true},
      {"the Linux console", "linux", true},
  };
  const std::vector<std::string> done = with(with(banner, "Done."), "");
  const std::string report5 = report_text(5, locations::run_listing_command) + " ";
  for (const row& r : rows) {
    for (const char* comspec : {unset, ""}) {
      temp_folder t;
      for (const std::string& name : folder) t.write(name, "x");
      std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
      if (r.term != nullptr) env.push_back(std::string("TERM=") + r.term);
      if (comspec != unset) env.push_back(std::string("COMSPEC=") + comspec);
      const process_result p = run_process({TARNSWEEP_BIN}, env, true);
      const bool failed = comspec != unset;
      EXPECT_EQ(p.exit_code, failed ? 5 : 0) << r.name;
      EXPECT_EQ(terminal_rows(p.terminal),
                failed ? with(with(with(banner, ""), report5), "") : done)
          << r.name;
      EXPECT_EQ(p.terminal.find("\033D") != std::string::npos, r.index) << r.name;
      if (!r.index) {
        EXPECT_EQ(p.terminal.find('\033'), std::string::npos) << r.name;
      }
    }
  }
}

// The copy is left, every other one goes, and the run ends 75; the dry run
// shows the whole plan, says what the real run would meet, and ends alike.
TEST(HostProgram, AReadOnlyCopyEndsTheRunWith75AndTheNewestStay) {
  for (const char* option : {"-v", "-n"}) {
    temp_folder t;
    t.write("nodelist.300");
    t.write("nodelist.310");
    t.write("nodelist.320");
    chmod("nodelist.310", 0444);
    const process_result r =
        run_process({TARNSWEEP_BIN, option}, {std::string("COMSPEC=") + DOSSHELL_BIN}, true);
    EXPECT_EQ(r.exit_code, 75) << option;
    std::vector<std::string> rows = terminal_rows(r.terminal);
    ASSERT_GE(rows.size(), 2u) << option;
    EXPECT_EQ(rows[rows.size() - 2], report_text(75, locations::delete_losing_copy) + " ")
        << option;
    const bool dry = std::string(option) == "-n";
    EXPECT_EQ(r.out,
              dry ? "would delete nodelist.300\nwould fail to delete nodelist.310: read-only "
                    "(its owner may not write it)\nwould keep nodelist.320\n"
                  : "deleted nodelist.300\nkept nodelist.320\n")
        << option;
    EXPECT_EQ(t.names(),
              dry ? (std::set<std::string>{"nodelist.300", "nodelist.310", "nodelist.320"})
                  : (std::set<std::string>{"nodelist.310", "nodelist.320"}))
        << option;
  }
}

// Copies too far apart to order: one plain line names them, the dry run
// stops as the real run does, and nothing is deleted by either.
TEST(HostProgram, CopiesTooFarApartAreNamedAndKept) {
  temp_folder t;
  t.write("nodelist.050");
  t.write("NODELIST.160");
  t.write("nodelist.100");
  for (const char* option : {"-n", "-q", "-v"}) {
    const process_result r =
        run_process({TARNSWEEP_BIN, option}, {std::string("COMSPEC=") + DOSSHELL_BIN});
    EXPECT_EQ(r.exit_code, 80) << option;
    EXPECT_NE(r.err.find("tarnsweep: nodelist.050 and NODELIST.160 lie 110 days apart: "
                         "nothing deleted\n"),
              std::string::npos)
        << option << "\n"
        << r.err;
    EXPECT_EQ(r.out, "") << option;
    EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.050", "nodelist.100", "NODELIST.160"}))
        << option;
  }
}

// The plain line follows the report, as every failure's does, and names the
// two groups by the names they have in the folder.
TEST(HostProgram, CopiesTooFarApartAreNamedByGroupAfterTheReport) {
  temp_folder t;
  for (const char* name : {"nodelist.001", "nodelist.050", "NODELIST.160", "nodelist.174"}) {
    t.write(name);
  }
  const process_result r = run_process({TARNSWEEP_BIN, "-q"}, {});
  EXPECT_EQ(r.exit_code, 80);
  EXPECT_EQ(r.err, report_text(80, locations::order_copies) +
                       " \ntarnsweep: nodelist.001 to nodelist.050 and NODELIST.160 to "
                       "nodelist.174 lie 110 to 173 days apart: nothing deleted\n");
}

// What a dry run says it would delete is what the real run then deletes.
TEST(HostProgram, TheDryRunPredictsTheRealRun) {
  temp_folder t;
  // Fifteen weekly copies across a turn of the year, in mixed case, among
  // other files and an empty copy.
  const std::vector<std::string> copies = {
      "nodelist.301", "NODELIST.308", "nodelist.315", "NodeList.322", "nodelist.329",
      "nodelist.336", "NODELIST.343", "nodelist.350", "nodelist.357", "nodelist.364",
      "NODELIST.005", "nodelist.012", "nodelist.019", "Nodelist.026", "nodelist.033"};
  for (const std::string& name : copies) t.write(name, "x");
  for (const char* other : {"nodelist.z61", "nodelist.a54", "nodediff.068", "nodelist.txt",
                            "NODELIST.BAK", "nodelist.0681"}) {
    t.write(other, "other");
  }
  t.write("nodelist.040", "");
  const std::set<std::string> before = t.names();
  const std::vector<std::string> env = {std::string("COMSPEC=") + DOSSHELL_BIN};
  const process_result dry = run_process({TARNSWEEP_BIN, "-n"}, env);
  EXPECT_EQ(dry.exit_code, 0);
  EXPECT_EQ(t.names(), before);
  const process_result real = run_process({TARNSWEEP_BIN, "--verbose"}, env);
  EXPECT_EQ(real.exit_code, 0);
  // Line for line the same, "would delete" for "deleted" and "would keep" for "kept".
  std::string predicted = dry.out;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"would delete ", "deleted "},
                                 {"would keep ", "kept "}}) {
    for (size_t at; (at = predicted.find(from)) != std::string::npos;) {
      predicted.replace(at, from.size(), to);
    }
  }
  EXPECT_EQ(real.out, predicted);
  // What left the folder is what the verbose run named.
  std::set<std::string> gone;
  for (const std::string& name : before) {
    if (t.names().count(name) == 0) gone.insert(name);
  }
  std::set<std::string> deleted;
  size_t lines = 0;
  for (size_t at = 0; (at = real.out.find("deleted ", at)) != std::string::npos; ++lines) {
    at += 8;
    deleted.insert(real.out.substr(at, real.out.find('\n', at) - at));
  }
  EXPECT_EQ(lines, 14u);
  EXPECT_EQ(deleted, gone);
  EXPECT_NE(real.out.find("kept nodelist.033\n"), std::string::npos) << real.out;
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

// The last row of the screen's text, past the host's plain lines of its
// own ("tarnsweep: ..."), which follow a failure report.
std::string last_row(const std::string& screen) {
  std::vector<std::string> rows = terminal_rows(screen);
  while (!rows.empty() && (rows.back().empty() || rows.back().rfind("tarnsweep: ", 0) == 0)) {
    rows.pop_back();
  }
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
      {"capitals are copies too",
       {"nodelist.050", "nodelist.120", "NODELIST.140"},
       nullptr,
       {},
       "",
       {"NODELIST.140"},
       "Done.",
       0},
      {"copies too far apart: nothing deleted",
       {"nodelist.050", "nodelist.120", "NODELIST.190"},
       nullptr,
       {},
       "",
       {"nodelist.050", "nodelist.120", "NODELIST.190"},
       report_text(80, locations::order_copies) + " ",
       80},
      {"an empty copy and a folder are no copies",
       {"nodelist.300", "nodelist.310"},
       [] {
         temp_folder::write("nodelist.320", "");
         std::filesystem::create_directory("nodelist.330");
       },
       {},
       "",
       {"nodelist.310", "nodelist.320", "nodelist.330"},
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
      {"a stale listing in mixed case and an interpreter that writes nothing",
       {"nodelist.300", "nodelist.310"},
       [] {
         temp_folder::write("NewestNL.$$$", dos3_listing({"300", "305", "310"}));
       },
       {},
       "/bin/true",
       {"nodelist.300", "nodelist.310", "NewestNL.$$$"},
       open_failed,
       53},
      {"a stale listing in mixed case is replaced by the interpreter's",
       {"nodelist.300", "nodelist.310"},
       [] {
         temp_folder::write("NewestNL.$$$", dos3_listing({"300", "305", "310"}));
       },
       {},
       "",
       {"nodelist.310"},
       "Done.",
       0},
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
       {"nodelist.300", "nodelist.310"},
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

// Starts the program with no controlling terminal and screen as its
// standard error, the built dosshell its interpreter; its process id.
pid_t start_tarnsweep(int screen) {
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(screen, STDERR_FILENO);
    const std::string comspec = std::string("COMSPEC=") + DOSSHELL_BIN;
    char* argv[] = {const_cast<char*>(TARNSWEEP_BIN), nullptr};
    char* env[] = {const_cast<char*>(comspec.c_str()), nullptr};
    execve(argv[0], argv, env);
    _exit(127);
  }
  return pid;
}

// Runs the program with standard error a pipe whose reader has gone.
int run_with_closed_screen() {
  int p[2];
  if (pipe(p) != 0) return -1;
  close(p[0]);
  const pid_t pid = start_tarnsweep(p[1]);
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
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = start_tarnsweep(null);
  close(null);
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

// The listing is the program's own: under any umask its owner may write it,
// so that one left behind (a run killed mid-way) never stops the next run.
TEST(HostProgram, UnderAnyUmaskTheListingIsDeletedByTheNextRun) {
  const std::vector<std::string> env = {std::string("COMSPEC=") + DOSSHELL_BIN};
  for (const mode_t mask : {0222, 0200, 0277}) {
    temp_folder t;
    t.write("nodelist.300");
    t.write("nodelist.310");
    const auto with_mask = [mask] { umask(mask); };
    // As a run killed after its interpreter wrote the listing leaves it.
    ASSERT_EQ(
        run_process({DOSSHELL_BIN, "/C", "dir nodelist.* > newestnl.$$$"}, env, false, with_mask)
            .exit_code,
        0);
    struct stat st;
    ASSERT_EQ(stat("newestnl.$$$", &st), 0);
    EXPECT_EQ(st.st_mode & 0600, 0600u) << std::oct << mask;
    for (int run = 0; run < 2; ++run) {
      const process_result r = run_process({TARNSWEEP_BIN, "-q"}, env, false, with_mask);
      EXPECT_EQ(r.exit_code, 0) << std::oct << mask << " run " << run << "\n" << r.err;
      EXPECT_EQ(t.names(), std::set<std::string>{"nodelist.310"}) << std::oct << mask;
    }
  }
}

// Runs killed part way, the interpreter with them, at every stage of the
// run in turn, then one complete run: no hidden file is left in the folder.
TEST(HostProgram, KilledRunsLeaveNoHiddenFile) {
  temp_folder t;
  // Enough names for the interpreter to take a while over its listing.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    for (int n = 0; n < 100; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "nodelist.%c%02d", letter, n);
      t.write(name, "x");
    }
  }
  t.write("nodelist.300");
  const std::string comspec = std::string("COMSPEC=") + DOSSHELL_BIN;
  const int signals[] = {SIGKILL, SIGTERM, SIGINT};
  for (int round = 0; round < 60; ++round) {
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      char* argv[] = {const_cast<char*>(TARNSWEEP_BIN), nullptr};
      char* env[] = {const_cast<char*>(comspec.c_str()), nullptr};
      execve(argv[0], argv, env);
      _exit(127);
    }
    setpgid(pid, pid);
    // Later and later into the run, a fifth of a millisecond a round.
    usleep(static_cast<useconds_t>(200 * round));
    kill(-pid, signals[round % 3]);
    process_detail::wait_for(pid);
    // The group's other members, the interpreter among them, end too.
    while (waitpid(-pid, nullptr, 0) > 0) {
    }
  }
  const process_result r = run_process({TARNSWEEP_BIN, "-q"}, {comspec});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const std::string& name : t.names()) {
    EXPECT_NE(name.rfind(".tarnsweep-listing-", 0), 0u) << name;
    EXPECT_NE(name, "newestnl.$$$");
  }
  EXPECT_EQ(t.names().count("nodelist.300"), 1u);
}

// A program of the build copied where another user can reach it: the build
// folder may lie below one that only root may enter (/root, a fresh clone in
// a folder of mktemp -d).
std::string reachable(const char* program) {
  // One folder for the whole test program, removed at its end.
  static const struct shelf {
    std::string path;
    shelf() {
      char name[] = "/tmp/tarnsweep-bin-XXXXXX";
      path = mkdtemp(name);
      chmod(path.c_str(), 0755);
    }
    ~shelf() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } copies;
  const std::string copy = copies.path + "/" + std::filesystem::path(program).filename().string();
  if (!std::filesystem::exists(copy)) {
    std::filesystem::copy_file(program, copy);
    chmod(copy.c_str(), 0755);
  }
  return copy;
}

// In a child about to start the program: goes on as the user nobody.
void become_nobody() {
  constexpr uid_t nobody = 65534;
  if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(126);
}

// The dry run checks what the removal checks, and stops where the real run
// would, with the same report and exit code.
// Without COMSPEC the listing is made in memory, so a folder that cannot
// be written is met first by the deletion, whose check the dry run makes.
void expect_dry_run_stops_like_the_real_run(const std::function<void()>& as, const char* what,
                                            bool with_comspec = true) {
  std::vector<std::string> env;
  if (with_comspec) env.push_back("COMSPEC=" + reachable(DOSSHELL_BIN));
  const std::set<std::string> before = temp_folder::names();
  for (const char* option : {"-n", "-v"}) {
    const process_result r = run_process({reachable(TARNSWEEP_BIN), option}, env, false, as);
    EXPECT_EQ(r.exit_code, 75) << what << " " << option << "\n" << r.err;
    EXPECT_EQ(last_row(r.err), report_text(75, locations::delete_losing_copy) + " ")
        << what << " " << option;
    EXPECT_EQ(temp_folder::names(), before) << what << " " << option;
  }
}

TEST(HostProgram, TheDryRunKeepsTheStickyFolderRule) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the program as another user, which needs root";
  temp_folder t;
  t.write("nodelist.300");
  t.write("nodelist.310");
  // A shared download folder: anyone may add files, only a file's owner
  // (or the folder's) may remove one. The copies are root's.
  ASSERT_EQ(chmod(".", 01777), 0);
  // Another user may write it, so COMSPEC would be refused (85): the
  // program makes its listing itself.
  expect_dry_run_stops_like_the_real_run(become_nobody, "a sticky folder", false);
  // Root may remove anyone's file from a sticky folder, one of another
  // user's copies in that user's folder too: its dry run says so.
  constexpr uid_t nobody = 65534;
  for (const char* name : {".", "nodelist.300", "nodelist.310"}) {
    ASSERT_EQ(chown(name, nobody, nobody), 0);
  }
  const process_result r = run_process({TARNSWEEP_BIN, "-n"}, {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "would delete nodelist.300\nwould keep nodelist.310\n");
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.300", "nodelist.310"}));
}

TEST(HostProgram, TheDryRunKeepsTheImmutableAndAppendOnlyFlags) {
  for (const int flag : {FS_IMMUTABLE_FL, FS_APPEND_FL}) {
    temp_folder t;
    t.write("nodelist.300");
    t.write("nodelist.310");
    const int fd = open("nodelist.300", O_RDONLY);
    int flags = flag;
    if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
      close(fd);
      GTEST_SKIP() << "this filesystem or user cannot set the immutable and append-only flags";
    }
    expect_dry_run_stops_like_the_real_run(nullptr,
                                           flag == FS_APPEND_FL ? "append-only" : "immutable");
    flags = 0;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    // The same flag on the folder keeps every file in it.
    const int dir = open(".", O_RDONLY | O_DIRECTORY);
    flags = flag;
    if (ioctl(dir, FS_IOC_SETFLAGS, &flags) == 0) {
      expect_dry_run_stops_like_the_real_run(
          nullptr, flag == FS_APPEND_FL ? "append-only folder" : "immutable folder", false);
      flags = 0;
      ioctl(dir, FS_IOC_SETFLAGS, &flags);
    }
    close(dir);
  }
}

// The listing is made in memory, so a dry run needs no more than to read
// the here; the real run meets the here's permission at its first
// deletion, and the dry run stops there too.
TEST(HostProgram, TheDryRunWorksInAFolderItsUserMayOnlyRead) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the program as another user, which needs root";
  temp_folder t;
  t.write("nodelist.300");
  ASSERT_EQ(chmod(".", 0755), 0);
  const process_result r = run_process({reachable(TARNSWEEP_BIN), "-n"}, {}, false, become_nobody);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "would keep nodelist.300\n");
  t.write("nodelist.310");
  expect_dry_run_stops_like_the_real_run(become_nobody, "a folder only root may write", false);
}

// Where COMSPEC is unset the program lists the folder itself: a copy of it
// alone, with nothing beside it and no PATH, prunes the folder; and run as
// a user allowed no second process, it still completes.
TEST(HostProgram, WithoutComspecOneProcessDoesTheWholeRun) {
  temp_folder t;
  const std::string alone = t.path() + "/bin";
  std::filesystem::create_directory(alone);
  std::filesystem::copy_file(TARNSWEEP_BIN, alone + "/tarnsweep");
  std::filesystem::create_directory("nodes");
  std::filesystem::current_path("nodes");
  for (const char* name : {"nodelist.350", "NODELIST.360", "nodelist.005", "readme.txt"}) {
    t.write(name);
  }
  process_result r = run_process({alone + "/tarnsweep", "-v"}, {"PATH=/nonexistent"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "deleted nodelist.350\ndeleted NODELIST.360\nkept nodelist.005\n");
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.005", "readme.txt"}));

  if (geteuid() != 0) {
    std::filesystem::current_path(t.path());
    GTEST_SKIP() << "limiting a run to one process needs another user, which needs root";
  }
  t.write("nodelist.010");
  // The other user reaches the program and may change the folder.
  ASSERT_EQ(chmod(t.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(".", 0777), 0);
  // The process itself is the one process its user may have.
  const auto alone_as_nobody = [] {
    become_nobody();
    const rlimit one = {1, 1};
    if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(125);
  };
  r = run_process({alone + "/tarnsweep", "-v"}, {"PATH=/nonexistent"}, false, alone_as_nobody);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "deleted nodelist.005\nkept nodelist.010\n");
  // With an interpreter to start, the same run cannot even begin to list.
  t.write("nodelist.020");
  r = run_process({alone + "/tarnsweep"}, {"COMSPEC=" + reachable(DOSSHELL_BIN)}, false,
                  alone_as_nobody);
  EXPECT_NE(r.exit_code, 0);
  std::filesystem::current_path(t.path());
}

// After a failure report, one plain line on standard error says what was
// being done, to which file, and why; where the run refused copies too far
// apart, the line that names them is the only one.
TEST(HostProgram, AFailureIsExplainedInOnePlainLine) {
  struct explained_case {
    const char* name;
    std::function<void()> setup;
    const char* comspec;  // nullptr: none
    bool as_nobody;       // in a folder of root's that nobody may write
    int exit_code;
    std::string line;
  };
  const std::string empty_listing =
      temp_folder::write_script("empty-listing", "#!/bin/sh\n: > 'newestnl.$$$'\n");
  const explained_case cases[] = {
      {"a read-only copy", [] { chmod("nodelist.300", 0444); }, DOSSHELL_BIN, false, 75,
       "tarnsweep: cannot delete nodelist.300: read-only (its owner may not write it)"},
      {"a COMSPEC that names no program", nullptr, "/usr/bin/no-such-interpreter", false, 53,
       "tarnsweep: cannot run /usr/bin/no-such-interpreter: No such file or directory"},
      {"an interpreter that writes no listing", nullptr, "/bin/true", false, 53,
       "tarnsweep: cannot open newestnl.$$$: no such file: the command interpreter /bin/true "
       "wrote none"},
      {"an empty listing", nullptr, empty_listing.c_str(), false, 62,
       "tarnsweep: cannot read newestnl.$$$: it is empty; the command interpreter wrote no line"},
      {"copies too far apart", [] { temp_folder::write("nodelist.160"); }, DOSSHELL_BIN, false, 80,
       "tarnsweep: nodelist.050 and nodelist.160 lie 110 days apart: nothing deleted"},
      // The listing is made in memory: the first deletion is what fails.
      {"a folder that cannot be written", nullptr, nullptr, true, 75,
       "tarnsweep: cannot delete nodelist.300: Permission denied"},
  };
  for (const explained_case& c : cases) {
    if (c.as_nobody && geteuid() != 0) continue;  // root alone can be another user
    temp_folder t;
    t.write(c.exit_code == 80 ? "nodelist.050" : "nodelist.300");
    t.write("nodelist.310");
    if (c.setup) c.setup();
    // Root's folder, which nobody may enter but not write.
    if (c.as_nobody) {
      ASSERT_EQ(chmod(t.path().c_str(), 0755), 0);
    }
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    if (c.comspec != nullptr) env.push_back(std::string("COMSPEC=") + c.comspec);
    const process_result r =
        run_process({c.as_nobody ? reachable(TARNSWEEP_BIN) : TARNSWEEP_BIN, "-q"}, env, false,
                    c.as_nobody ? become_nobody : std::function<void()>());
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.err;
    std::vector<std::string> plain_lines;
    for (const std::string& row : terminal_rows(r.err)) {
      if (row.rfind("tarnsweep: ", 0) == 0) plain_lines.push_back(row);
    }
    EXPECT_EQ(plain_lines, std::vector<std::string>{c.line}) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find("Error " + std::to_string(c.exit_code) + "  at pgm-ctr: "),
              std::string::npos)
        << c.name << ": the report still shows";
  }
  std::filesystem::remove(empty_listing);
}

}  // namespace

namespace {

// --- The edges: what stands at the listing's name, shared folders, waits
// without end, standard output that cannot be written, case twins ---------

// Whatever stands at the listing's name is removed and never opened, before
// any interpreter runs; an interpreter is refused (85) in a folder another
// user may write, where it could be redirected between the two. Every run
// ends in bounded time and leaves the file outside the folder as it was.
TEST(HostProgram, NothingAtTheListingsNameIsWrittenThroughOrWaitedOn) {
  struct planted {
    const char* name;
    std::function<void()> plant;
  };
  const planted plants[] = {
      {"a symbolic link to a file outside", [] { symlink("../outside/precious", "newestnl.$$$"); }},
      {"a FIFO", [] { mkfifo("newestnl.$$$", 0644); }},
      {"a file", [] { temp_folder::write("newestnl.$$$", "stale"); }},
  };
  struct interpreter {
    const char* name;
    const char* comspec;  // nullptr: none
    int private_code;     // in a folder only its user may write
  };
  const interpreter interpreters[] = {
      {"no COMSPEC", nullptr, 0},
      {"dosshell", DOSSHELL_BIN, 0},
      // sh reads "/C" as a script it cannot open, and writes no listing.
      {"a plain sh", "/bin/sh", 53},
  };
  for (const planted& p : plants) {
    for (const interpreter& i : interpreters) {
      for (const bool shared : {false, true}) {
        const std::string what = std::string(p.name) + ", " + i.name + (shared ? ", shared" : "");
        temp_folder outer;
        std::filesystem::create_directory("outside");
        temp_folder::write("outside/precious", "keep");
        std::filesystem::create_directory("nodes");
        std::filesystem::current_path("nodes");
        temp_folder::write("nodelist.300");
        temp_folder::write("nodelist.310");
        ASSERT_EQ(chmod(".", shared ? 0777 : 0700), 0);
        p.plant();
        std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
        if (i.comspec != nullptr) env.push_back(std::string("COMSPEC=") + i.comspec);
        const process_result r = run_process({"/usr/bin/timeout", "20", TARNSWEEP_BIN, "-q"}, env);
        const int expected = i.comspec != nullptr && shared ? 85 : i.private_code;
        EXPECT_EQ(r.exit_code, expected) << what << "\n" << r.err;
        EXPECT_EQ(temp_folder::read("../outside/precious"), "keep") << what;
        const std::set<std::string> names = temp_folder::names();
        EXPECT_EQ(names.count("newestnl.$$$"), 0u) << what;
        EXPECT_EQ(names.count("nodelist.310"), 1u) << what;
        if (expected == 85) {
          EXPECT_NE(r.err.find("tarnsweep: cannot run " + std::string(i.comspec) +
                               ": the folder is shared: an interpreter would write the listing "
                               "where another user can redirect it; unset COMSPEC\n"),
                    std::string::npos)
              << what << "\n"
              << r.err;
        }
        std::filesystem::current_path(outer.path());
      }
    }
  }
}

// A folder that another user owns is shared, whatever its mode: its owner
// may change the mode, or put a link at the listing's name, at any time.
// An interpreter is refused there (85) before anything is touched; the
// program's own listing, in memory, prunes it.
TEST(HostProgram, AFolderAnotherUserOwnsRefusesAnInterpreter) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  constexpr uid_t another_user = 65534;
  struct row {
    const char* name;
    const char* comspec;  // nullptr: none
    int exit_code;
    bool pruned;
  };
  const row rows[] = {
      {"COMSPEC names dosshell", DOSSHELL_BIN, 85, false},
      {"no COMSPEC: the listing is made in memory", nullptr, 0, true},
  };
  for (const row& r : rows) {
    temp_folder outer;
    std::filesystem::create_directory("nodes");
    std::filesystem::current_path("nodes");
    temp_folder::write("nodelist.300");
    temp_folder::write("nodelist.310");
    // Only its owner may write it: nothing but the owner makes it shared.
    ASSERT_EQ(chmod(".", 0755), 0);
    ASSERT_EQ(chown(".", another_user, another_user), 0);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    if (r.comspec != nullptr) env.push_back(std::string("COMSPEC=") + r.comspec);
    const process_result p = run_process({TARNSWEEP_BIN, "-q"}, env);
    EXPECT_EQ(p.exit_code, r.exit_code) << r.name << "\n" << p.err;
    EXPECT_EQ(temp_folder::names().count("nodelist.300"), r.pruned ? 0u : 1u) << r.name;
    EXPECT_EQ(temp_folder::names().count("nodelist.310"), 1u) << r.name;
    EXPECT_EQ(temp_folder::names().count("newestnl.$$$"), 0u) << r.name;
    if (r.exit_code == 85) {
      EXPECT_NE(p.err.find("the folder is shared"), std::string::npos) << r.name << "\n" << p.err;
    }
    std::filesystem::current_path(outer.path());
  }
}

// Where the filesystem gives no nameless file (here: no /proc to link one
// in through), dosshell writes under one hidden name; what a run killed on
// the way left there, even a link, is removed by the next run, and a write
// that fails leaves nothing behind.
TEST(HostProgram, TheHiddenListingNameIsNeverLeftBehind) {
  if (geteuid() != 0) GTEST_SKIP() << "hiding /proc in a mount namespace needs root";
  const auto without_proc = [] {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, "size=4k") != 0) {
      _exit(126);
    }
  };
  temp_folder t;
  std::filesystem::create_directory("outside");
  t.write("outside/precious", "keep");
  std::filesystem::create_directory("nodes");
  std::filesystem::current_path("nodes");
  t.write("nodelist.300");
  t.write("nodelist.310");
  symlink("../outside/precious", ".tarnsweep-listing");
  const std::vector<std::string> env = {std::string("COMSPEC=") + DOSSHELL_BIN};
  process_result r = run_process({TARNSWEEP_BIN, "-q"}, env, false, without_proc);
  if (r.exit_code == 126) {
    std::filesystem::current_path(t.path());
    GTEST_SKIP() << "this machine allows no mount namespace";
  }
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(t.read("../outside/precious"), "keep");
  EXPECT_EQ(t.names(), std::set<std::string>{"nodelist.310"});
  // A write that fails (a file size limit of nothing) leaves no listing.
  t.write("nodelist.320");
  const auto without_proc_or_room = [&] {
    without_proc();
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
  };
  r = run_process({TARNSWEEP_BIN, "-q"}, env, false, without_proc_or_room);
  EXPECT_EQ(r.exit_code, 53) << r.err;
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.310", "nodelist.320"}));
  std::filesystem::current_path(t.path());
}

// The processes of a group that still run: those ended but not yet reaped
// by whoever inherited them do not count.
int live_members(int group) {
  int live = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid pgrp ...: the name may hold blanks, so read after its ")".
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    int parent = 0, pgrp = 0;
    rest >> state >> parent >> pgrp;
    if (pgrp == group && state != 'Z' && state != 'X') ++live;
  }
  return live;
}

// Nothing waits without end: a lock held by another process, or an
// interpreter that hangs, ends the run with 84 once the wait is over; the
// interpreter is ended with everything it started.
TEST(HostProgram, WaitsAreBounded) {
  temp_folder t;
  t.write("nodelist.300");
  t.write("nodelist.310");
  const std::string wait = "TARNSWEEP_WAIT_SECONDS=1";
  const int held = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  process_result r = run_process({TARNSWEEP_BIN, "-q"}, {wait});
  EXPECT_EQ(r.exit_code, 84);
  EXPECT_EQ(r.err, "tarnsweep: cannot lock the folder: another run has held it for 1 seconds\n");
  close(held);
  EXPECT_EQ(t.names(), (std::set<std::string>{"nodelist.300", "nodelist.310"}));

  // The interpreter starts a child of its own and both sleep; the group id
  // is left behind for the test to look for afterwards.
  const std::string hangs = temp_folder::write_script(
      "hangs", "#!/bin/sh\ncut -d' ' -f5 /proc/$$/stat > group\nsleep 30 &\nsleep 30\n");
  r = run_process({TARNSWEEP_BIN, "-q"}, {wait, "COMSPEC=" + hangs, "PATH=/usr/bin:/bin"});
  EXPECT_EQ(r.exit_code, 84);
  EXPECT_EQ(last_row(r.err), report_text(84, locations::run_listing_command) + " ");
  EXPECT_NE(r.err.find("tarnsweep: cannot run " + hangs +
                       ": it had not ended after 1 seconds, and was ended\n"),
            std::string::npos)
      << r.err;
  const int group = std::atoi(t.read("group").c_str());
  ASSERT_GT(group, 1);
  EXPECT_EQ(live_members(group), 0) << "the interpreter's group is still there";
  std::filesystem::remove(hangs);
}

// Standard output that cannot take the plan or the verbose lines fails the
// run after it is done, as GNU's tools fail: 61 for a full disk, 57 for
// another trouble; a run that failed for its own reason keeps its number.
TEST(HostProgram, StandardOutputThatCannotBeWrittenIsAFailure) {
  struct output_case {
    const char* name;
    std::vector<std::string> args;
    const char* output;  // what standard output is: a file to open, or "closed pipe"
    bool read_only_copy;
    int exit_code;
    std::string line;
  };
  const output_case cases[] = {
      {"the plan on a full disk",
       {"-n", "-v"},
       "/dev/full",
       false,
       61,
       "tarnsweep: cannot write standard output: No space left on device\n"},
      {"the verbose lines to a pipe nobody reads",
       {"-v"},
       "closed pipe",
       false,
       57,
       "tarnsweep: cannot write standard output: Broken pipe\n"},
      {"a failed run keeps its number",
       {"-v"},
       "/dev/full",
       true,
       75,
       "tarnsweep: cannot write standard output: No space left on device\n"},
      {"the help on a full disk",
       {"--help"},
       "/dev/full",
       false,
       61,
       "tarnsweep: cannot write standard output: No space left on device\n"},
      {"a quiet run writes nothing there", {"-q"}, "/dev/full", false, 0, ""},
  };
  for (const output_case& c : cases) {
    temp_folder t;
    t.write("nodelist.300");
    t.write("nodelist.310");
    // The second copy of three: the first has been deleted, and its line
    // written, before the run fails.
    if (c.read_only_copy) {
      t.write("nodelist.305");
      chmod("nodelist.305", 0444);
    }
    const std::string output = c.output;
    const auto redirect = [&output] {
      if (output == "closed pipe") {
        int p[2];
        if (pipe(p) != 0) _exit(126);
        close(p[0]);
        dup2(p[1], STDOUT_FILENO);
      } else {
        dup2(open(output.c_str(), O_WRONLY), STDOUT_FILENO);
      }
    };
    std::vector<std::string> argv = {TARNSWEEP_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const process_result r = run_process(argv, {}, false, redirect);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.err;
    const size_t at = r.err.rfind("tarnsweep: cannot write");
    EXPECT_EQ(at == std::string::npos ? "" : r.err.substr(at), c.line) << c.name;
  }
}

// Two Linux files whose names differ only in case are one DOS name: one run
// decides every file of a day alike, each named as it goes or stays. An
// empty file is no copy, and stays.
TEST(HostProgram, CaseTwinsAreDecidedAlike) {
  struct twin_case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::string out;
    std::set<std::string> left;
  };
  const twin_case cases[] = {
      {"the older day's twins both go",
       {{"nodelist.100", "x"}, {"NODELIST.100", "x"}, {"nodelist.150", "x"}},
       "deleted NODELIST.100\ndeleted nodelist.100\nkept nodelist.150\n",
       {"nodelist.150"}},
      {"the newest day's twins both stay",
       {{"nodelist.100", "x"}, {"NODELIST.150", "x"}, {"nodelist.150", "x"}},
       "deleted nodelist.100\nkept NODELIST.150\nkept nodelist.150\n",
       {"NODELIST.150", "nodelist.150"}},
      {"an empty twin is no copy",
       {{"nodelist.100", "x"}, {"NODELIST.150", ""}, {"nodelist.150", "x"}},
       "deleted nodelist.100\nkept nodelist.150\n",
       {"NODELIST.150", "nodelist.150"}},
  };
  // Listed by the program itself, or by an interpreter, after which the
  // folder is looked at anew.
  for (const twin_case& c : cases) {
    for (const std::string& comspec : {std::string(), std::string("COMSPEC=") + DOSSHELL_BIN}) {
      temp_folder t;
      for (const auto& [name, bytes] : c.files) t.write(name, bytes);
      std::vector<std::string> env;
      if (!comspec.empty()) env.push_back(comspec);
      for (const bool dry : {true, false}) {
        const process_result r = run_process({TARNSWEEP_BIN, dry ? "-n" : "-qv"}, env);
        EXPECT_EQ(r.exit_code, 0) << c.name << " " << comspec;
        std::string expected = c.out;
        if (dry) {
          for (const auto& [from, to] :
               {std::pair<std::string, std::string>{"deleted ", "would delete "},
                {"kept ", "would keep "}}) {
            for (size_t at = 0; (at = expected.find(from, at)) != std::string::npos;
                 at += to.size()) {
              expected.replace(at, from.size(), to);
            }
          }
        }
        EXPECT_EQ(r.out, expected) << c.name << (dry ? " -n " : " ") << comspec;
      }
      EXPECT_EQ(t.names(), c.left) << c.name << " " << comspec;
    }
  }
}

// A full disk can still be pruned: without COMSPEC nothing is written into
// the folder.
TEST(HostProgram, AFullDiskIsPruned) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small filesystem needs root";
  temp_folder t;
  std::filesystem::create_directory("small");
  if (mount("none", "small", "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "this machine allows no mount here: " << std::strerror(errno);
  }
  std::filesystem::current_path("small");
  t.write("nodelist.300");
  t.write("nodelist.310");
  // Fill what is left.
  {
    std::ofstream fill("filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && fill.write(block.data(), block.size()); ++i) {
    }
  }
  const process_result r = run_process({TARNSWEEP_BIN, "-qv"}, {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "deleted nodelist.300\nkept nodelist.310\n");
  std::filesystem::current_path(t.path());
  umount("small");
}

}  // namespace

namespace {

// -l names the lists to prune, each judged on its own, in the order given;
// a bad name is refused in GNU's words before anything is touched.
TEST(HostProgram, ListsAreNamedWithDashL) {
  struct list_case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string err;  // the plain lines on standard error (-q)
    std::set<std::string> left;
  };
  const std::set<std::string> all = {"nodelist.300", "nodelist.310", "fsxnet.300",
                                     "FSXNET.310",   "amiganet.050", "amiganet.160"};
  const std::string bad_name = "': 1 to 8 letters, digits or _ - $ ~ ! # % & @";
  const list_case cases[] = {
      {"one list, its copies alone",
       {"-l", "fsxnet"},
       0,
       "",
       {"nodelist.300", "nodelist.310", "FSXNET.310", "amiganet.050", "amiganet.160"}},
      {"two lists, in any case, each in turn",
       {"--list=FSXNET", "-l", "NodeList"},
       0,
       "",
       {"nodelist.310", "FSXNET.310", "amiganet.050", "amiganet.160"}},
      {"a list refused does not stop the next, and its number ends the run",
       {"-l", "amiganet", "-l", "fsxnet"},
       80,
       report_text(80, locations::order_copies) +
           " \ntarnsweep: amiganet.050 and amiganet.160 lie 110 days apart: nothing deleted\n",
       {"nodelist.300", "nodelist.310", "FSXNET.310", "amiganet.050", "amiganet.160"}},
      {"a name with a dot",
       {"-l", "fsx.net"},
       2,
       refused("invalid list name 'fsx.net" + bad_name),
       all},
      {"a path", {"-l", "../nodes"}, 2, refused("invalid list name '../nodes" + bad_name), all},
      {"nine characters",
       {"--list=NODELISTS"},
       2,
       refused("invalid list name 'NODELISTS" + bad_name),
       all},
      {"a wildcard", {"-l", "*"}, 2, refused("invalid list name '*" + bad_name), all},
      {"no name", {"-l"}, 2, refused("option requires an argument -- 'l'"), all},
      {"no name, long", {"--list"}, 2, refused("option '--list' requires an argument"), all},
      {"more lists than a run takes",
       {"-l", "a", "-l", "b", "-l", "c", "-l", "d", "-l", "e", "-l", "f", "-l", "g", "-l", "h",
        "-l", "i"},
       2,
       refused("too many lists: at most 8 in one run"),
       all},
  };
  for (const list_case& c : cases) {
    temp_folder t;
    for (const std::string& name : all) t.write(name);
    std::vector<std::string> argv = {TARNSWEEP_BIN, "-q"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const process_result r = run_process(argv, {});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(t.names(), c.left) << c.name;
  }
}

}  // namespace

namespace {

// -d names the diffs of the list of the -l before it, or, without -l, of
// NODELIST; what could name a file twice over is refused before anything is
// touched. Diffs are not lists: eight lists may each have theirs.
TEST(HostProgram, DiffsAreNamedWithDashD) {
  struct diff_case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string err;                  // the plain lines on standard error (-q)
    std::set<std::string> left = {};  // where the run ends 0
  };
  const std::set<std::string> all = {"nodelist.300", "nodelist.310", "fsxnet.300",
                                     "FSXNET.310",   "nodediff.310", "fsxdiff.310"};
  // The diffs here are no diffs at all (damaged), of the day of the list
  // kept: each named one goes with its list's older copies.
  const std::set<std::string> both_pruned = {"nodelist.310", "FSXNET.310"};
  const std::set<std::string> nodelist_and_its_diffs_pruned = {"nodelist.310", "fsxnet.300",
                                                               "FSXNET.310", "fsxdiff.310"};
  const std::string bad_name = "': 1 to 8 letters, digits or _ - $ ~ ! # % & @";
  const std::vector<std::string> eight_with_diffs = {
      "-l", "a",  "-d", "ad",       "-l", "b",  "-d", "bd",     "-l", "c",      "-d",
      "cd", "-l", "d",  "-d",       "dd", "-l", "e",  "-d",     "ed", "-l",     "f",
      "-d", "fd", "-l", "nodelist", "-d", "hd", "-l", "fsxnet", "-d", "fsxdiff"};
  const diff_case cases[] = {
      {"after its -l",
       {"-l", "nodelist", "-d", "nodediff", "-l", "fsxnet", "-d", "fsxdiff"},
       0,
       "",
       both_pruned},
      {"long, in any case",
       {"-l", "nodelist", "--diffs=NODEDIFF", "-l", "fsxnet"},
       0,
       "",
       {"nodelist.310", "FSXNET.310", "fsxdiff.310"}},
      {"without -l: NODELIST's", {"-d", "nodediff"}, 0, "", nodelist_and_its_diffs_pruned},
      {"before the first -l",
       {"-d", "nodediff", "-l", "nodelist"},
       2,
       refused("-d before the first -l: give it after the list's -l")},
      {"twice for one list",
       {"-l", "fsxnet", "-d", "fsxdiff", "-d", "fsxdiff2"},
       2,
       refused("-d given twice for the list 'fsxnet'")},
      {"twice without -l",
       {"-d", "nodediff", "-d", "nd2"},
       2,
       refused("-d given twice for the list 'nodelist'")},
      {"named as its own list",
       {"-l", "fsxnet", "-d", "FSXNET"},
       2,
       refused("the diffs 'fsxnet' are named as a list of the run")},
      {"named as NODELIST without -l",
       {"-d", "nodelist"},
       2,
       refused("the diffs 'nodelist' are named as a list of the run")},
      {"named as a later list of the run",
       {"-l", "fsxnet", "-d", "nodelist", "-l", "nodelist"},
       2,
       refused("the diffs 'nodelist' are named as a list of the run")},
      {"one name for two lists' diffs",
       {"-l", "fsxnet", "-d", "diffs", "-l", "nodelist", "-d", "diffs"},
       2,
       refused("the diffs 'diffs' are named for two lists")},
      {"a name with a dot",
       {"-d", "fsx.diff"},
       2,
       refused("invalid diffs name 'fsx.diff" + bad_name)},
      {"no name", {"-d"}, 2, refused("option requires an argument -- 'd'")},
      {"no name, long", {"--diffs"}, 2, refused("option '--diffs' requires an argument")},
      {"eight lists, each with its diffs",
       eight_with_diffs,
       0,
       "",
       {"nodelist.310", "FSXNET.310", "nodediff.310"}},
  };
  for (const diff_case& c : cases) {
    temp_folder t;
    for (const std::string& name : all) t.write(name);
    std::vector<std::string> argv = {TARNSWEEP_BIN, "-q"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const process_result r = run_process(argv, {});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(t.names(), c.exit_code == 0 ? c.left : all) << c.name;
  }
}

}  // namespace
