// The whole run, from process start to process end.
#pragma once

#include "run/text.h"

constexpr int banner_line_count = 9;
extern const text banner_lines[banner_line_count];
extern const text done_text;

// The process entry on every machine: the start-up tests, then the run.
[[noreturn]] void start_program();

// Banner, prune phase, close-out, "Done.", exit code 0.
[[noreturn]] void run_sequence();

// The step between the banner and the close-out.
void prune_phase();

// Closes every file the run still has open; reports nothing.
void close_all_files();
