// A simulated PC for whole-program tests: a text screen driven by a model of
// the video BIOS, standard output kept apart from it, an environment, a DOS
// version and free memory, an in-memory current directory, a command
// interpreter that does what the test asks, errors injected at a chosen call,
// and a log of every call the program made.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/platform.h"

namespace sim {

// The screen of a new PC: 80 columns, 25 rows; tests may set another text
// mode's shape, up to the largest below.
constexpr int rows = 25;
constexpr int columns = 80;
constexpr int most_rows = 50;
constexpr int most_columns = 80;
constexpr uint8_t normal_attribute = 0x07;

struct cell {
  uint8_t glyph = ' ';
  uint8_t attribute = normal_attribute;
};

struct file {
  std::string name;
  std::string bytes;
  bool read_only = false;
  bool folder = false;  // a subfolder: listed by dir, never found by a search for files
};

// What a new copy holds where a test gives no bytes: a copy is never empty.
const std::string copy_bytes = ";A nodelist\r\n";

// What the command interpreter does when the program runs it.
enum class interpreter {
  lists_dos3,      // writes a DOS 3 listing of the matching files into the redirection target
  lists_dos6,      // the same in the DOS 6 layout: five header lines, two closing lines
  lists_freedos,   // the same in FreeDOS's layout: four header lines, two closing lines
  lists_dosbox,    // the same in DOSBox's layout: one header line; two lines where none matches
  writes,          // writes `output` into the redirection target
  writes_nothing,  // runs and ends without writing anything
  fails_to_start,  // exec fails with `start_error`
};

// An error injected at the nth call (from 1) of a raw DOS call named call:
// "exec", "open", "size", "read", "close", "find_first", "find_next", "remove",
// "look_up".
// The call has no effect; it returns dos_error and, when device_error is 0 to
// 15, the critical-error handler records that code during it.
struct fault {
  std::string call;
  int nth = 1;
  uint16_t dos_error = 0;
  int device_error = -1;
};

// A read that delivered: the file's name, the bytes asked for and those delivered.
struct read_call {
  std::string name;
  uint16_t asked;
  uint16_t delivered;
  bool operator==(const read_call& o) const {
    return name == o.name && asked == o.asked && delivered == o.delivered;
  }
};
inline std::ostream& operator<<(std::ostream& out, const read_call& r) {
  return out << r.name << " " << r.asked << " -> " << r.delivered;
}

struct pc {
  // The screen, with the cursor at (row, column), both from 0.
  int screen_rows = rows;
  int screen_columns = columns;
  cell screen[most_rows][most_columns];
  int row = 0;
  int column = 0;
  int bells = 0;
  // Every register set handed to INT 10h 0Eh, as the program passed it.
  std::vector<platform::machine::register_set> teletype_calls;
  // Stands in for the BIOS after it has drawn: may change the registers it hands back.
  std::function<void(platform::machine::register_set&)> video_service;

  std::string standard_output;
  std::vector<std::pair<std::string, std::string>> environment = {{"COMSPEC", "C:\\COMMAND.COM"}};
  uint8_t dos_major = 3;
  std::string command_tail;  // what follows the program's name, as DOS keeps it
  uint16_t free_paragraphs = 0x9000;
  // The DOS error code of the program's request for all memory: 8, too
  // little, with free_paragraphs the largest block, as DOS always answers;
  // another code (7, memory control blocks destroyed) for a broken DOS.
  uint16_t grow_error = 8;
  uint16_t program_paragraphs = 0x0400;

  // The current directory, in directory order.
  std::vector<file> files;
  interpreter shell = interpreter::lists_dos3;
  std::string output;
  uint16_t start_error = 2;
  std::vector<std::string> commands;  // each command tail the interpreter received

  // What the program did to files, as data: each name searched for by a
  // deletion (the pattern handed to find first), each path removed, each
  // name opened, each read that delivered, and each file a close was asked
  // for (by its name, "handle N" for one not open), whether or not it failed.
  std::vector<std::string> searched;
  std::vector<std::string> removed;
  std::vector<std::string> opened;
  std::vector<read_call> reads;
  std::vector<std::string> closed;
  // The copy the rule kept, as it told at the end of each pass ("" for none).
  std::vector<std::string> kept;
  // Each name the rule looked up, in order.
  std::vector<std::string> looked_up;

  std::vector<fault> faults;
  // Stands in for another program that changes a file while the program
  // runs: called with each name before it is opened.
  std::function<void(const std::string& name)> before_open;
  // One line per call, with its arguments and result; the teletype calls
  // are in teletype_calls instead.
  std::vector<std::string> log;

  int exit_code = -1;
  std::string ended_by;  // "4Ch" (exit_program) or "00h" (terminate)
};

// The one simulated PC. reset() gives a new one: blank screen, cursor at the
// top left, COMSPEC set, DOS 3, enough memory, no files.
pc& machine();
void reset();

// Runs the whole program on the simulated PC until the process ends; the exit code.
int run();

// Runs part of the program as the simulated process: true when it ended the
// process (exit or terminate), false when it returned.
bool run_part(const std::function<void()>& part);

// Puts the cursor at a row and column, both from 0.
void place_cursor(int row, int column);

// The glyphs of one screen row, trailing blanks removed.
std::string row_text(int row);

// The names of the files in the current directory, in directory order.
std::vector<std::string> file_names();
bool has_file(const std::string& name);
void add_file(const std::string& name, const std::string& bytes = copy_bytes,
              bool read_only = false);
void add_folder(const std::string& name);

// The log lines that begin with prefix.
std::vector<std::string> calls(const std::string& prefix);

// A listing in the layout of the DOS 3 dir, one file line per extension given.
std::string dos3_listing(const std::vector<std::string>& extensions);

}  // namespace sim
