/*
 * Plays a DOS PC in memory: the calls that the program makes on its platform act on one pc object,
 * which tests fill beforehand and look at afterwards. What tests do not look at, such as open
 * handles, call counts and the running file search, is in a second object; reset replaces both.
 * Many calls leave a log line, and those that ask faulted can be made to fail at a chosen count.
 * The calls that end the process throw, and the exception unwinds the program's stack to run or
 * run_part. Files are found by their DOS directory form, so case does not matter.
 */
#include "platform/sim/sim.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "base/ascii.h"
#include "platform/machine.h"
#include "platform/shared/dir_listing.h"
#include "platform/shared/dos_names.h"
#include "platform/shared/text_screen.h"
#include "run/run_sequence.h"

namespace sim {
namespace {

// DOS opens handles 0 to 4 for the standard devices, so a program's first file gets 5.
constexpr uint16_t first_handle = 5;

// Thrown by the calls that end the process; run() catches it.
struct process_end {};

struct open_file {
  // A name rather than a pointer into the_pc->files: adding or removing files moves the entries,
  // so size and read look the file up again.
  std::string name;
  size_t position = 0;
};

// State that the program's calls change, apart from what tests look at.
struct hidden_state {
  // Calls so far by name, counted whether or not a fault is set for them; a name not yet seen
  // starts from 0.
  std::map<std::string, int> call_counts;
  std::map<uint16_t, open_file> handles;
  // Counts up at each successful open; close does not give a number back.
  uint16_t next_handle = first_handle;
  // Set by an injected fault that has a device error, and stays set until clear_device_error.
  bool device_error_recorded = false;
  uint8_t device_error_code = 0;
  // find_next gets no pattern, so find_first leaves its own here. There is one search at a time: a
  // new find_first replaces the last.
  std::string find_pattern;
  // Index in the_pc->files of the next entry to look at, not of the last one found.
  size_t find_index = 0;
};

// reset puts a new object here, so a reference from machine() must not be kept across it.
pc* the_pc = new pc;
hidden_state hidden;

void log(const std::string& line) {
  the_pc->log.push_back(line);
}

// Counts the call and applies the fault injected at it, if any. True when the
// call must do nothing but return *error.
bool faulted(const std::string& call, uint16_t* error) {
  // Counted before the faults are searched, so nth starts at 1: a fault on "read" with nth 2 lets
  // the first read through and stops the second.
  const int nth = ++hidden.call_counts[call];
  for (const fault& f : the_pc->faults) {
    if (f.call != call || f.nth != nth) continue;
    // A negative device_error means none; 0 is a code like any other.
    if (f.device_error >= 0) {
      hidden.device_error_recorded = true;
      hidden.device_error_code = static_cast<uint8_t>(f.device_error);
    }
    *error = f.dos_error;
    // For a read with DOS error 5 and device error 2 this logs "read -> injected 5 device 2".
    log(call + " -> injected " + std::to_string(f.dos_error) +
        (f.device_error >= 0 ? " device " + std::to_string(f.device_error) : ""));
    return true;
  }
  // *error is left unset here, so a caller that goes on must give it a value itself.
  return false;
}

// Byte loops rather than memcmp: a fuzzer watches every memcmp call, and the
// simulated directory is searched often.
template <typename A, typename B>
bool same(const A& a, const B& b) {
  // Equal sizes first, so that the index below is valid in both.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A '?' in form is compared as a plain byte here, not as a wildcard as in dos_names::matches.
bool same_file(const file& f, const dos_names::directory_name& form) {
  return same(dos_names::directory_form(f.name), form);
}

// An exact name wins over an earlier entry that differs only in case; otherwise the first entry
// with the same directory form is taken. Null if there is none. The pointer holds until files are
// added or removed.
file* find_file(const std::string& name) {
  for (file& f : the_pc->files) {
    if (same(f.name, name)) return &f;
  }
  const dos_names::directory_name form = dos_names::directory_form(name);
  for (file& f : the_pc->files) {
    if (same_file(f, form)) return &f;
  }
  return nullptr;
}

// Moves rows 1 to last_row up by one and blanks last_row; rows below it stay. With 25 rows, 24
// scrolls the whole screen and 23 spares the bottom row.
void scroll_up(int last_row) {
  // From the top down, so that each row is copied before it is overwritten.
  for (int r = 0; r < last_row; ++r) {
    for (int c = 0; c < the_pc->screen_columns; ++c) {
      the_pc->screen[r][c] = the_pc->screen[r + 1][c];
    }
  }
  for (int c = 0; c < the_pc->screen_columns; ++c) the_pc->screen[last_row][c] = cell{};
}

// The video BIOS and the text buffer of a colour text mode, page 0, as the
// failure report's drawing reaches them.
struct video_bios {
  static constexpr uint8_t colour_text_mode = 0x03;
  static uint8_t bios_byte(uint16_t offset) {
    if (offset == text_screen::bios_video_mode) return colour_text_mode;
    if (offset == text_screen::bios_rows_less_one) {
      // The BIOS keeps the rows less one: 25 rows give 24, and from_bios adds the one again.
      return static_cast<uint8_t>(the_pc->screen_rows - 1);
    }
    return 0;  // the active page
  }
  static uint16_t bios_word(uint16_t offset) {
    return offset == text_screen::bios_columns ? static_cast<uint16_t>(the_pc->screen_columns)
                                               : 0;  // the page's offset
  }
  static uint16_t cursor_row(uint8_t) { return static_cast<uint16_t>(the_pc->row); }
  static void scroll_up_one(uint16_t last_row, uint16_t) { scroll_up(last_row); }
  static void put_cell(uint16_t, uint16_t offset, uint16_t word) {
    // The page starts at offset 0, so half the offset is the cell's number. With 80 columns,
    // offset 3364 is cell 1682: row 21, column 2. The word's low byte is the glyph, its high byte
    // the attribute.
    const int at = offset / text_screen::bytes_per_cell;
    the_pc->screen[at / the_pc->screen_columns][at % the_pc->screen_columns] =
        cell{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
  }
  static void set_cursor(uint8_t, uint16_t row, uint16_t column) {
    the_pc->row = row;
    the_pc->column = column;
  }
};

// Keeps the column: a line feed alone goes straight down, and text starts at the left again only
// after a carriage return.
void next_row() {
  if (the_pc->row == the_pc->screen_rows - 1) {
    scroll_up(the_pc->screen_rows - 1);
  } else {
    ++the_pc->row;
  }
}

// The video BIOS teletype: controls act, every other byte is drawn in the
// attribute its cell already has.
void teletype(uint8_t byte) {
  switch (byte) {
    case ascii::bell:
      ++the_pc->bells;
      return;
    case ascii::backspace:
      // Moves the cursor without erasing, and stops at the left edge instead of going back to the
      // row above.
      if (the_pc->column > 0) --the_pc->column;
      return;
    case ascii::line_feed:
      next_row();
      return;
    case ascii::carriage_return:
      the_pc->column = 0;
      return;
    default:
      break;
  }
  the_pc->screen[the_pc->row][the_pc->column].glyph = byte;
  // Wraps as soon as the last column is drawn, so a full row already leaves the cursor on the next
  // one, and on the bottom row scrolls the screen.
  if (++the_pc->column == the_pc->screen_columns) {
    the_pc->column = 0;
    next_row();
  }
}

std::string redirection_target(const std::string& command) {
  const size_t arrow = command.find('>');
  if (arrow == std::string::npos) return "";
  std::string target = command.substr(arrow + 1);
  // With nothing but blanks behind the arrow, the search gives npos and the whole string goes; in
  // the next line npos + 1 wraps to 0, which is valid on the empty string.
  target.erase(0, target.find_first_not_of(' '));
  target.erase(target.find_last_not_of(' ') + 1);
  return target;
}

std::string dir_pattern(const std::string& command) {
  // "dir PATTERN > FILE"
  std::string rest = command.substr(command.find(' ') + 1);
  return rest.substr(0, rest.find(' '));
}

// dir's listing of the files and folders that match, in directory order, in
// the layout of the interpreter.
std::string listing_of(const std::string& pattern, interpreter shell) {
  const bool dosbox = shell == interpreter::lists_dosbox;
  std::string out;
  if (shell == interpreter::lists_dos6) {
    out =
        "\r\n Volume in drive C has no label\r\n Volume Serial Number is 1A2B-3C4D\r\n"
        " Directory of C:\\NODES\r\n\r\n";
  } else if (shell == interpreter::lists_freedos) {
    out =
        " Volume in drive C is FREEDOS\r\n Volume Serial Number is 1A2B-3C4D\r\n"
        " Directory of C:\\NODES\r\n\r\n";
  } else if (dosbox) {
    out = "Directory of C:\\NODES\\.\r\n";
  } else {
    out = dir_listing::header("NODES");
  }
  int count = 0;
  uint64_t bytes = 0;
  for (const file& f : the_pc->files) {
    if (!dos_names::matches(pattern, f.name)) continue;
    const std::string name = dos_names::upper(f.name);
    // A folder gets its line but adds to neither the count nor the bytes.
    if (f.folder) {
      const size_t dot = name.find('.');
      char line[80];
      std::snprintf(line, sizeof line, "%-8s %-3s   <DIR>     11-22-89  12:00p\r\n",
                    name.substr(0, dot).c_str(),
                    dot == std::string::npos ? "" : name.substr(dot + 1).c_str());
      out += line;
      continue;
    }
    // The empty braces give the default stamp, so every file is listed with the same date and
    // time.
    out += dir_listing::file_line(name, f.bytes.size(), {});
    ++count;
    bytes += f.bytes.size();
  }
  char summary[120];
  if (dosbox) {
    if (count == 0) return out + "File " + pattern + " not found.\r\n";
    std::snprintf(summary, sizeof summary,
                  "%5d File(s) %17llu Bytes.\r\n%5d Dir(s) %18d Bytes free.\r\n", count,
                  static_cast<unsigned long long>(bytes), 0, 1234567);
    return out + summary;
  }
  if (shell == interpreter::lists_dos3) {
    return out + (count == 0 ? dir_listing::not_found() : dir_listing::closing(count, 1234567));
  }
  // DOS 6 and FreeDOS write "File not found" to standard error, not into the file.
  if (count == 0) return out;
  std::snprintf(summary, sizeof summary,
                "%9d file(s) %10llu bytes\r\n%9d dir(s) %10d bytes free\r\n", count,
                static_cast<unsigned long long>(bytes), 0, 1234567);
  return out + summary;
}

// A file that exists keeps its place in directory order, its stored name and its flags; a new one
// goes to the end.
void write_file(const std::string& name, const std::string& bytes) {
  if (file* f = find_file(name)) {
    f->bytes = bytes;
  } else {
    the_pc->files.push_back(file{name, bytes, false});
  }
}

}  // namespace

pc& machine() {
  return *the_pc;
}

void reset() {
  delete the_pc;
  the_pc = new pc;
  hidden = hidden_state{};
}

int run() {
  try {
    start_program();
  } catch (const process_end&) {
  }
  // If start_program returns without ending the process, this is whatever exit_code already held.
  return the_pc->exit_code;
}

// True when part ended the process, false when it returned; other exceptions pass through.
bool run_part(const std::function<void()>& part) {
  try {
    part();
  } catch (const process_end&) {
    return true;
  }
  return false;
}

// Both count from 0 and are not checked: teletype uses them directly as indexes, so they must lie
// on the screen.
void place_cursor(int row, int column) {
  the_pc->row = row;
  the_pc->column = column;
}

std::string row_text(int row) {
  std::string s;
  for (int c = 0; c < the_pc->screen_columns; ++c)
    s.push_back(static_cast<char>(the_pc->screen[row][c].glyph));
  // On a blank row the search gives npos, and npos + 1 is 0, so the result is empty.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::vector<std::string> file_names() {
  std::vector<std::string> names;
  for (const file& f : the_pc->files) names.push_back(f.name);
  return names;
}

bool has_file(const std::string& name) {
  return find_file(name) != nullptr;
}

// Does not look for an entry of the same name, as write_file does; a second one is added behind
// the first.
void add_file(const std::string& name, const std::string& bytes, bool read_only) {
  the_pc->files.push_back(file{name, bytes, read_only, false});
}

void add_folder(const std::string& name) {
  the_pc->files.push_back(file{name, "", false, true});
}

std::vector<std::string> calls(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : the_pc->log) {
    // A line shorter than the prefix compares unequal, and an empty prefix takes every line.
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  }
  return out;
}

// Built from the extensions alone, without touching the simulated files. An empty list gives a
// closing with count 0, not "File not found".
std::string dos3_listing(const std::vector<std::string>& extensions) {
  std::string out = dir_listing::header("NODES");
  for (const std::string& ext : extensions) {
    out += dir_listing::file_line("NODELIST." + ext, 123456, {});
  }
  return out + dir_listing::closing(static_cast<int>(extensions.size()), 1234567);
}

}  // namespace sim

// --- platform.h: the calls that act on the machine directly ---------------------

namespace platform {

using sim::the_pc;

void report_out(const char* text, uint16_t length) {
  // The log gets the whole text, while the screen gets what fits in one row.
  sim::log("report " + std::string(text, length));
  text_screen::draw_report<sim::video_bios>(text, length);
}

void explain_failure(const failure_words&) {}

void keep_copy(const char* name, uint16_t length, copy_note) {
  the_pc->kept.push_back(std::string(name, length));
}

failure_words copies_too_far_apart(const unclear_groups& g) {
  // A group of one is written once: first and last both "300" give "300", while "300" and "307"
  // give "300-307". The days below follow the same rule.
  const auto group = [](const char* first, const char* last) {
    return std::string(first) + (std::strcmp(first, last) == 0 ? "" : "-" + std::string(last));
  };
  sim::log("too far apart " + group(g.older_first, g.older_last) + " " +
           group(g.newer_first, g.newer_last) + " " + std::to_string(g.fewest_days) +
           (g.fewest_days == g.most_days ? "" : "-" + std::to_string(g.most_days)));
  return {};
}

void exit_program(uint8_t code) {
  sim::log("exit " + std::to_string(code));
  the_pc->ended_by = "4Ch";
  the_pc->exit_code = code;
  // Nothing after the call runs in the program, but destructors do on the way up to run or
  // run_part.
  throw sim::process_end{};
}

}  // namespace platform

// --- machine.h: the raw DOS calls ---------------------------------------------------

namespace platform::machine {

using sim::faulted;
using sim::hidden;
using sim::the_pc;

const char* command_tail(uint16_t* length) {
  *length = static_cast<uint16_t>(the_pc->command_tail.size());
  return the_pc->command_tail.data();
}

void teletype(register_set& regs) {
  // Recorded in teletype_calls, not as a log line: a run makes hundreds.
  the_pc->teletype_calls.push_back(regs);
  sim::teletype(static_cast<uint8_t>(regs.ax & 0xFF));
  // Runs after the byte is drawn, so it sees the new screen and cursor.
  if (the_pc->video_service) the_pc->video_service(regs);
}

uint8_t dos_version() {
  sim::log("version");
  return the_pc->dos_major;
}

uint16_t grow_block(uint16_t* largest) {
  sim::log("grow block");
  *largest = the_pc->free_paragraphs;
  return the_pc->grow_error;
}

uint16_t needed_paragraphs() {
  return the_pc->program_paragraphs;
}

void write_string(const char* dollar_ended) {
  std::string s;
  // The '$' ends the text and is not written; without one the loop would run past the string.
  for (const char* p = dollar_ended; *p != '$'; ++p) s.push_back(*p);
  sim::log("string " + s);
  the_pc->standard_output += s;
}

void terminate() {
  sim::log("terminate");
  the_pc->ended_by = "00h";
  the_pc->exit_code = 0;
  throw sim::process_end{};
}

void clear_device_error() {
  hidden.device_error_recorded = false;
}

// The code is written in either case and outlives clear_device_error, so it counts only when the
// result is true.
bool device_error(uint8_t* code) {
  *code = hidden.device_error_code;
  return hidden.device_error_recorded;
}

const char* command_interpreter() {
  for (const auto& [key, v] : the_pc->environment) {
    if (key == "COMSPEC") return v.c_str();
  }
  return nullptr;
}

uint16_t exec(const char* program, const uint8_t* tail) {
  // A DOS command tail starts with its length: 14, then "/C dir *.* > L". Behind "/C " that leaves
  // the pattern "*.*" and the target "L".
  const std::string command(reinterpret_cast<const char*>(tail + 1), tail[0]);
  sim::log("exec " + std::string(program) + " " + command);
  uint16_t error;
  if (faulted("exec", &error)) return error;
  if (the_pc->shell == sim::interpreter::fails_to_start) return the_pc->start_error;
  // Reached only once the interpreter has started; attempts that failed are in the log alone.
  the_pc->commands.push_back(command);
  // Needs a command of at least three characters: substr throws on a shorter one.
  const std::string text = command.substr(3);  // behind "/C "
  const std::string target = sim::redirection_target(text);
  switch (the_pc->shell) {
    case sim::interpreter::lists_dos3:
    case sim::interpreter::lists_dos6:
    case sim::interpreter::lists_freedos:
    case sim::interpreter::lists_dosbox:
      // The listing is complete before the target is written, so a target that is new does not
      // appear in it.
      sim::write_file(target, sim::listing_of(sim::dir_pattern(text), the_pc->shell));
      break;
    case sim::interpreter::writes:
      sim::write_file(target, the_pc->output);
      break;
    default:
      break;
  }
  // Tells only that the interpreter started: with the kinds that write nothing, the caller gets
  // success and no file.
  return no_error;
}

uint16_t open_read(const char* name, file_handle* handle) {
  the_pc->opened.push_back(name);
  // Called before the file is looked up, so a test can add, change or remove it at this moment.
  if (the_pc->before_open) the_pc->before_open(name);
  uint16_t error;
  if (!faulted("open", &error)) {
    if (sim::find_file(name) == nullptr) {
      error = file_not_found;
    } else {
      error = no_error;
      *handle = hidden.next_handle++;
      // Keeps the entry's own name, not the caller's spelling; the records of reads and closes
      // show that one.
      hidden.handles[*handle] = sim::open_file{sim::find_file(name)->name, 0};
    }
  }
  sim::log("open " + std::string(name) + " -> " +
           (error ? "error " + std::to_string(error) : "handle " + std::to_string(*handle)));
  return error;
}

uint16_t file_size(file_handle handle, uint32_t* size) {
  uint16_t error;
  if (faulted("size", &error)) return error;
  const auto it = hidden.handles.find(handle);
  if (it == hidden.handles.end()) return handle_not_valid;
  *size = static_cast<uint32_t>(sim::find_file(it->second.name)->bytes.size());
  sim::log("size " + std::to_string(handle) + " -> " + std::to_string(*size));
  return no_error;
}

uint16_t read(file_handle handle, char* buffer, uint16_t count, uint16_t* delivered) {
  uint16_t error;
  if (faulted("read", &error)) return error;
  const auto it = hidden.handles.find(handle);
  if (it == hidden.handles.end()) return handle_not_valid;
  const sim::file* f = sim::find_file(it->second.name);
  // The file may have become shorter since the last read; the limit keeps the subtraction below
  // from wrapping.
  const size_t at = std::min(it->second.position, f->bytes.size());
  // At the end of the file this gives 0 bytes and no error, as DOS does. Reads of 512 from 1000
  // bytes deliver 512, 488, then 0.
  const size_t n = std::min<size_t>(count, f->bytes.size() - at);
  std::copy(f->bytes.begin() + static_cast<long>(at), f->bytes.begin() + static_cast<long>(at + n),
            buffer);
  it->second.position = at + n;
  *delivered = static_cast<uint16_t>(n);
  the_pc->reads.push_back(sim::read_call{it->second.name, count, *delivered});
  sim::log("read " + std::to_string(handle) + " " + std::to_string(count) + " -> " +
           std::to_string(n));
  return no_error;
}

uint16_t close(file_handle handle) {
  sim::log("close " + std::to_string(handle));
  const auto it = hidden.handles.find(handle);
  // Recorded before any fault, so a close that fails is listed too.
  the_pc->closed.push_back(it != hidden.handles.end() ? it->second.name
                                                      : "handle " + std::to_string(handle));
  uint16_t error;
  // An injected failure leaves the handle open.
  if (faulted("close", &error)) return error;
  return hidden.handles.erase(handle) == 1 ? no_error : handle_not_valid;
}

namespace {

// The next file from hidden.find_index on that matches the pattern.
uint16_t find_from_index(char* found) {
  const dos_names::directory_name pattern =
      dos_names::directory_form(dos_names::name_part(hidden.find_pattern));
  for (; hidden.find_index < the_pc->files.size(); ++hidden.find_index) {
    const sim::file& f = the_pc->files[hidden.find_index];
    if (f.folder || !dos_names::matches(pattern, dos_names::directory_form(f.name))) continue;
    const std::string name = dos_names::upper(f.name);
    // found needs room for the name and its terminator: 13 bytes for a full 8.3 name with its dot.
    std::copy(name.begin(), name.end(), found);
    found[name.size()] = '\0';
    // The return skips the loop's own step, and without this one find_next would find the same
    // file again.
    ++hidden.find_index;
    return no_error;
  }
  return no_more_files;
}

}  // namespace

uint16_t find_first(const char* pattern_text, char* found) {
  // Read before found is written, which may lie over the pattern's name.
  const std::string pattern = pattern_text;
  the_pc->searched.push_back(pattern);
  uint16_t error;
  // A fault leaves the pattern and index of an earlier search as they were.
  if (!faulted("find_first", &error)) {
    hidden.find_pattern = pattern;
    hidden.find_index = 0;
    error = find_from_index(found);
    // The shared search ends with no_more_files; on a first search that means nothing matched at
    // all.
    if (error == no_more_files) error = file_not_found;
  }
  sim::log("find_first " + pattern + " -> " +
           (error ? "error " + std::to_string(error) : std::string(found)));
  return error;
}

uint16_t find_next(char* found) {
  uint16_t error;
  if (!faulted("find_next", &error)) error = find_from_index(found);
  sim::log("find_next -> " + (error ? "error " + std::to_string(error) : std::string(found)));
  return error;
}

uint16_t remove(const char* path) {
  sim::log("remove " + std::string(path));
  uint16_t error;
  if (faulted("remove", &error)) return error;
  auto& files = the_pc->files;
  const dos_names::directory_name form = dos_names::directory_form(dos_names::name_part(path));
  for (size_t i = 0; i < files.size(); ++i) {
    if (!sim::same_file(files[i], form)) continue;
    // The first entry of that name decides, and it stays in place when refused.
    if (files[i].read_only || files[i].folder) return access_denied;
    // Later entries move down by one. With A, B and C, finding A leaves the index at 1; removing A
    // puts B at 0, so the index must drop to 0 or find_next would miss B.
    files.erase(files.begin() + static_cast<long>(i));
    the_pc->removed.push_back(path);
    // The search goes on with the entry that took the deleted one's place.
    if (hidden.find_index > i) --hidden.find_index;
    return no_error;
  }
  return file_not_found;
}

uint16_t look_up(const char* name, uint8_t* attribute, uint32_t* size) {
  the_pc->looked_up.push_back(name);
  uint16_t error;
  if (!faulted("look_up", &error)) {
    // As find first with attribute 0: a folder is not found.
    const sim::file* f = sim::find_file(name);
    error = f == nullptr || f->folder ? no_more_files : no_error;
    // On failure, attribute and size are left as the caller had them.
    if (f != nullptr && !f->folder) {
      *attribute = f->read_only ? 0x01 : 0x20;
      *size = static_cast<uint32_t>(f->bytes.size());
    }
  }
  sim::log("look_up " + std::string(name) + " -> " +
           (error ? "error " + std::to_string(error) : "size " + std::to_string(*size)));
  return error;
}

}  // namespace platform::machine
