// The failure report, the error-number tables and the start-up refusals.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// Error numbers that the program raises itself.
constexpr uint16_t error_no_comspec = 5;
constexpr uint16_t error_read_past_end = 62;

// Turns the error code of a failed INT 21h call into an error number.
uint16_t os_error_number(uint16_t dos_error);
// Turns a critical-error device code (DI AND 0Fh) into an error number.
uint16_t device_error_number(uint8_t device_error);

// Writes "Error N  at pgm-ctr: L " on the screen, closes every open file and
// ends the process with exit code 0.
[[noreturn]] void fail_run(uint16_t error_number, platform::location where);

// Composes the report into out (at least report_capacity bytes); its length.
constexpr uint16_t report_capacity = 40;
uint16_t compose_report(uint16_t error_number, platform::location where, char* out);

// The two start-up tests, in order: DOS version, then memory. Returns when both pass.
void check_start();

// Writes message (ending in '$') to standard output and terminates with exit code 0.
[[noreturn]] void refuse_start(const char* message);

extern const char dos_version_message[];
extern const char memory_message[];
