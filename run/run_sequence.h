// The whole run, from process start to process end.
#pragma once

#include "base/text.h"

constexpr int banner_line_count = 9;
extern const text banner_lines[banner_line_count];
extern const text done_text;

// The process entry on every machine: the start-up tests, then the run.
[[noreturn]] void start_program();

// Banner, prune phase, close-out, "Done.", exit code 0.
[[noreturn]] void run_sequence();

// The step between the banner and the close-out.
void prune_phase();

// What the prune phase runs, defined with the listing (prune/listing.cc):
// runs the listing command, hands every line of the listing to the rule,
// closes and deletes the listing file, then has the rule judge the copies.
void listing_pass();

// Closes every file the run still has open; reports nothing.
void close_all_files();
