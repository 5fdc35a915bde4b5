// What the Linux host (posix.cc) offers beyond platform.h: its entry sets
// the mode, and its tests check the errors.
#pragma once

#include <stdint.h>

#include "platform/host/options.h"

namespace posix_host {

// The mode the command line asked for; set before the program starts.
void set_mode(const host::options& o);

// How long the run waits for the folder's lock and for the command
// interpreter: TARNSWEEP_WAIT_SECONDS, else 60.
int wait_seconds();

// The error number the failure report gives for errno e: a read-only file
// system is the write-protected disk, an I/O error a general failure, and
// what DOS has no word for is "another DOS error".
uint16_t error_number(int e);

}  // namespace posix_host
