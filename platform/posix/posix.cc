// The Linux host. The screen is the controlling terminal (standard error
// where there is none), drawn in the PC's glyphs; files are the current
// directory seen as DOS sees it; the command interpreter is the program that
// COMSPEC names, started without a shell in between.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/dos_names.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/posix/cp437.h"
#include "platform/posix/dos_view.h"

extern char** environ;

namespace {

constexpr uint8_t bell = 0x07;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t carriage_return = 0x0D;
// The host has no DOS of its own; it answers as DOS 3 with memory to spare.
constexpr uint8_t host_dos_major = 3;
constexpr uint16_t host_free_paragraphs = 0xA000;
constexpr uint16_t host_needed_paragraphs = 0x0400;

// DOS error codes and device-error codes that host errors stand for.
constexpr uint16_t dos_function_not_valid = 1;
constexpr uint16_t dos_file_not_found = 2;
constexpr uint16_t dos_path_not_found = 3;
constexpr uint16_t dos_too_many_open_files = 4;
constexpr uint16_t dos_access_denied = 5;
constexpr uint16_t dos_handle_not_valid = 6;
constexpr uint16_t dos_not_enough_memory = 8;
constexpr uint16_t dos_format_not_valid = 11;
constexpr uint16_t dos_not_same_device = 17;
constexpr uint8_t device_write_protected = 0;
constexpr uint8_t device_general_failure = 12;

bool device_error_recorded = false;
uint8_t device_error_code = 0;

// The folders seen so far in this run, by current directory and DOS folder part.
// Each is read once, so that deleting many copies costs one look at the
// folder however many other files it holds; the command interpreter may
// change them, so exec forgets them all.
std::map<std::string, std::unique_ptr<dos_view::folder>> folders;

// Reads come in blocks of 128 bytes; the host serves them from a larger
// buffer, so that a long listing costs one system call per 64 KiB.
struct read_buffer {
  int fd = -1;
  size_t start = 0, end = 0;
  char bytes[64 * 1024];
} input;

void forget_buffer(int fd) {
  if (input.fd == fd) input = read_buffer{};
}

// The matches of the last find_first, handed out one by one by find_next.
struct search {
  std::vector<dos_view::entry*> matches;
  size_t index = 0;
} current_search;

int screen_fd() {
  static const int fd = [] {
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return tty >= 0 ? tty : STDERR_FILENO;
  }();
  return fd;
}

void screen_write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(screen_fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// A line feed moves one row down without going to column 1, as the video
// BIOS does: on a terminal that is the index control (ESC D), since a bare
// LF there also returns the carriage.
const std::string& line_feed_bytes() {
  static const std::string bytes = isatty(screen_fd()) ? "\033D" : "\n";
  return bytes;
}

std::string screen_bytes(uint8_t byte) {
  switch (byte) {
    case bell:
      return "\a";
    case backspace:
      return "\b";
    case line_feed:
      return line_feed_bytes();
    case carriage_return:
      return "\r";
    default:
      return cp437_glyph(byte);
  }
}

// Turns a host error into the DOS error code that stands for it, recording
// the device errors (a read-only file system, an I/O error) as the
// critical-error handler would.
uint16_t dos_error(int e) {
  switch (e) {
    case 0:
      return platform::machine::no_error;
    case ENOENT:
      return dos_file_not_found;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return dos_path_not_found;
    case EMFILE:
    case ENFILE:
      return dos_too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return dos_access_denied;
    case EBADF:
      return dos_handle_not_valid;
    case ENOMEM:
    case E2BIG:
      return dos_not_enough_memory;
    case ENOEXEC:
      return dos_format_not_valid;
    case EXDEV:
      return dos_not_same_device;
    case EROFS:
      device_error_recorded = true;
      device_error_code = device_write_protected;
      return platform::machine::no_error;
    case EIO:
      device_error_recorded = true;
      device_error_code = device_general_failure;
      return platform::machine::no_error;
    default:
      return dos_function_not_valid;
  }
}

dos_view::folder& folder_of(const std::string& dos_folder) {
  char here[PATH_MAX];
  const char* cwd = getcwd(here, sizeof here);
  auto& slot = folders[std::string(cwd != nullptr ? cwd : "") + '\0' + dos_folder];
  if (!slot) slot = std::make_unique<dos_view::folder>(dos_folder);
  return *slot;
}

// A program that exec cannot start: a missing folder on its path is "path not
// found", a missing program in an existing folder "file not found".
uint16_t exec_error(const char* program, int e) {
  if (e != ENOENT) return dos_error(e);
  std::string dir(program);
  const size_t slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? "." : dir.substr(0, slash == 0 ? 1 : slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dos_file_not_found
                                                            : dos_path_not_found;
}

}  // namespace

namespace platform {

void teletype_out(register_set& regs) {
  screen_write(screen_bytes(static_cast<uint8_t>(regs.ax & 0xFF)));
}

void report_out(const char* text, uint16_t length) {
  screen_write(line_feed_bytes() + "\r" + std::string(text, length));
}

uint8_t dos_major_version() {
  return host_dos_major;
}
uint16_t largest_block_paragraphs() {
  return host_free_paragraphs;
}
uint16_t needed_paragraphs() {
  return host_needed_paragraphs;
}

void string_out(const char* dollar_ended) {
  const char* end = std::strchr(dollar_ended, '$');
  const size_t n = end ? static_cast<size_t>(end - dollar_ended) : std::strlen(dollar_ended);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = write(STDOUT_FILENO, dollar_ended + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
}

void terminate_program() {
  _exit(0);
}
void exit_program(uint8_t code) {
  _exit(code);
}

}  // namespace platform

namespace platform::machine {

void clear_device_error() {
  device_error_recorded = false;
}

bool device_error(uint8_t* code) {
  *code = device_error_code;
  return device_error_recorded;
}

const char* command_interpreter() {
  return std::getenv("COMSPEC");
}

uint16_t exec(const char* program, const uint8_t* tail) {
  // The tail is "/C ", the text and CR; the interpreter gets "/C" and the text
  // as two arguments.
  const std::string text(reinterpret_cast<const char*>(tail + 4), tail[0] - 3u);
  std::string c_switch = "/C";
  std::string name = program;
  char* argv[] = {name.data(), c_switch.data(), const_cast<char*>(text.c_str()), nullptr};
  folders.clear();
  pid_t pid;
  const int e = posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
  if (e != 0) return exec_error(program, e);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return no_error;
}

uint16_t open_read(const char* name, file_handle* handle) {
  const std::string path = name;
  dos_view::folder& f = folder_of(std::string(dos_names::folder_part(path)));
  if (f.error() != 0) return dos_error(f.error() == ENOENT ? ENOTDIR : f.error());
  const dos_view::entry* e = f.find(dos_names::name_part(path));
  if (e == nullptr) return dos_file_not_found;
  const int fd = openat(f.fd(), e->real_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return dos_error(errno);
  *handle = static_cast<file_handle>(fd);
  return no_error;
}

uint16_t file_size(file_handle handle, uint32_t* size) {
  forget_buffer(handle);
  const off_t end = lseek(handle, 0, SEEK_END);
  if (end < 0 || lseek(handle, 0, SEEK_SET) < 0) return dos_error(errno);
  *size = static_cast<uint32_t>(end);
  return no_error;
}

uint16_t read(file_handle handle, char* buffer, uint16_t count, uint16_t* delivered) {
  if (input.fd != handle) {
    forget_buffer(input.fd);
    input.fd = handle;
  }
  uint16_t total = 0;
  while (total < count) {
    if (input.start == input.end) {
      const ssize_t n = ::read(handle, input.bytes, sizeof input.bytes);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return dos_error(errno);
      if (n == 0) break;
      input.start = 0;
      input.end = static_cast<size_t>(n);
    }
    const size_t n = std::min<size_t>(count - total, input.end - input.start);
    std::memcpy(buffer + total, input.bytes + input.start, n);
    input.start += n;
    total = static_cast<uint16_t>(total + n);
  }
  *delivered = total;
  return no_error;
}

uint16_t close(file_handle handle) {
  return ::close(handle) == 0 ? no_error : dos_error(errno);
}

namespace {

uint16_t next_match(char* found) {
  while (current_search.index < current_search.matches.size()) {
    const dos_view::entry* e = current_search.matches[current_search.index++];
    if (e->removed) continue;
    std::strcpy(found, e->dos_name.c_str());
    return no_error;
  }
  return no_more_files;
}

}  // namespace

uint16_t find_first(const char* pattern, char* found) {
  const std::string path = pattern;
  dos_view::folder& f = folder_of(std::string(dos_names::folder_part(path)));
  if (f.error() != 0) return dos_error(f.error() == ENOENT ? ENOTDIR : f.error());
  current_search = search{f.matching(dos_names::name_part(path)), 0};
  const uint16_t e = next_match(found);
  return e == no_more_files ? dos_file_not_found : e;
}

uint16_t find_next(char* found) {
  return next_match(found);
}

uint16_t remove(const char* path_text) {
  const std::string path = path_text;
  dos_view::folder& f = folder_of(std::string(dos_names::folder_part(path)));
  if (f.error() != 0) return dos_error(f.error() == ENOENT ? ENOTDIR : f.error());
  dos_view::entry* e = f.find(dos_names::name_part(path));
  if (e == nullptr) return dos_file_not_found;
  struct stat st;
  if (!f.status(*e, &st)) return dos_error(errno);
  if (!S_ISREG(st.st_mode)) return dos_file_not_found;
  // A file its owner may not write is read-only to DOS, whoever runs the program.
  if ((st.st_mode & S_IWUSR) == 0) return dos_access_denied;
  if (unlinkat(f.fd(), e->real_name.c_str(), 0) != 0) return dos_error(errno);
  e->removed = true;
  f.forget(*e);
  return no_error;
}

}  // namespace platform::machine
