#include "run/run_sequence.h"

#include "platform/platform.h"
#include "prune/listing.h"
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

namespace {

pruned_list lists[most_lists];
uint16_t list_count = 0;

}  // namespace

void start_program(const pruned_list* given, uint16_t count) {
  list_count = 0;
  clear_refusals();
  for (uint16_t i = 0; i < count; ++i) add_list(given[i]);
  check_start();
  run_sequence();
}

void check_start() {
  const platform::start_refusal refusal = platform::refusal_to_start();
  if (refusal.why != platform::start_refusal::none) platform::refuse_start(refusal);
}

void run_sequence() {
  // The screen is not cleared and the cursor is not moved: the banner starts
  // wherever the cursor stands when the program is started.
  start_console();
  for (const text& line : banner_lines) write_line(line);
  prune_phase();
  close_all_files();
  // A list the rule refused has been reported: the run ends with its number.
  if (const uint16_t refused = first_refusal())
    platform::exit_program(static_cast<uint8_t>(refused));
  write_line(done_text);
  close_all_files();
  platform::exit_program(0);
}

bool add_list(const pruned_list& list) {
  if (list_count == most_lists) return false;
  lists[list_count++] = list;
  return true;
}

// On DOS the start-up tests run before the program's memory is cleared:
// the list the command tail names is taken only now.
void prune_phase() {
  pruned_list named;
  if (list_count == 0) {
    if (!platform::named_lists(&named)) named = pruned_list{default_list_name, {}};
    add_list(named);
  }
  for (uint16_t i = 0; i < list_count; ++i) {
    const list_outcome outcome = listing_pass(lists[i]);
    if (outcome.error_number == 0) continue;
    if (outcome.ends_run) fail_run(outcome.error_number, outcome.where, outcome.words);
    refuse_list(outcome.error_number, outcome.where, outcome.words);
  }
}

void close_all_files() {
  platform::close_open_files();
}
