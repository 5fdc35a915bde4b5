// The Linux host's entry: the command line, then the run.
#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/run_mode.h"
#include "run/run_sequence.h"

namespace {

constexpr int usage_error = 2;

constexpr char usage_line[] = "Usage: tarnsweep [-hVqnv]\n";

constexpr char help_text[] =
    "Keeps the newest nodelist copy in the current directory and deletes the\n"
    "older ones. Only nodelist.001 to nodelist.366 are copies; no other file\n"
    "is ever touched. Two day numbers 100 or more apart are a turn of the year.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  -q, --quiet    show neither the banner nor \"Done.\"; a failure still shows\n"
    "  -n, --dry-run  delete no copy: write \"would delete NAME\" for each copy the\n"
    "                 run would delete and \"would keep NAME\" for the one it keeps.\n"
    "                 It still runs the interpreter, makes and deletes the listing\n"
    "                 file newestnl.$$$, and deletes one left by an earlier run.\n"
    "  -v, --verbose  write \"deleted NAME\" for each copy deleted, \"kept NAME\"\n"
    "\n"
    "COMSPEC names the command interpreter that lists the copies; unset, the\n"
    "program lists them itself, as its dosshell would. The exit code is 0 after\n"
    "a complete run, 2 for a bad command line, else the error number of the\n"
    "failure report.\n";

// Reads the options; exits where the command line asks for no run or is bad.
// Nothing in the folder has been touched by then.
run_mode::options read_command_line(int argc, char** argv) {
  static const option long_options[] = {
      {"help", no_argument, nullptr, 'h'},    {"version", no_argument, nullptr, 'V'},
      {"quiet", no_argument, nullptr, 'q'},   {"dry-run", no_argument, nullptr, 'n'},
      {"verbose", no_argument, nullptr, 'v'}, {nullptr, 0, nullptr, 0},
  };
  run_mode::options o;
  opterr = 0;  // one usage line of our own instead of getopt's message
  for (int c; (c = getopt_long(argc, argv, "hVqnv", long_options, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        std::fputs(usage_line, stdout);
        std::fputs(help_text, stdout);
        std::exit(0);
      case 'V':
        std::printf("tarnsweep %s\n", TARNSWEEP_VERSION);
        std::exit(0);
      case 'q':
        o.quiet = true;
        break;
      case 'n':
        o.dry_run = true;
        break;
      case 'v':
        o.verbose = true;
        break;
      default:
        std::fputs(usage_line, stderr);
        std::exit(usage_error);
    }
  }
  // An operand could only be meant as a folder to prune; the program prunes
  // the current one, so it refuses rather than prune the wrong one.
  if (optind < argc) {
    std::fputs(usage_line, stderr);
    std::exit(usage_error);
  }
  return o;
}

// Two runs in one folder would write the same listing file. The second waits
// for the first on a lock of the folder itself (a lock file would be one more
// file in it), and then finds nothing left to delete. The lock goes with the
// process; the interpreter does not inherit it.
void wait_for_folder() {
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the run meets the folder's trouble itself, and reports it
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const run_mode::options options = read_command_line(argc, argv);
  // A screen or standard output that has gone away (a pipe whose reader
  // ended) must not end the run half done: its writes fail and are ignored.
  signal(SIGPIPE, SIG_IGN);
  run_mode::set(options);
  wait_for_folder();
  start_program();
}
