// The one boundary between the program and the machine it runs on: the
// program's services, each a free function chosen at link time.
//
// Two kinds of backend stand below it. Real-mode DOS (dos/) and the
// simulated PC (sim/) supply the raw DOS calls of machine.h, over which
// services.cc, the DOS adapter, builds these services. A host (posix/)
// supplies these services itself, at the level its system speaks. A service
// that fails ends the run through fail_run, which the program supplies
// (run/failure.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

struct pruned_list;

namespace platform {

// Names the call site of an operation that can fail; shown in the failure report.
using location = uint32_t;

// A file handle: DOS's, or the host's descriptor.
using file_handle = uint16_t;

// What failed, in words, for a machine that has a place for them beside the
// screen: what was being done, to which file and why ("delete",
// "nodelist.339", "read-only (its owner may not write it)"). Each part may
// be null; all null says nothing. DOS and the simulated PC show none.
struct failure_words {
  const char* action = nullptr;
  const char* name = nullptr;
  const char* reason = nullptr;
};

// --- Video -------------------------------------------------------------------

// The teletype starts afresh, as at the start of a run: nothing it was
// handed before counts for what it writes next.
void start_teletype();

// Writes one character at the cursor as the PC's teletype does: a bell,
// backspace, line feed or carriage return acts, any other byte is drawn, and
// the cursor moves on, wrapping at the right edge and scrolling on the
// bottom row.
void teletype_out(uint8_t character);

// Draws the failure report: a line break (rows 1 to 24 scroll when the cursor
// is on row 24 or 25; row 25 never changes), then the characters in attribute
// 7, leaving the cursor right after the last one.
void report_out(const char* text, uint16_t length);

// Right after the report: says the words in one plain line where the machine
// has a place for it (the Linux host: standard error).
void explain_failure(const failure_words& words);

// --- Start-up and end ----------------------------------------------------------

// Why the machine will not run the program, where its start-up checks find a
// reason: on DOS its version, an argument the program does not take, too
// little memory, or memory whose records cannot be trusted. A host runs the
// program wherever its command line was read.
struct start_refusal {
  enum reason : uint8_t { none, old_system, usage, too_little_memory, unsound_memory };
  reason why = none;
  // What the process ends with, where the machine gives an exit code.
  uint8_t exit_code = 0;
};
start_refusal refusal_to_start();

// Says why the program does not start, where the machine says so (DOS: on
// standard output, never on the screen), and ends the process.
[[noreturn]] void refuse_start(const start_refusal& refusal);

// The list the program was started to prune, and its diffs, where the
// machine hands the program its command line as DOS does ("TARNSWEP
// FSXNET", "TARNSWEP NODELIST NODEDIFF"); a blank tail names NODELIST; false
// where the tail names none. A host reads its own command line before the
// program starts, and names none here.
bool named_lists(pruned_list* lists);

// Ends the process with the given exit code.
[[noreturn]] void exit_program(uint8_t code);

// --- Services that end the run through fail_run when they fail ----------------

// Has the listing of the copies made and opens it for reading: its handle
// and its size in bytes. On DOS the command interpreter that COMSPEC names
// runs command (cut to 124 bytes) behind "/C " and writes file, which is
// then opened (no COMSPEC: error 5, at run_where; the open at open_where).
// A host may make the listing without a file.
file_handle capture_listing(const char* command, const char* file, uint32_t* size,
                            location run_where, location open_where);

// Closes the listing and deletes its file, where it has one.
void discard_listing(file_handle handle, const char* file, location close_where,
                     location delete_where);

// Opens an existing file for reading only, the name in capitals; gives its
// handle and its size in bytes at this moment. One file at a time: the file
// is closed before the next is opened.
file_handle open_input(const char* name, uint32_t* size, location where);

// A buffer the machine lends for reading the copies, where it has one larger
// than the listing reader's (a host: a read of a large block costs the same
// as one of a small one, and the CRC runs faster over it); its size in
// *size. Null where it has none, as on DOS, whose memory is scarce.
char* copy_buffer(uint16_t* size);

// Reads up to count bytes at the file's current place; the count delivered.
uint16_t read_bytes(file_handle handle, char* buffer, uint16_t count, location where);

void close_file(file_handle handle, location where);

// Closes every file that open_input or capture_listing opened and that is
// not closed yet, ignoring failures. Never ends the run.
void close_open_files();

// Deletes every normal or read-only file that matches name (length bytes,
// not terminated) as a DOS pattern where something matches it, and does
// nothing where nothing does. A read-only file: error 75.
void delete_if_present(const char* name, uint16_t length, location where);

// What a look-up of a copy's name (terminated, no wildcards) finds: no
// copy (no such file, or a folder), an empty file, or a file of at least one
// byte. No such file is no copy; any other failure of the look-up ends the
// run.
enum class found_copy : uint8_t { none, empty, file };
found_copy look_up_copy(const char* name, location where);

// Why the rule deletes a copy, or leaves and names it: nothing to say (an
// older whole copy), or what it is.
enum class copy_note : uint8_t {
  none,
  damaged,       // its bytes have not the CRC its header gives, or that CRC is none
  no_list,       // no header where other copies have one: no nodelist
  empty,         // a file of no bytes
  unchecked,     // a header without a CRC, newer than the checked copy kept
  unclear_year,  // no nodelist 100 to 265 days from the copy kept: its year cannot be told
  broken_diff,   // a diff whose commands do not read through to its end
  applied,       // a diff whose new list is not newer than the list kept
  not_applied,   // a diff whose new list is newer than the list kept: kept for it
};

// A deletion that the system refused for the one file (read-only, access
// denied, in use by another program, gone meanwhile): the copy is left and
// the run goes on; error_number 0 where the copy was deleted.
struct refused_deletion {
  uint16_t error_number;
  failure_words words;
};

// Deletes a copy the rule gives up (length bytes, not terminated), as
// delete_if_present does, but no match is error 53, and a refusal of the
// one file is told and handed back, not the end of the run: each such file
// gets its plain line. A device error (a write-protected disk, a drive not
// ready) and every other failure still end the run. A host shows the
// deletion in its verbose run, with why where there is a note, and in its
// dry run checks it as the removal would and shows it instead of removing
// it, with what the removal would meet.
refused_deletion delete_copy(const char* name, uint16_t length, copy_note why, location where);

// --- The rule's other decisions, each shown as the machine shows them --------------

// Names a copy the rule keeps (length bytes, not terminated); length is 0
// where it keeps none; why is unchecked where its header gives no CRC to
// check it by, not_applied for a diff kept. Called at the end of a pass that
// completes, once for the list and once for each diff kept. Nothing is done
// on DOS; a host shows it in its dry and verbose runs.
void keep_copy(const char* name, uint16_t length, copy_note why);

// The copies of a list named for the run are diffs (the first named, "NODEDIFF.352"):
// they are left, and pruned only with their list. Says so in one line.
void diffs_named_as_list(const char* first);

// Two groups of copies too far apart to tell which is the newer: the first
// and last copy of each (terminated; the same name where a group holds one),
// and the fewest and most days between a copy of one and one of the other.
struct unclear_groups {
  const char* older_first;
  const char* older_last;
  const char* newer_first;
  const char* newer_last;
  uint16_t fewest_days, most_days;
};

// The rule deletes nothing: the groups lie too far apart. Called right
// before the run ends with error 80; gives the words that explain it.
failure_words copies_too_far_apart(const unclear_groups& groups);

// Whether the rule looks inside the copies (their headers and CRCs) or
// judges them by their names alone. DOS always looks; a host may be told not to.
bool check_copies();

// A copy passed over: left, and named.
struct passed_copy {
  const char* name;  // terminated, as the rule names it ("nodelist.359")
  copy_note why;
  // Where it was read to its end and is damaged: the CRC its header gives
  // and that of its bytes (read is false where its header alone was read).
  bool read;
  uint16_t header_crc, body_crc;
};

// A copy was passed over: called as the rule passes it, before anything is
// deleted. DOS draws a line on the screen; a host shows it in its verbose
// and dry runs and keeps it for the words below.
void pass_over_copy(const passed_copy& copy);

// After the rule has checked a copy's file (read_whole: it was whole), the
// other files of the same DOS name are checked too, where the machine has
// any: a host's case twins, nodelist.100 and NODELIST.100. The day is whole
// where one of its files is; each damaged twin is passed over as above and
// left. DOS has one file a name: the day is whole where that file is.
struct twin_check {
  bool day_whole;
  bool twin_damaged;
};
twin_check check_twins(const char* name, bool read_whole);

// The run ends with error 82 after the rule is done: one copy or more was
// passed over. kept is the copy kept (terminated), or null where none was.
// Gives the words that say so.
failure_words copies_passed_over(const char* kept);

// The run ends with error 83 before anything is deleted: the newest copy by
// the headers' dates and the newest by the names' day numbers differ (each
// terminated). Gives the words that say so.
failure_words orders_disagree(const char* by_headers, const char* by_names);

}  // namespace platform
