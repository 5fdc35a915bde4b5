// The one boundary between the program and the machine it runs on.
//
// Every function here is free and chosen at link time: the simulated PC in
// sim/, the Linux host in posix/ and real-mode DOS in dos/ each supply the
// machine-level half (machine.h), and services.cc turns those raw DOS calls
// into operations that either succeed or end the run through fail_run.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

// Names the call site of an operation that can fail; shown in the failure report.
using location = uint32_t;

// A DOS file handle.
using file_handle = uint16_t;

// The registers handed to the video BIOS teletype service and stored back from it.
struct register_set {
  uint16_t flags, ax, bx, cx, dx, si, di, bp, ds, es;
};

// --- Video -------------------------------------------------------------------

// INT 10h function 0Eh: loads AX, BX, CX, DX, SI, DI, BP, DS and ES from regs,
// calls the service and stores those registers and the flags back into regs.
void teletype_out(register_set& regs);

// Draws the failure report: a line break (rows 1 to 24 scroll when the cursor
// is on row 24 or 25; row 25 never changes), then the characters in attribute
// 7, leaving the cursor right after the last one.
void report_out(const char* text, uint16_t length);

// Right after the report: says in words what failed, where the machine has
// a place for that beside the screen. The Linux host writes one plain line
// on standard error (what was being done, to which file, and why); DOS and
// the simulated PC have none.
void explain_failure(uint16_t error_number, location where);

// --- Start-up and end ----------------------------------------------------------

// INT 21h 30h: the major version number of DOS.
uint8_t dos_major_version();
// The command tail the program was started with: the bytes after its name,
// at most 127 of them (PSP 81h, its length at 80h). Empty on the Linux host,
// which reads its own command line before the program starts.
const char* command_tail(uint16_t* length);
// INT 21h 4Ah: grows the program's block as far as DOS allows; its size in
// paragraphs. Where DOS refuses for any reason but too little memory, the
// start is refused instead (refuse_failed_resize in run/failure.h).
uint16_t largest_block_paragraphs();
// What the program needs for its code, data, working storage and stack, in paragraphs.
uint16_t needed_paragraphs();
// INT 21h 09h: writes a message that ends in '$' (not shown) to standard output.
void string_out(const char* dollar_ended);
// INT 21h 00h: ends the process with exit code 0.
[[noreturn]] void terminate_program();
// INT 21h 4Ch: ends the process with the given exit code.
[[noreturn]] void exit_program(uint8_t code);

// --- Operations that end the run through fail_run when they fail -----------------

// Runs text (cut to 124 bytes) through the command interpreter that COMSPEC
// names, behind "/C ", and waits for it to end. No COMSPEC: error 5.
void run_command(const char* text, location where);

// Opens an existing file for reading only, the name in capitals; gives its
// handle and its size in bytes at this moment. One file at a time: the file
// is closed before the next is opened.
file_handle open_input(const char* name, uint32_t* size, location where);

// Reads up to count bytes at the file's current place; the count delivered.
uint16_t read_bytes(file_handle handle, char* buffer, uint16_t count, location where);

void close_file(file_handle handle, location where);

// Deletes every normal or read-only file that matches name (length bytes, not
// terminated) as a DOS pattern. No match: error 53; a read-only file: 75.
void delete_file(const char* name, uint16_t length, location where);

// Deletes name as delete_file does where something matches it, and does
// nothing where nothing does.
void delete_if_present(const char* name, uint16_t length, location where);

// Tells whether name (terminated, no wildcards) is a copy: a file that
// exists, is no folder and holds at least one byte. No such file is no
// copy; any other failure of the look-up ends the run.
bool is_copy(const char* name, location where);

// Deletes a losing copy as delete_file does. The Linux host shows it in its
// verbose run, and in its dry run checks it as the removal would and shows
// it instead (machine::dry_run).
void delete_copy(const char* name, uint16_t length, location where);

// --- The rule's other decisions, each supplied by the backend ---------------------

// Names the copy the rule keeps (length bytes, not terminated); length is 0
// where it keeps none. Called once, at the end of a pass that completes.
// Nothing is done on DOS; the Linux host shows it in its dry and verbose
// runs.
void keep_copy(const char* name, uint16_t length);

// The rule deletes nothing: the two copies (terminated) lie distance days
// apart, too far to tell which is the newer. Called right before the run
// ends with error 80; the Linux host says so in a plain line.
void copies_too_far_apart(const char* older, const char* newer, uint16_t distance);

// Closes every file that open_input opened and close_file has not closed,
// ignoring failures. Never ends the run.
void close_open_files();

}  // namespace platform
