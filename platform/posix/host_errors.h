// How the Linux host's errors reach the program: an errno becomes the DOS
// error code that stands for it, except for the errors that DOS meets as
// device errors, which are recorded as its critical-error handler would
// record them.
#pragma once

#include <stdint.h>

namespace host_errors {

// The DOS error code for errno e. A read-only file system (EROFS) and an I/O
// error (EIO) are device errors: for those the device-error record is set
// (write-protected, general failure) and no_error is returned, since DOS
// too reports such a call as the critical-error handler left it; the
// device-error record then decides the failure report.
uint16_t dos_code_or_device_error(int e);

}  // namespace host_errors
