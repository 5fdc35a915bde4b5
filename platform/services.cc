// The services of platform.h over the raw DOS calls of machine.h: the DOS
// adapter, for real-mode DOS and the simulated PC. Each service clears the
// device-error record before every DOS call whose outcome it tests, and a
// recorded device error beats the DOS error code.
#include "base/ascii.h"
#include "base/text.h"
#include "platform/dos_errors.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "run/console.h"
#include "run/failure.h"

namespace platform {

void machine::check(uint16_t dos_error, location where) {
  uint8_t device;
  if (machine::device_error(&device)) fail_run(device_error_number(device), where);
  if (dos_error != machine::no_error) fail_run(os_error_number(dos_error), where);
}

namespace {

using machine::check;

constexpr uint16_t teletype_function = 0x0E00;
constexpr uint16_t longest_command = 124;
constexpr uint16_t longest_path = 128;
constexpr uint16_t longest_found_name = 13;

// The file that open_input opened and close_file has not closed yet. The
// program has one file open at a time, the listing, so one record is all it
// needs; a second open_input before its close would take the record over.
bool input_open = false;
file_handle input_handle = 0;

// One set for the whole run. The teletype's results are stored back here and
// handed to the next call, so BX (page and colour) is whatever it left.
machine::register_set teletype_regs;

char to_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The length of the folder part of a path: up to its last '\', '/' or ':'.
uint16_t folder_length(const char* path) {
  uint16_t n = 0;
  for (uint16_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') n = static_cast<uint16_t>(i + 1);
  }
  return n;
}

// Runs text (cut to 124 bytes) through the command interpreter that COMSPEC
// names, behind "/C ", and waits for it to end. No COMSPEC: error 5.
void run_command(const char* text, location where) {
  const char* program = machine::command_interpreter();
  // A COMSPEC with no name names no interpreter.
  if (program == nullptr || program[0] == '\0') fail_run(error_numbers::no_comspec, where);
  // The command tail: a length byte, "/C ", the text, CR.
  uint8_t tail[1 + 3 + longest_command + 1];
  uint16_t n = 0;
  tail[++n] = '/';
  tail[++n] = 'C';
  tail[++n] = ' ';
  for (uint16_t i = 0; i < longest_command && text[i] != '\0'; ++i) {
    tail[++n] = static_cast<uint8_t>(text[i]);
  }
  tail[0] = static_cast<uint8_t>(n);
  tail[n + 1] = ascii::carriage_return;
  machine::clear_device_error();
  check(machine::exec(program, tail), where);
}

}  // namespace

void start_teletype() {
  teletype_regs = machine::register_set{};
}

void teletype_out(uint8_t character) {
  teletype_regs.ax = static_cast<uint16_t>(teletype_function | character);
  machine::teletype(teletype_regs);
}

file_handle open_input(const char* name, uint32_t* size, location where) {
  char upper[longest_path];
  char* out = upper;
  while (*name != '\0' && out != upper + longest_path - 1) *out++ = to_upper(*name++);
  *out = '\0';

  file_handle handle = 0;
  machine::clear_device_error();
  check(machine::open_read(upper, &handle), where);
  input_open = true;
  input_handle = handle;
  machine::clear_device_error();
  check(machine::file_size(handle, size), where);
  return handle;
}

uint16_t read_bytes(file_handle handle, char* buffer, uint16_t count, location where) {
  uint16_t delivered = 0;
  machine::clear_device_error();
  check(machine::read(handle, buffer, count, &delivered), where);
  return delivered;
}

char* copy_buffer(uint16_t*) {
  return nullptr;
}

void close_file(file_handle handle, location where) {
  // Forgotten before the call, so that a failed close is not tried again by
  // the failure report's closing.
  if (input_open && input_handle == handle) input_open = false;
  machine::clear_device_error();
  check(machine::close(handle), where);
}

void close_open_files() {
  if (input_open) {
    input_open = false;
    machine::clear_device_error();
    machine::close(input_handle);
  }
  machine::clear_device_error();
}

namespace {

// A search that found nothing, with no device error during it.
bool nothing_found(uint16_t dos_error) {
  uint8_t device;
  return (dos_error == machine::file_not_found || dos_error == machine::no_more_files) &&
         !machine::device_error(&device);
}

// A failure that refuses this one file and no other: it is read-only, in
// use by another program (with SHARE loaded), or gone. A device error
// recorded during the call is never one.
bool refuses_one_file(uint16_t dos_error) {
  uint8_t device;
  if (machine::device_error(&device)) return false;
  return dos_error == machine::access_denied || dos_error == machine::sharing_violation ||
         dos_error == machine::lock_violation || dos_error == machine::file_not_found ||
         dos_error == machine::no_more_files;
}

// How delete_matches takes a name that nothing matches, and a refusal of
// one file.
enum class matching : uint8_t {
  may_be_none,   // nothing matching is no failure
  must_match,    // nothing matching ends the run with 53
  one_may_fail,  // nothing matching, or a refusal of the file, is handed back
};

// Deletes every match of name; the DOS error of a refusal that how hands
// back, else 0.
uint16_t delete_matches(const char* name, uint16_t length, matching how, location where) {
  // One buffer for the pattern and then each path to remove: found names
  // carry no folder, so each goes behind the pattern's own folder part, over
  // its name part, which find_first reads before it writes the first name.
  char path[longest_path + longest_found_name];
  if (length >= longest_path) length = longest_path - 1;
  for (uint16_t i = 0; i < length; ++i) path[i] = name[i];
  path[length] = '\0';
  char* const found = path + folder_length(path);

  machine::clear_device_error();
  const uint16_t first = machine::find_first(path, found);
  if (how == matching::may_be_none && nothing_found(first)) return 0;
  if (how == matching::one_may_fail && refuses_one_file(first)) return first;
  check(first, where);
  uint16_t refused = 0;
  for (;;) {
    machine::clear_device_error();
    const uint16_t removed = machine::remove(path);
    if (how == matching::one_may_fail && refuses_one_file(removed)) {
      if (refused == 0) refused = removed;
    } else {
      check(removed, where);
    }
    machine::clear_device_error();
    const uint16_t next = machine::find_next(found);
    if (next == machine::no_more_files && nothing_found(next)) return refused;
    check(next, where);
  }
}

}  // namespace

file_handle capture_listing(const char* command, const char* file, uint32_t* size,
                            location run_where, location open_where) {
  run_command(command, run_where);
  return open_input(file, size, open_where);
}

void discard_listing(file_handle handle, const char* file, location close_where,
                     location delete_where) {
  close_file(handle, close_where);
  delete_matches(file, text_length(file), matching::must_match, delete_where);
}

void delete_if_present(const char* name, uint16_t length, location where) {
  delete_matches(name, length, matching::may_be_none, where);
}

// A copy that cannot go is named on the screen and left; the run goes on.
refused_deletion delete_copy(const char* name, uint16_t length, copy_note, location where) {
  const uint16_t refused = delete_matches(name, length, matching::one_may_fail, where);
  if (refused == 0) return refused_deletion{};
  // A copy's name is at most 12 bytes, a line of the screen.
  write_text("Cannot delete ");
  write_line(text{name, length});
  return refused_deletion{os_error_number(refused), {}};
}

found_copy look_up_copy(const char* name, location where) {
  uint8_t attribute = 0;
  uint32_t size = 0;
  machine::clear_device_error();
  const uint16_t error = machine::look_up(name, &attribute, &size);
  if (nothing_found(error)) return found_copy::none;
  check(error, where);
  if ((attribute & machine::attribute_directory) != 0) return found_copy::none;
  return size == 0 ? found_copy::empty : found_copy::file;
}

// DOS looks inside every copy: the program takes no argument to say otherwise.
bool check_copies() {
  return true;
}

// A line on the screen for each copy passed over, so that the report that
// ends the run has its reason above it: "Passed over nodelist.359: damaged".
void pass_over_copy(const passed_copy& copy) {
  write_text("Passed over ");
  write_text(copy.name);
  write_line(make_text(copy.why == copy_note::damaged || copy.why == copy_note::broken_diff
                           ? ": damaged"
                       : copy.why == copy_note::unchecked ? ": not checked"
                                                          : ": no nodelist"));
}

void diffs_named_as_list(const char*) {
  write_line(make_text("Diffs are pruned with their list: TARNSWEP NODELIST NODEDIFF"));
}

// A DOS name is one file: the day is as whole as the file read.
twin_check check_twins(const char*, bool read_whole) {
  return twin_check{read_whole, false};
}

// DOS has no place for words beside the screen.
failure_words copies_passed_over(const char*) {
  return failure_words{};
}

failure_words orders_disagree(const char*, const char*) {
  return failure_words{};
}

}  // namespace platform
