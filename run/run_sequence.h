// The whole run, from process start to process end.
#pragma once

#include "base/list_name.h"
#include "base/text.h"

constexpr int banner_line_count = 9;
extern const text banner_lines[banner_line_count];
extern const text done_text;

// The process entry on every machine: the start-up tests, then the run of
// the lists given (a host's -l), in order; where none is, the one the DOS
// command tail names, else NODELIST.
[[noreturn]] void start_program(const list_name* lists = nullptr, uint16_t count = 0);

// Banner, prune phase, close-out, "Done.", exit code 0.
[[noreturn]] void run_sequence();

// The list the command tail names (DOS: "TARNSWEP FSXNET"); false where it
// names none.
bool command_tail_list(list_name* name);

// Adds a list for the run to prune, in order; false where the run holds as
// many as it can.
constexpr uint16_t most_lists = 8;
bool add_list(const list_name& name);

// The step between the banner and the close-out: each list's listing pass
// in turn. A list the rule refuses (copies too far apart, one passed over,
// orders that disagree) is reported and the next one is judged all the
// same; the run then ends with the first refusal's number, without "Done.".
void prune_phase();

// Closes every file the run still has open; reports nothing.
void close_all_files();
