// The whole run, from process start to process end.
#pragma once

#include "base/list_name.h"
#include "base/text.h"

constexpr int banner_line_count = 9;
extern const text banner_lines[banner_line_count];
extern const text done_text;

// The process entry of the hosts and the simulated PC: the start-up checks,
// then the run of the lists given (a host's -l, each with the diffs its -d
// names), in order; where none is, the one the DOS command tail names, else
// NODELIST.
[[noreturn]] void start_program(const pruned_list* lists = nullptr, uint16_t count = 0);

// The machine's start-up checks: returns where it runs the program, else
// has the machine refuse the start, which ends the process.
void check_start();

// Banner, prune phase, close-out, "Done.", exit code 0.
//
// DOS enters in two steps, since the checks must run before the program's
// working storage is cleared and its stack moved (platform/dos): check_start
// on the stack DOS gave, then run_sequence, with no lists given and nothing
// refused, as the cleared storage holds.
[[noreturn]] void run_sequence();

// Adds a list for the run to prune, with its diffs, in order; false where
// the run holds as many as it can. Diffs do not count as lists.
constexpr uint16_t most_lists = 8;
bool add_list(const pruned_list& list);

// The step between the banner and the close-out: each list's listing pass
// in turn. A list the rule refuses (copies too far apart, one passed over,
// orders that disagree) is reported and the next one is judged all the
// same; the run then ends with the first refusal's number, without "Done.".
void prune_phase();

// Closes every file the run still has open; reports nothing.
void close_all_files();
