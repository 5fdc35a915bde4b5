// The Linux host's entry: the command line, then the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/error_numbers.h"
#include "platform/host/command_line.h"
#include "platform/host/host_services.h"
#include "platform/posix/posix.h"
#include "run/run_sequence.h"

namespace {

// Two runs in one folder would delete the same copies, and with COMSPEC write
// the same listing file. The second waits for the first on a lock of the
// folder itself (a lock file would be one more file in it), and then finds
// nothing left to delete; the lock goes with the process, and the
// interpreter does not inherit it. It keeps apart two runs on one machine
// only: a network filesystem may not pass it on. A run that waits longer
// than the wait allows says so and ends with error 84, before the banner;
// a folder whose filesystem takes no lock is pruned without one.
void on_alarm(int) {}

// The folder's descriptor that holds the lock, open to the end of the run.
int folder_lock = -1;

// A filesystem that takes no lock (or refuses it) does not stop the run.
void go_on_without_lock(int e) {
  std::fprintf(stderr, "tarnsweep: cannot lock the folder: %s; going on without a lock\n",
               std::strerror(e));
}

void wait_for_folder() {
  folder_lock = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_lock < 0) return;  // the run meets the folder's trouble itself, and reports it
  // Mostly no other run holds it: then it is taken at once, with no alarm.
  if (flock(folder_lock, LOCK_EX | LOCK_NB) == 0) return;
  if (errno != EWOULDBLOCK) return go_on_without_lock(errno);
  // The alarm breaks the wait: its handler is installed without SA_RESTART.
  struct sigaction alarm_action = {};
  alarm_action.sa_handler = on_alarm;
  sigaction(SIGALRM, &alarm_action, nullptr);
  alarm(static_cast<unsigned>(posix_host::wait_seconds()));
  const int locked = flock(folder_lock, LOCK_EX);
  const int e = errno;
  alarm(0);
  signal(SIGALRM, SIG_DFL);
  if (locked == 0) return;
  if (e == EINTR) {
    std::fprintf(stderr,
                 "tarnsweep: cannot lock the folder: another run has held it for %d seconds\n",
                 posix_host::wait_seconds());
    std::exit(error_numbers::timed_out);
  }
  go_on_without_lock(e);
}

}  // namespace

int main(int argc, char** argv) {
  const host::options options = host::read_command_line(argc, argv);
  // A screen or standard output that has gone away (a pipe whose reader
  // ended) must not end the run half done: its writes fail and are ignored.
  signal(SIGPIPE, SIG_IGN);
  host::set_mode(options);
  wait_for_folder();
  start_program(options.lists.data(), static_cast<uint16_t>(options.lists.size()));
}
