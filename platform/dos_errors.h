// The error numbers DOS's own codes give: those of a failed INT 21h call and
// those a device reports to the critical-error handler. The DOS adapter
// turns each failed raw call into its number; the Windows host turns the
// codes Windows shares with DOS the same way.
#pragma once

#include <stdint.h>

// Turns the error code of a failed INT 21h call into an error number.
uint16_t os_error_number(uint16_t dos_error);
// Turns a critical-error device code (DI AND 0Fh) into an error number.
uint16_t device_error_number(uint8_t device_error);
