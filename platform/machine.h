// The raw DOS calls that each backend supplies. Every call returns the DOS
// error code it met, 0 for success; a device error that the program's own
// critical-error handler recorded during the call is read separately, since it
// counts even where DOS reported success.
//
// Only services.cc calls these; the rest of the program uses platform.h.
#pragma once

#include "platform/platform.h"

namespace platform::machine {

// The DOS error codes that the backends return and the program tests for.
constexpr uint16_t no_error = 0;
constexpr uint16_t function_not_valid = 1;
constexpr uint16_t file_not_found = 2;
constexpr uint16_t path_not_found = 3;
constexpr uint16_t too_many_open_files = 4;
constexpr uint16_t access_denied = 5;
constexpr uint16_t handle_not_valid = 6;
constexpr uint16_t not_enough_memory = 8;
constexpr uint16_t format_not_valid = 11;
constexpr uint16_t not_same_device = 17;
constexpr uint16_t no_more_files = 18;

// The device-error codes (0 to 15) that the critical-error handler records
// and that a backend without one records in its stead.
constexpr uint8_t device_write_protected = 0;
constexpr uint8_t device_drive_not_ready = 2;
constexpr uint8_t device_general_failure = 12;

// The device-error record kept by the critical-error handler (INT 24h).
void clear_device_error();
// True when a device error was recorded since the last clear; its code (0 to 15) in *code.
bool device_error(uint8_t* code);

// The command interpreter: the value of the environment variable named
// exactly COMSPEC, terminated, kept by the backend; nullptr where there is
// none the backend can use.
const char* command_interpreter();

// INT 21h 4B00h: runs program with a DOS command tail (length byte, text, CR)
// and the environment copied; returns once the program has ended.
uint16_t exec(const char* program, const uint8_t* tail);

// INT 21h 3Dh, read only.
uint16_t open_read(const char* name, file_handle* handle);
// INT 21h 42h to the end and back to the start.
uint16_t file_size(file_handle handle, uint32_t* size);
// INT 21h 3Fh.
uint16_t read(file_handle handle, char* buffer, uint16_t count, uint16_t* delivered);
// INT 21h 3Eh.
uint16_t close(file_handle handle);

// INT 21h 4Eh with attribute 0 and 4Fh: the next matching name (no folder
// part, at most 12 characters and a terminator) in found. found may lie over
// the pattern's name part: the pattern is read before found is written.
uint16_t find_first(const char* pattern, char* found);
uint16_t find_next(char* found);
// INT 21h 41h.
uint16_t remove(const char* path);

// INT 21h 4Eh with attribute 0 for one name without wildcards: the file's
// attribute and size, as the find buffer holds them (DTA 15h and 1Ah).
uint16_t look_up(const char* name, uint8_t* attribute, uint32_t* size);
constexpr uint8_t attribute_directory = 0x10;

// Ends the run when the raw call just made failed: a device error recorded
// during it first, else its DOS error code. For the operations of
// platform.h that a backend supplies itself.
void check(uint16_t dos_error, location where);

}  // namespace platform::machine
