// The Linux host's entry: the command line, then the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/command_line.h"
#include "platform/posix/posix.h"
#include "run/run_sequence.h"

namespace {

// Two runs in one folder would delete the same copies, and with COMSPEC write
// the same listing file. The second waits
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
  const host::options options = host::read_command_line(argc, argv);
  // A screen or standard output that has gone away (a pipe whose reader
  // ended) must not end the run half done: its writes fail and are ignored.
  signal(SIGPIPE, SIG_IGN);
  posix_host::set_mode(options);
  wait_for_folder();
  start_program();
}
