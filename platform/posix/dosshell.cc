// A small command interpreter for the Linux host, started as COMSPEC with
// "/C" and a command. It knows one command, "dir PATTERN", whose listing has
// the layout of the DOS 3 dir, written to standard output or, with
// "> FILE", into FILE in the current directory.
#include <signal.h>

#include <cstdio>
#include <cstring>

#include "platform/posix/dir_command.h"

int main(int argc, char** argv) {
  // A file size limit makes a write fail, as a full disk does, rather than
  // end the process with the partial listing in place.
  signal(SIGXFSZ, SIG_IGN);
  if (argc != 3 || (std::strcmp(argv[1], "/C") != 0 && std::strcmp(argv[1], "/c") != 0)) {
    std::fprintf(stderr, "Usage: dosshell /C COMMAND\n");
    return 1;
  }
  return dir_command::run(argv[2]);
}
