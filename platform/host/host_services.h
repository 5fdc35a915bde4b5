// What every host shares of the program's services (host_services.cc), and
// what each host's own part (posix/, windows/) supplies to it, in the
// terms of its system: the screen, the standard handles, its error codes,
// the names its folder gives the files of a day, and the end of the
// process.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/options.h"
#include "platform/host/passed_over.h"
#include "platform/platform.h"

namespace host {

// The mode the command line asked for; set by the host's entry before the
// program starts.
void set_mode(const options& o);
const options& mode();

// The copies the run passed over in the list it judges now.
passed_over& passed();

// Writes a line of the dry run's plan or of the verbose run to standard
// output. The first write that fails is kept: the run goes on, and its end
// says so.
void write_out(const std::string& line);

// Ends the run with a failure by the program's own rule, in its own words.
[[noreturn]] void refuse(uint16_t number, platform::location where, const char* action,
                         const std::string& name, const std::string& reason);
// Ends the run with a system call that failed with the system's error code e.
[[noreturn]] void fail(uint32_t e, platform::location where, const char* action,
                       const std::string& name);

// A copy the system would not let go (read-only, access denied, in use,
// gone meanwhile): its plain line is written now, and the run goes on; in a
// dry run the plan says that the deletion would fail. The error number to
// hand back.
platform::refused_deletion left_copy(uint16_t number, const std::string& name,
                                     const std::string& reason);

// The listing a host makes in memory, read through a handle that no file of
// the system can have.
class memory_listing {
 public:
  static constexpr platform::file_handle handle = 0xFFFF;
  // Holds bytes for reading from their start; the handle, and their size in *size.
  platform::file_handle open(std::string bytes, uint32_t* size);
  // Up to count bytes from where the last read ended; the count delivered.
  uint16_t read(char* buffer, uint16_t count);

 private:
  std::string bytes_;
  size_t start_ = 0;
};

}  // namespace host

// Supplied by each host's own part.
namespace host::system {

// Adds one character to the line the screen is drawing; flush_screen writes
// what it holds.
void draw(uint8_t byte);
void flush_screen();

// Writes text to standard output: 0, or the system's error code where it
// could not be written.
uint32_t write_output(const std::string& text);
// Writes text to standard error, ignoring a failure: nothing is left to tell it.
void write_error(const std::string& text);

// The error number, the words and whether the disk is full, for the
// system's error code e.
uint16_t error_number(uint32_t e);
std::string error_words(uint32_t e);
bool disk_full(uint32_t e);

// The files that are the copy of a day, by the names they have in the
// folder, the first the one shown for the day; none where the run found
// none.
std::vector<std::string> day_files(const std::string& dos_name);

// The name of the file the rule read last, as the folder gives it.
std::string name_read();

// Ends the process with the exit code, writing nothing more.
[[noreturn]] void end_process(uint8_t code);

}  // namespace host::system
