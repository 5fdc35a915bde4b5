// What the Linux host (posix.cc) offers beyond platform.h: its entry and
// its tests use these.
#pragma once

#include <stdint.h>

namespace posix_host {

// How long the run waits for the folder's lock and for the command
// interpreter: TARNSWEEP_WAIT_SECONDS, else 60.
int wait_seconds();

// The error number the failure report gives for errno e: a read-only file
// system is the write-protected disk, an I/O error a general failure, and
// what DOS has no word for is "another DOS error".
uint16_t error_number(int e);

}  // namespace posix_host
