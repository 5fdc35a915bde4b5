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
constexpr uint16_t sharing_violation = 32;
constexpr uint16_t lock_violation = 33;

// The device-error codes (0 to 15) that the critical-error handler records
// and that a backend without one records in its stead.
constexpr uint8_t device_write_protected = 0;
constexpr uint8_t device_drive_not_ready = 2;
constexpr uint8_t device_general_failure = 12;

// The registers handed to an interrupt's service and stored back from it.
struct register_set {
  uint16_t flags, ax, bx, cx, dx, si, di, bp, ds, es;
};

// INT 10h function 0Eh, the video BIOS teletype: loads AX, BX, CX, DX, SI,
// DI, BP, DS and ES from regs, calls the service and stores those registers
// and the flags back into regs.
void teletype(register_set& regs);

// The command tail the program was started with: the bytes after its name,
// at most 127 of them (PSP 81h, its length at 80h).
const char* command_tail(uint16_t* length);

// INT 21h 30h: the major version number of DOS.
uint8_t dos_version();
// INT 21h 4Ah, asking for all memory: the DOS error code, and in *largest the
// largest block DOS could give, in paragraphs, where that is too little
// memory (8). A sound DOS gives no other error here.
uint16_t grow_block(uint16_t* largest);
// What the program needs for its code, data, working storage and stack, in
// paragraphs.
uint16_t needed_paragraphs();
// INT 21h 09h: writes a message that ends in '$' (not shown) to standard output.
void write_string(const char* dollar_ended);
// INT 21h 00h: ends the process with exit code 0, as DOS 1 knows how.
[[noreturn]] void terminate();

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
