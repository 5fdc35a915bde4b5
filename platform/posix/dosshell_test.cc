/*
 * Runs the built interpreter as a separate process inside a fresh temporary folder and judges it
 * from outside: by exit code, by its two output streams and by what the folder then holds. A test
 * first puts files in place, then starts the command, then reads the listing back split at its CR
 * LFs. Host calls here use relative names, so the temp_folder must exist before them and stay in
 * scope until the last check.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "tests/process.h"
#include "tests/temp_folder.h"

namespace {

// The arguments are what follows the program's own name; the interpreter accepts exactly two, "/C"
// and the whole command as one string.
process_result dosshell(std::vector<std::string> args) {
  args.insert(args.begin(), DOSSHELL_BIN);
  return run_process(args, {});
}

// An unterminated tail is kept under a marker, so a missing line end fails a comparison visibly:
// "a\r\nb" gives "a" and "NO CR LF: b". Empty input gives no lines, and a lone LF stays inside its
// line.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back("NO CR LF: " + bytes.substr(at));
      break;
    }
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

void set_time(const char* name, int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  // A negative value lets mktime work out whether daylight saving applies on that date; a fixed 0
  // could shift the hour in summer.
  t.tm_isdst = -1;
  const timespec times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
  utimensat(AT_FDCWD, name, times, 0);
}

TEST(Dosshell, ListsInTheDos3Layout) {
  temp_folder t;
  t.write("nodelist.300", std::string(123, 'x'));
  t.write("NODELIST.31", "12345");
  t.write("nodediff.300");
  t.write("nodelist.toolong");
  // Its name matches the pattern, but a directory is not a regular file, so it must not be
  // counted.
  std::filesystem::create_directory("nodelist.320");
  set_time("nodelist.300", 1989, 11, 22, 13, 5);
  set_time("NODELIST.31", 2026, 1, 2, 0, 30);
  const process_result r = dosshell({"/C", "dir nodelist.* > newestnl.$$$"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> lines = crlf_lines(t.read("newestnl.$$$"));
  // Four header lines, two files and the summary. The test stops here on any other count, since
  // the indexes below would run past the end.
  ASSERT_EQ(lines.size(), 7u) << t.read("newestnl.$$$");
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " Volume in drive C has no label");
  EXPECT_EQ(lines[2].substr(0, 18), " Directory of  C:\\");
  EXPECT_EQ(lines[3], "");
  // In the order of the names DOS gives them: NODELIST.300 before NODELIST.31.
  EXPECT_EQ(lines[4], "NODELIST 300      123  11-22-89   1:05p");
  // '0' sorts before '1' in the second place of the extension, whereas byte order of the host
  // names would put the capitals first. Half past midnight is shown as 12:30a.
  EXPECT_EQ(lines[5], "NODELIST 31         5   1-02-26  12:30a");
  // The free space differs from host to host, so only the text on either side of the number is
  // compared.
  EXPECT_EQ(lines[6].substr(0, 18), "        2 File(s) ");
  EXPECT_EQ(lines[6].substr(lines[6].size() - 11), " bytes free");
}

TEST(Dosshell, NoMatchGivesTheHeaderAndFileNotFound) {
  temp_folder t;
  const process_result r = dosshell({"/C", "dir nodelist.* > newestnl.$$$"});
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = crlf_lines(t.read("newestnl.$$$"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], "File not found");
}

TEST(Dosshell, WithoutARedirectionTheListingGoesToStandardOutput) {
  temp_folder t;
  t.write("a.txt", "");
  const process_result r = dosshell({"/C", "DIR *.*"});
  EXPECT_EQ(r.exit_code, 0);
  // The name is padded to eight places and the size is right-aligned in nine. The match ends
  // before the date, which is that of the test run.
  EXPECT_NE(r.out.find("\r\nA        TXT        0  "), std::string::npos) << r.out;
  EXPECT_EQ(t.names(), std::set<std::string>{"a.txt"});
}

TEST(Dosshell, TheTargetReplacesAFileOfTheSameDosNameAndNeverALinksTarget) {
  temp_folder t;
  // The listing takes the name as given, and the old one in capitals goes.
  t.write("NEWESTNL.$$$", "old listing");
  dosshell({"/C", "dir nodelist.* > newestnl.$$$"});
  EXPECT_EQ(t.names(), std::set<std::string>{"newestnl.$$$"});
  EXPECT_NE(t.read("newestnl.$$$").find("File not found"), std::string::npos);

  std::filesystem::remove("newestnl.$$$");
  std::filesystem::create_directory("outside");
  t.write("outside/precious", "keep");
  symlink("outside/precious", "newestnl.$$$");
  EXPECT_EQ(dosshell({"/C", "dir nodelist.* > newestnl.$$$"}).exit_code, 0);
  EXPECT_EQ(t.read("outside/precious"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink("newestnl.$$$"));
  EXPECT_NE(t.read("newestnl.$$$").find("File not found"), std::string::npos);
}

// Whatever stands at the target's name, the listing becomes a new file there,
// and nothing that the name led to is written into or opened.
TEST(Dosshell, TheTargetIsAlwaysANewFile) {
  struct target_case {
    const char* name;
    std::function<void()> setup;
  };
  const target_case cases[] = {
      {"a hard link to a copy", [] { link("nodelist.020", "newestnl.$$$"); }},
      {"a hard link to a file outside the folder",
       [] { link("outside/precious", "newestnl.$$$"); }},
      {"a FIFO", [] { mkfifo("newestnl.$$$", 0644); }},
      {"a link", [] { symlink("outside/precious", "newestnl.$$$"); }},
  };
  for (const target_case& c : cases) {
    temp_folder t;
    std::filesystem::create_directory("outside");
    t.write("outside/precious", "keep");
    t.write("nodelist.020", "copy");
    // Runs after the files are written, because a hard link needs its source to exist.
    c.setup();
    const process_result r = dosshell({"/C", "dir nodelist.* > newestnl.$$$"});
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_EQ(t.read("outside/precious"), "keep") << c.name;
    EXPECT_EQ(t.read("nodelist.020"), "copy") << c.name;
    struct stat st;
    ASSERT_EQ(lstat("newestnl.$$$", &st), 0) << c.name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
    // A count of one shows that the listing shares its data with no other name, neither the old
    // hard link's nor a temporary one.
    EXPECT_EQ(st.st_nlink, 1u) << c.name;
    EXPECT_NE(t.read("newestnl.$$$").find("NODELIST 020"), std::string::npos) << c.name;
    EXPECT_EQ(t.names(), (std::set<std::string>{"newestnl.$$$", "nodelist.020", "outside"}))
        << c.name;
  }
}

TEST(Dosshell, AFailedWriteLeavesNoListing) {
  temp_folder t;
  t.write("nodelist.020", "copy");
  // With a limit of zero, the first byte written to a regular file fails, while standard error, a
  // pipe, still carries the message. The single quotes keep the shell from expanding "$$", and $0
  // is the program's path given after the script.
  const process_result r =
      run_process({"/bin/sh", "-c", "ulimit -f 0 && exec \"$0\" /C 'dir nodelist.* > newestnl.$$$'",
                   DOSSHELL_BIN},
                  {});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Write failure\n");
  EXPECT_EQ(t.names(), std::set<std::string>{"nodelist.020"});
}

TEST(Dosshell, OtherCommandsAreRefused) {
  temp_folder t;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/C", "del nodelist.*"},
                                               {"/C", "dir a b"},
                                               {"/C"},
                                               {"dir nodelist.*"},
                                               {"/C", "dir x > ../escape"}}) {
    const process_result r = dosshell(args);
    EXPECT_EQ(r.exit_code, 1) << args.back();
    EXPECT_FALSE(r.err.empty()) << args.back();
    // The first line feed must be the last byte, so the message is exactly one line. Empty output
    // would pass this too, as npos equals 0 - 1, hence the check before it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args.back();
  }
  EXPECT_TRUE(t.names().empty());
}

}  // namespace
