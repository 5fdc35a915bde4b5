#include "run/run_sequence.h"

#include "platform/platform.h"
#include "run/console.h"
#include "run/failure.h"

const text banner_lines[banner_line_count] = {
    make_text("TARNSWEEP 1.1  [November 22/89]"),
    make_text("Written by the TARNSWEEP authors for nodelist keepers everywhere."),
    make_text(" "),
    make_text(" "),
    make_text("This program is free: you may copy it and share it with anyone,"),
    make_text("as long as it is passed on unchanged and without charge."),
    make_text(" "),
    make_text("Working, keep your shirt on..."),
    make_text(" "),
};

const text done_text = make_text("Done.");

void start_program() {
  check_start();
  run_sequence();
}

void run_sequence() {
  // The screen is not cleared and the cursor is not moved: the banner starts
  // wherever the cursor stands when the program is started.
  start_console();
  for (const text& line : banner_lines) write_line(line);
  prune_phase();
  close_all_files();
  write_line(done_text);
  close_all_files();
  platform::exit_program(0);
}

void prune_phase() {
  listing_pass();
}

void close_all_files() {
  platform::close_open_files();
}
