#include "platform/host/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/error_numbers.h"
#include "run/run_sequence.h"

namespace host {

namespace {

constexpr int usage_error = error_numbers::usage;

constexpr char usage_line[] = "Usage: tarnsweep [OPTION]...\n";

constexpr char try_help[] = "Try 'tarnsweep --help' for more information.\n";

// The help, in three parts: what the program does and its options, how the
// host lists the copies (the one place where the hosts differ), and the end.
constexpr char help_text[] =
    "Keeps the newest whole nodelist copy in the current directory and deletes\n"
    "the older ones. A copy is a file named nodelist.001 to nodelist.366. Where\n"
    "every copy's header is dated, the dates order them; else the names do: two\n"
    "day numbers 100 or more apart are a turn of the year, copies 100 to 265\n"
    "days apart cannot be ordered, and then nothing is deleted (80). Once a\n"
    "whole copy is kept, every older copy goes, damaged, empty or no list too;\n"
    "what is amiss and as new or newer is left and named (82). Archives\n"
    "(nodelist.z52) and other files are never touched; unpacking is the mailer's.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  -q, --quiet    show neither the banner nor \"Done.\"; a failure still shows\n"
    "  -l, --list=NAME  prune the list NAME: NAME.001 to NAME.366 (FSXNET for\n"
    "                 fsxnet.001 and on); given more than once, each list in\n"
    "                 turn, each judged on its own; none: NODELIST. NAME is 1\n"
    "                 to 8 letters, digits or _ - $ ~ ! # % & @\n"
    "  -d, --diffs=NAME  prune the diffs NAME.001 to NAME.366 (NODEDIFF) with the\n"
    "                 list of the -l just before it, or, without -l, with\n"
    "                 NODELIST; one -d a list; NAME as for -l, and no list's\n"
    "                 name. Where a whole list is kept, the diffs it is made\n"
    "                 from go (applied), the newer stay (not yet applied).\n"
    "                 Diffs do not count as lists. Without -d no diff is touched\n"
    "  -v, --verbose  write \"deleted NAME\" for each copy deleted and \"kept NAME\"\n"
    "                 for the one kept, with why (\"deleted nodelist.352 (no\n"
    "                 list)\"), and \"passed over NAME: damaged\" (or \": no\n"
    "                 nodelist\", \": not checked\") for each copy it leaves\n"
    "      --no-check judge the copies by their names alone: read no header and\n"
    "                 check no CRC\n"
    "  -n, --dry-run  delete no copy: write \"would delete NAME\" for each copy the\n"
    "                 run would delete and \"would keep NAME\" for the one it keeps,\n"
    "                 \"would fail to delete NAME\" for one it could not, and end\n"
    "                 with the code the run would end with.\n";

constexpr char posix_listing_help[] =
    "                 Without COMSPEC it writes nothing into the folder, so it\n"
    "                 works where its user may only read; an interpreter that\n"
    "                 COMSPEC names still writes the listing file newestnl.$$$,\n"
    "                 which is deleted, as is one an earlier run left behind.\n"
    "\n"
    "COMSPEC names the command interpreter that lists the copies; unset, the\n"
    "program lists them itself, in memory, as its dosshell would. The exit code\n";

// COMSPEC always names cmd.exe on Windows, whose dir writes the name last,
// where the listing's day numbers should stand: the program never runs it.
constexpr char windows_listing_help[] =
    "                 It writes nothing into the folder, so it works where its\n"
    "                 user may only read.\n"
    "  /?             the same as --help\n"
    "\n"
    "The program lists the copies itself, in memory; COMSPEC, which names cmd.exe,\n"
    "is not used, as cmd's dir lays out its lines otherwise. The exit code\n";

constexpr char help_end[] =
    "is 0 after a complete run, 2 for a bad command line, else the error number\n"
    "of the failure report, which a plain line on standard error explains. A\n"
    "copy that cannot be deleted (75 read-only, 70 in use) is left and stops no\n"
    "other; the first one's code outranks 82. 82: a copy as new as the kept one\n"
    "or newer (or a newer diff) is damaged, no nodelist or not checked, or no\n"
    "copy is whole: fetch the list again. Older bad files need nothing: they go\n"
    "once a newer whole copy is kept. Where every copy fails its check (a\n"
    "network that computes its CRC another way), run with --no-check. 83, only\n"
    "where some copies are dated and some not: the dated copies' order names\n"
    "another newest copy than the names; nothing was deleted.\n"
    "\n"
    "Report bugs to whoever gave you the program (the maintainer of its\n"
    "package), with the failure report and the output of 'tarnsweep --version'.\n";

constexpr char version_text[] =
    "Copyright (C) 2026 the TARNSWEEP authors.\n"
    "TARNSWEEP is free: you may copy it and share it with anyone, as long as it\n"
    "is passed on unchanged and without charge.\n";

// Help and version end here: where standard output could not take them, as
// on a full disk, the exit code says so.
[[noreturn]] void done_writing() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) std::exit(0);
  const int e = errno;
  std::fprintf(stderr, "tarnsweep: cannot write standard output: %s\n", std::strerror(e));
  std::exit(e == ENOSPC ? error_numbers::disk_full : error_numbers::device_general_failure);
}

// A bad command line: what is wrong, then where to read more, on standard
// error; nothing in the folder is touched.
[[noreturn]] void refuse(const std::string& what) {
  std::fprintf(stderr, "tarnsweep: %s\n%s", what.c_str(), try_help);
  std::exit(usage_error);
}

