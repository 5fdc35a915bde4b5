// The start-up checks of DOS and the simulated PC, over the raw DOS calls of
// machine.h: the DOS version, the command tail, then memory, in that order,
// each refusal told on standard output before anything is touched.
#include <stddef.h>

#include "base/ascii.h"
#include "base/error_numbers.h"
#include "base/list_name.h"
#include "platform/dos_errors.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace platform {

namespace {

// DOS 1 has no file handles, no folders and no exit codes.
constexpr uint8_t first_dos_served = 2;
// What DOS answers where the program's block has grown to all it asked.
constexpr uint16_t all_memory = 0xFFFF;

// One argument may name the list ("TARNSWEP FSXNET"), a second its diffs
// ("TARNSWEP NODELIST NODEDIFF"); "TARNSWEP /?", "TARNSWEP -q" or
// "TARNSWEP C:\FIDO" asks for something the program does not do.
bool names_no_list() {
  pruned_list lists;
  return !named_lists(&lists);
}

}  // namespace

bool named_lists(pruned_list* lists) {
  uint16_t length = 0;
  const char* tail = machine::command_tail(&length);
  return read_command_tail(text{tail, length}, lists);
}

start_refusal refusal_to_start() {
  if (machine::dos_version() < first_dos_served) return {start_refusal::old_system, 0};
  if (names_no_list()) return {start_refusal::usage, error_numbers::usage};
  uint16_t largest = 0;
  const uint16_t grown = machine::grow_block(&largest);
  // No error and too little memory are the two answers a sound DOS gives;
  // any other (7, the memory control blocks destroyed) means that memory
  // cannot be trusted, so nothing is started in it.
  if (grown != machine::no_error && grown != machine::not_enough_memory) {
    return {start_refusal::unsound_memory, static_cast<uint8_t>(os_error_number(grown))};
  }
  if (grown == machine::no_error) largest = all_memory;
  if (largest < machine::needed_paragraphs()) {
    return {start_refusal::too_little_memory, error_numbers::not_enough_memory};
  }
  return {};
}

namespace {

// What each refusal says, ended by the '$' that INT 21h 09h stops at: one
// block of words, and where each reason's words start in it, since an
// offset is a byte where a pointer takes four.
struct refusal_texts {
  char old_system[sizeof "Requires DOS #2.XX/3.XX$"];
  char usage[sizeof "Usage: TARNSWEP [LISTNAME [DIFFNAME]]  (NODELIST where none is given)\r\n$"];
  char too_little_memory[sizeof "Program too big to fit in memory$"];
  char unsound_memory[sizeof "Memory allocation error$"];
};
constexpr refusal_texts texts = {
    "Requires DOS #2.XX/3.XX$",
    "Usage: TARNSWEP [LISTNAME [DIFFNAME]]  (NODELIST where none is given)\r\n$",
    "Program too big to fit in memory$",
    "Memory allocation error$",
};
// By start_refusal::reason.
constexpr uint8_t text_start[] = {
    0,
    offsetof(refusal_texts, old_system),
    offsetof(refusal_texts, usage),
    offsetof(refusal_texts, too_little_memory),
    offsetof(refusal_texts, unsound_memory),
};
static_assert(sizeof text_start == start_refusal::unsound_memory + 1, "a start for each reason");

}  // namespace

void refuse_start(const start_refusal& refusal) {
  machine::write_string(reinterpret_cast<const char*>(&texts) + text_start[refusal.why]);
  // DOS 1 knows only INT 21h 00h, which gives no exit code.
  if (refusal.why == start_refusal::old_system) machine::terminate();
  exit_program(refusal.exit_code);
}

}  // namespace platform
