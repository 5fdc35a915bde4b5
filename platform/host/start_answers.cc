// What the start asks of the machine, as every host answers: the host read
// its command line before the program started and refused a bad one there,
// so it runs the program, and the lists it names are given to it.
#include "platform/platform.h"

namespace platform {

start_refusal refusal_to_start() {
  return {};
}

// Never called: a host refuses nothing at the start.
void refuse_start(const start_refusal& refusal) {
  exit_program(refusal.exit_code);
}

bool named_lists(pruned_list*) {
  return false;
}

// A host's screen keeps nothing from one character to the next.
void start_teletype() {}

}  // namespace platform