// The leading colon has getopt_long tell a missing argument (':') from an
// unknown option ('?').
constexpr char short_options[] = ":hVqnvl:d:";
// --no-check has no short option: getopt_long hands back this code for it.
constexpr int no_check_code = 256;

// In the order of their names, which is the order an ambiguous
// abbreviation's possibilities are told in.
const option long_options[] = {
    {"diffs", required_argument, nullptr, 'd'},
    {"dry-run", no_argument, nullptr, 'n'},
    {"help", no_argument, nullptr, 'h'},
    {"list", required_argument, nullptr, 'l'},
    {"no-check", no_argument, nullptr, no_check_code},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The long options that begin with what was given ("--ver"): two or more
// where an abbreviation is ambiguous.
std::string possibilities(const std::string& given) {
  if (given.rfind("--", 0) != 0) return "";
  const std::string name = given.substr(2, given.find('=') - 2);
  std::string found;
  int count = 0;
  for (const option* o = long_options; o->name != nullptr; ++o) {
    if (std::string(o->name).rfind(name, 0) == 0) {
      found += std::string(" '--") + o->name + "'";
      ++count;
    }
  }
  return count > 1 ? found : "";
}

// What getopt_long found wrong, in the words of GNU's own tools. A short
// option of the program's own fails only for want of its argument (-l), so
// one named in optopt was otherwise given as a long option with an
// argument; another character in optopt is an unknown short option; none,
// an unknown long option, which is then the argument last read.
std::string bad_option(int code, const char* last_read) {
  const std::string given = last_read;
  const bool long_option = given.rfind("--", 0) == 0;
  if (code == ':') {
    return long_option
               ? "option '" + given + "' requires an argument"
               : std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'";
  }
  if (optopt == 0) {
    const std::string ambiguous = possibilities(given);
    if (!ambiguous.empty()) {
      return "option '" + given.substr(0, given.find('=')) +
             "' is ambiguous; possibilities:" + ambiguous;
    }
    return "unrecognized option '" + given + "'";
  }
  if (std::strchr(short_options, optopt) != nullptr) {
    return "option '" + given.substr(0, given.find('=')) + "' doesn't allow an argument";
  }
  return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
}

// The list that -l names, or the diffs that -d names; a name that is none
// is refused before anything is touched, so that no name can reach another
// file or folder.
list_name list_named(const char* given, const char* what = "list") {
  list_name name;
  const std::string s = given;
  if (!read_list_name(text{s.data(), static_cast<uint16_t>(s.size() > 0xFFFF ? 0xFFFF : s.size())},
                      &name)) {
    refuse(std::string("invalid ") + what + " name '" + s +
           "': 1 to 8 letters, digits or _ - $ ~ ! # % & @");
  }
  return name;
}

std::string shown(const list_name& name) {
  return std::string(name.bytes, name.length);
}

// Gives the list that -d names the diffs of: the one of the -l before it.
// One before the first -l could only mean the default list, which a later
// -l then leaves out of the run.
void add_diffs(options* o, const list_name& diffs, bool* diffs_before_lists) {
  if (o->lists.empty()) {
    *diffs_before_lists = true;
    o->lists.push_back(pruned_list{default_list_name, diffs});
    return;
  }
  pruned_list& last = o->lists.back();
  if (last.diffs.length != 0) {
    refuse("-d given twice for the list '" + shown(last.list) + "'");
  }
  last.diffs = diffs;
}

// Diffs never share a name with a list of the run, their own list's
// included, nor with other diffs: each file is of one family alone.
void check_diff_names(const options& o) {
  for (const pruned_list& a : o.lists) {
    if (a.diffs.length == 0) continue;
    for (const pruned_list& b : o.lists) {
      if (same_name(a.diffs, b.list)) {
        refuse("the diffs '" + shown(a.diffs) + "' are named as a list of the run");
      }
      if (&a != &b && same_name(a.diffs, b.diffs)) {
        refuse("the diffs '" + shown(a.diffs) + "' are named for two lists");
      }
    }
  }
}

}  // namespace

options read_command_line(int argc, char** argv, host_kind kind) {
  options o;
  bool diffs_before_lists = false;
  opterr = 0;  // one usage line of our own instead of getopt's message
  for (int c; (c = getopt_long(argc, argv, short_options, long_options, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        std::fputs(usage_line, stdout);
        std::fputs(help_text, stdout);
        std::fputs(kind == host_kind::windows ? windows_listing_help : posix_listing_help, stdout);
        std::fputs(help_end, stdout);
        done_writing();
      case 'V':
        std::printf("tarnsweep %s\n%s", TARNSWEEP_VERSION, version_text);
        done_writing();
      case 'q':
        o.quiet = true;
        break;
      case 'n':
        o.dry_run = true;
        break;
      case 'v':
        o.verbose = true;
        break;
      case no_check_code:
        o.no_check = true;
        break;
      case 'l':
        if (diffs_before_lists) refuse("-d before the first -l: give it after the list's -l");
        o.lists.push_back(pruned_list{list_named(optarg), list_name{}});
        break;
      case 'd':
        add_diffs(&o, list_named(optarg, "diffs"), &diffs_before_lists);
        break;
      default:
        refuse(bad_option(c, argv[optind - 1]));
    }
  }
  // An operand could only be meant as a folder to prune; the program prunes
  // the current one, so it refuses rather than prune the wrong one.
  if (optind < argc) refuse("takes no operand; it works in the current folder");
  if (o.lists.size() > most_lists) {
    refuse("too many lists: at most " + std::to_string(most_lists) + " in one run");
  }
  check_diff_names(o);
  return o;
}

}  // namespace host
