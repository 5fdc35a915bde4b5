// What the Linux backend (posix.cc) offers beyond platform.h and machine.h,
// for its own tests.
#pragma once

#include <stdint.h>

namespace host_folders {

// The folders the Linux host has looked at are each read at most once and
// kept for the whole run: the program never changes its current folder, so
// a folder's view is found by its DOS path alone. The command interpreter's
// run may change them; this forgets them all, and from then on a name is
// also searched for in mixed case by reading its folder. A caller that
// changes the current folder (a test) calls it after each change too.
void forget_after_interpreter();

}  // namespace host_folders

namespace host_errors {

// The DOS error code for errno e. A read-only file system (EROFS) and an I/O
// error (EIO) are device errors: for those the device-error record is set
// (write-protected, general failure) and no_error is returned, since DOS
// too reports such a call as the critical-error handler left it; the
// device-error record then decides the failure report.
uint16_t dos_code_or_device_error(int e);

}  // namespace host_errors
