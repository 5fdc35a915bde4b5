// The failure report, the error-number tables and the start-up refusals.
#pragma once

#include <stdint.h>

#include "base/error_numbers.h"
#include "platform/platform.h"

// Turns the error code of a failed INT 21h call into an error number.
uint16_t os_error_number(uint16_t dos_error);
// Turns a critical-error device code (DI AND 0Fh) into an error number.
uint16_t device_error_number(uint8_t device_error);

// fail_run, which the services call too, is declared in platform/platform.h.

// The rule refuses to judge a list, or ends its judgement with a copy it
// passed over: the report and its words are shown as fail_run shows them,
// but the run goes on with the next list. The first refusal's number is
// the run's exit code; 0 while there is none.
void refuse_list(uint16_t error_number, platform::location where,
                 const platform::failure_words& words);
uint16_t first_refusal();
// A new run has refused nothing yet.
void clear_refusals();

// Composes the report into out (at least report_capacity bytes); its length.
constexpr uint16_t report_capacity = 40;
uint16_t compose_report(uint16_t error_number, platform::location where, char* out);

// The start-up tests, in order: DOS version, the command tail (the program
// takes no argument), then memory. Returns when all pass.
void check_start();

// True where the command tail holds nothing but blanks and tabs.
bool blank_command_tail();

// Writes message (ending in '$') to standard output and terminates through
// INT 21h 00h, which DOS 1 knows: exit code 0.
[[noreturn]] void refuse_start(const char* message);
// The same from DOS 2 on, ending with error_number as the exit code.
[[noreturn]] void refuse_start(const char* message, uint16_t error_number);

// Given the DOS error code of the program's request for all memory
// (INT 21h 4Ah), refuses the start where it failed for any reason but too
// little memory (8), with memory_error_message and that error's number:
// there the size DOS hands back is no block's. Returns otherwise.
void refuse_failed_resize(uint16_t dos_error);

extern const char dos_version_message[];
extern const char usage_message[];
extern const char memory_message[];
extern const char memory_error_message[];
