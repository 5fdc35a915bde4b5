// The Linux host. The screen is the controlling terminal, drawn in the PC's
// glyphs; where there is none (cron, systemd), its lines go to standard error
// as plain text. Files are the current directory seen as DOS sees it; the
// command interpreter is the program that COMSPEC names, started without a
// shell in between; where COMSPEC is unset, the program writes the listing
// itself, in its own process, as the dosshell installed with it would.
#include "platform/posix/posix.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "base/ascii.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/posix/cp437.h"
#include "platform/posix/dir_command.h"
#include "platform/posix/dos_view.h"
#include "platform/posix/host_io.h"
#include "platform/posix/run_mode.h"
#include "platform/shared/dos_names.h"
#include "run/failure.h"

extern char** environ;

namespace {

namespace machine = platform::machine;
using host_errors::dos_code_or_device_error;

// The host has no DOS of its own; it answers as DOS 3 with memory to spare.
constexpr uint8_t host_dos_major = 3;
constexpr uint16_t host_free_paragraphs = 0xA000;
constexpr uint16_t host_needed_paragraphs = 0x0400;

bool device_error_recorded = false;
uint8_t device_error_code = 0;

// The folders seen so far in this run, by DOS folder part (posix.h).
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

// The matches of the last find_first, handed out one by one by find_next,
// and where they stand: the removal that follows a find takes the entry found
// rather than parsing its path and looking it up again.
struct search {
  dos_view::folder* folder = nullptr;
  std::string folder_part;  // of the pattern, as DOS gave it
  std::vector<dos_view::entry*> matches;
  size_t index = 0;
  dos_view::entry* last = nullptr;  // the match handed out last
} current_search;

run_mode::options mode;

// What the raw call made last was doing, to which file (named as it stands
// in the folder where it is there), and, where it failed, why: the plain
// line that follows a failure report on standard error.
struct call_note {
  std::string action;  // "delete", "open", ...
  std::string name;
  std::string reason;  // "" while nothing has failed
} last_call;

void note_call(const char* action, std::string name) {
  last_call = call_note{action, std::move(name), ""};
}

// A failure by the program's own rule rather than a failed host call.
uint16_t refused(uint16_t dos_error, const std::string& reason) {
  last_call.reason = reason;
  return dos_error;
}

// The file the listing pass has open, by name, and the interpreter run last.
std::string open_name;
std::string last_program;
int own_dir_error = 0;  // why the program's own dir failed, where it did

// Writes every byte where it can; a screen or output that has gone away is
// no reason to stop the run.
using host_io::write_all;

struct screen {
  int fd;
  bool terminal;
  bool at_line_start = true;  // plain text only
};

screen& the_screen() {
  static screen s = [] {
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return tty >= 0 ? screen{tty, isatty(tty) != 0} : screen{STDERR_FILENO, false};
  }();
  return s;
}

// A line feed moves one row down without going to column 1, as the video
// BIOS does: on a terminal that is the index control (ESC D), since a bare
// LF there also returns the carriage.
std::string terminal_bytes(uint8_t byte) {
  switch (byte) {
    case ascii::bell:
      return "\a";
    case ascii::backspace:
      return "\b";
    case ascii::line_feed:
      return "\033D";
    case ascii::carriage_return:
      return "\r";
    default:
      return cp437_glyph(byte);
  }
}

// Plain text for a log: each line ended by one line feed, no carriage
// return and no other control.
std::string plain_bytes(uint8_t byte) {
  switch (byte) {
    case ascii::bell:
    case ascii::backspace:
    case ascii::carriage_return:
      return "";
    case ascii::line_feed:
      return "\n";
    default:
      return cp437_glyph(byte);
  }
}

// The name of the file as the host holds it, for what the run reports.
std::string real_name(const char* dos_name);

}  // namespace

uint16_t host_errors::dos_code_or_device_error(int e) {
  if (e != 0) last_call.reason = std::strerror(e);
  switch (e) {
    case 0:
      return machine::no_error;
    case ENOENT:
      return machine::file_not_found;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return machine::path_not_found;
    case EMFILE:
    case ENFILE:
      return machine::too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return machine::access_denied;
    case EBADF:
      return machine::handle_not_valid;
    case ENOMEM:
    case E2BIG:
      return machine::not_enough_memory;
    case ENOEXEC:
      return machine::format_not_valid;
    case EXDEV:
      return machine::not_same_device;
    case EROFS:
      device_error_recorded = true;
      device_error_code = machine::device_write_protected;
      return machine::no_error;
    case EIO:
      device_error_recorded = true;
      device_error_code = machine::device_general_failure;
      return machine::no_error;
    default:
      return machine::function_not_valid;
  }
}

namespace {

// Until the command interpreter has run, the one name the program looks for
// is a listing that an earlier run left behind. It is asked for by name, in
// the three case forms: reading a large folder for it in mixed case would
// cost as much as the whole listing. A listing in mixed case is never read
// either way: the listing is opened by name too, and dosshell replaces one
// in any case by its own.
bool interpreter_has_run = false;

dos_view::folder& folder_of(const std::string& dos_folder) {
  auto& slot = folders[dos_folder];
  if (!slot) {
    slot = std::make_unique<dos_view::folder>(dos_folder);
    if (!interpreter_has_run) slot->by_name_only();
  }
  return *slot;
}

// A program that exec cannot start: a missing folder on its path is "path not
// found", a missing program in an existing folder "file not found".
uint16_t exec_error(const char* program, int e) {
  last_call.reason = std::strerror(e);
  if (e != ENOENT) return dos_code_or_device_error(e);
  std::string dir(program);
  const size_t slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? "." : dir.substr(0, slash == 0 ? 1 : slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? machine::file_not_found
                                                            : machine::path_not_found;
}

// The folder part of a DOS path as the host's folder, where it can be read;
// else nullptr, with the DOS error in *error. A folder that does not exist
// is "path not found", as on DOS, not "file not found".
dos_view::folder* readable_folder(const std::string& path, uint16_t* error) {
  dos_view::folder& f = folder_of(std::string(dos_names::folder_part(path)));
  if (f.error() == 0) return &f;
  *error = dos_code_or_device_error(f.error() == ENOENT ? ENOTDIR : f.error());
  return nullptr;
}

// True where fd (a file or a folder) is immutable or append-only: nothing in
// such a folder, and no such file, can be removed. A filesystem without
// these flags has neither.
bool unremovable_flags(int fd) {
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return false;
  return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// What unlink would say of the file name in folder fd, short of removing
// it: the folder's write permission, the sticky folder's rule that only the
// file's or the folder's owner removes a file, and the immutable and
// append-only flags of the folder and of the file.
uint16_t would_remove(int folder, const std::string& name) {
  if (faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) return dos_code_or_device_error(errno);
  struct stat dir, file;
  if (fstat(folder, &dir) != 0 || fstatat(folder, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0) {
    return dos_code_or_device_error(errno);
  }
  const uid_t me = geteuid();
  // Root may remove anyone's file from a sticky folder.
  if ((dir.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me && dir.st_uid != me) {
    return dos_code_or_device_error(EPERM);
  }
  if (unremovable_flags(folder)) return dos_code_or_device_error(EPERM);
  const int fd = openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    const bool flagged = unremovable_flags(fd);
    close(fd);
    if (flagged) return dos_code_or_device_error(EPERM);
  }
  return machine::no_error;
}

// What INT 21h 41h would answer for a DOS path: a file its owner may not
// write is read-only to DOS, whoever runs the program. Where unlink, the
// file is removed; else it is checked as unlink would check it.
uint16_t removal_error(const std::string& path, bool unlink) {
  using namespace machine;
  note_call("delete", dos_names::lower(path));
  dos_view::folder* f = current_search.folder;
  dos_view::entry* e = current_search.last;
  if (e == nullptr || path != current_search.folder_part + e->dos_name) {
    uint16_t error = no_error;
    f = readable_folder(path, &error);
    if (f == nullptr) return error;
    e = f->find(dos_names::name_part(path));
    if (e == nullptr) return refused(file_not_found, "no such file");
  }
  note_call("delete", e->real_name);
  mode_t file_mode;
  if (!f->take_mode(e, &file_mode)) return dos_code_or_device_error(errno);
  if (!S_ISREG(file_mode)) return file_not_found;
  if ((file_mode & S_IWUSR) == 0) {
    return refused(access_denied, "read-only (its owner may not write it)");
  }
  if (!unlink) return would_remove(f->fd(), e->real_name);
  return dos_code_or_device_error(f->remove(*e));
}

}  // namespace

namespace platform {

void teletype_out(register_set& regs) {
  // The banner and "Done." are all that pass here.
  if (mode.quiet) return;
  screen& out = the_screen();
  const uint8_t byte = static_cast<uint8_t>(regs.ax & 0xFF);
  if (out.terminal) {
    write_all(out.fd, terminal_bytes(byte));
    return;
  }
  const std::string bytes = plain_bytes(byte);
  if (!bytes.empty()) out.at_line_start = bytes == "\n";
  write_all(out.fd, bytes);
}

void report_out(const char* text, uint16_t length) {
  const screen& out = the_screen();
  // On a terminal the report stands below the cursor as on the PC's screen,
  // and a line break follows it so that the shell's prompt starts on a line
  // of its own; in plain text it is a line of its own.
  if (out.terminal) {
    write_all(out.fd, "\033D\r" + std::string(text, length) + "\r\n");
  } else {
    write_all(out.fd, (out.at_line_start ? "" : "\n") + std::string(text, length) + "\n");
  }
}

void keep_copy(const char* name, uint16_t length) {
  if (length == 0 || !(mode.dry_run || mode.verbose)) return;
  const std::string kept = real_name(std::string(name, length).c_str());
  write_all(STDOUT_FILENO, (mode.dry_run ? "would keep " : "kept ") + kept + "\n");
}

void explain_failure(uint16_t error_number, location) {
  // Copies too far apart have been named already, in a line of their own.
  if (error_number == error_copies_too_far_apart) return;
  std::string line;
  if (!last_call.reason.empty()) {
    line = "cannot " + last_call.action + " " + last_call.name + ": " + last_call.reason;
  } else if (error_number == error_read_past_end) {
    line = "cannot read " + open_name + ": it is empty; the command interpreter wrote no line";
  } else {
    return;
  }
  write_all(STDERR_FILENO, "tarnsweep: " + line + "\n");
}

void copies_too_far_apart(const char* older, const char* newer, uint16_t distance) {
  write_all(STDERR_FILENO, "tarnsweep: " + real_name(older) + " and " + real_name(newer) + " lie " +
                               std::to_string(distance) + " days apart: nothing deleted\n");
}

uint8_t dos_major_version() {
  return host_dos_major;
}
const char* command_tail(uint16_t* length) {
  *length = 0;
  return "";
}
uint16_t largest_block_paragraphs() {
  return host_free_paragraphs;
}
uint16_t needed_paragraphs() {
  return host_needed_paragraphs;
}

void string_out(const char* dollar_ended) {
  const char* end = std::strchr(dollar_ended, '$');
  write_all(STDOUT_FILENO, dollar_ended,
            end ? static_cast<size_t>(end - dollar_ended) : std::strlen(dollar_ended));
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

// Where no COMSPEC is set, the program is its own interpreter: it writes
// the listing in its own process, as dosshell would.
constexpr char own_dir_command[] = "(the program's own dir)";

// A COMSPEC that is set but empty names no interpreter, as "set COMSPEC="
// leaves none on DOS.
const char* command_interpreter() {
  const char* v = std::getenv("COMSPEC");
  if (v == nullptr) return own_dir_command;
  if (*v != '\0') return v;
  note_call("run", "the command interpreter");
  refused(no_error, "COMSPEC is set but names no program");
  return nullptr;
}

uint16_t exec(const char* program, const uint8_t* tail) {
  // The tail is "/C ", the text and CR; the interpreter gets "/C" and the text
  // as two arguments.
  const std::string text(reinterpret_cast<const char*>(tail + 4), tail[0] - 3u);
  // The interpreter may change the folder; what was seen of it is forgotten.
  host_folders::forget_after_interpreter();
  note_call("run", program);
  last_program = program;
  if (program == own_dir_command) {
    // As dosshell does, a file size limit makes the write fail rather than
    // end the run with a partial listing in place.
    signal(SIGXFSZ, SIG_IGN);
    // The program's own view of the folder sees what the listing saw.
    own_dir_error = dir_command::run(text, &folder_of("")) == 0 ? 0 : errno;
    return no_error;
  }
  std::string c_switch = "/C";
  std::string name = program;
  char* argv[] = {name.data(), c_switch.data(), const_cast<char*>(text.c_str()), nullptr};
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
  open_name = dos_names::lower(path);
  note_call("open", open_name);
  uint16_t error = no_error;
  dos_view::folder* const f = readable_folder(path, &error);
  if (f == nullptr) return error;
  const dos_view::entry* e = f->find_by_name(dos_names::name_part(path));
  if (e == nullptr) {
    if (last_program.empty()) return refused(file_not_found, "no such file");
    if (last_program != own_dir_command) {
      return refused(file_not_found,
                     "no such file: the command interpreter " + last_program + " wrote none");
    }
    return refused(file_not_found, std::string("no such file: the listing could not be written: ") +
                                       std::strerror(own_dir_error));
  }
  open_name = e->real_name;
  last_call.name = open_name;
  const int fd = openat(f->fd(), e->real_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return dos_code_or_device_error(errno);
  *handle = static_cast<file_handle>(fd);
  return no_error;
}

uint16_t file_size(file_handle handle, uint32_t* size) {
  note_call("read", open_name);
  forget_buffer(handle);
  const off_t end = lseek(handle, 0, SEEK_END);
  if (end < 0 || lseek(handle, 0, SEEK_SET) < 0) return dos_code_or_device_error(errno);
  *size = static_cast<uint32_t>(end);
  return no_error;
}

uint16_t read(file_handle handle, char* buffer, uint16_t count, uint16_t* delivered) {
  if (input.fd != handle) {
    forget_buffer(input.fd);
    input.fd = handle;
  }
  // The reader's blocks, each whole in the buffer: one copy of a size known
  // here, which the compiler makes a few moves.
  constexpr uint16_t reader_block = 128;
  if (count == reader_block && input.end - input.start >= reader_block) {
    std::memcpy(buffer, input.bytes + input.start, reader_block);
    input.start += reader_block;
    *delivered = reader_block;
    return no_error;
  }
  // Noted only here, where a read can fail: a block served from the buffer
  // is most of a long listing, and cannot.
  note_call("read", open_name);
  uint16_t total = 0;
  while (total < count) {
    if (input.start == input.end) {
      const ssize_t n = ::read(handle, input.bytes, sizeof input.bytes);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return dos_code_or_device_error(errno);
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
  note_call("close", open_name);
  return ::close(handle) == 0 ? no_error : dos_code_or_device_error(errno);
}

namespace {

uint16_t next_match(char* found) {
  current_search.last = nullptr;
  while (current_search.index < current_search.matches.size()) {
    dos_view::entry* e = current_search.matches[current_search.index++];
    if (e->removed) continue;
    current_search.last = e;
    std::strcpy(found, e->dos_name.c_str());
    return no_error;
  }
  return no_more_files;
}

}  // namespace

uint16_t find_first(const char* pattern, char* found) {
  const std::string path = pattern;
  // Only a deletion searches.
  note_call("delete", dos_names::lower(path));
  uint16_t error = no_error;
  dos_view::folder* const f = readable_folder(path, &error);
  current_search = search{};
  if (f == nullptr) return error;
  current_search = search{f, std::string(dos_names::folder_part(path)),
                          f->matching(dos_names::name_part(path)), 0, nullptr};
  const uint16_t e = next_match(found);
  return e == no_more_files ? file_not_found : e;
}

uint16_t find_next(char* found) {
  return next_match(found);
}

uint16_t remove(const char* path_text) {
  return removal_error(path_text, true);
}

bool dry_run() {
  return mode.dry_run;
}

uint16_t check_removal(const char* path_text) {
  return removal_error(path_text, false);
}

void copy_deleted(const char*, uint16_t) {
  if (mode.dry_run || mode.verbose) {
    // The file the removal (or its check) just took, as it stands in the folder.
    write_all(STDOUT_FILENO, (mode.dry_run ? "would delete " : "deleted ") + last_call.name + "\n");
  }
}

uint16_t look_up(const char* name, uint8_t* attribute, uint32_t* size) {
  const std::string path = name;
  note_call("look at", dos_names::lower(path));
  uint16_t error = no_error;
  dos_view::folder* const f = readable_folder(path, &error);
  if (f == nullptr) return error;
  dos_view::entry* e = f->find(dos_names::name_part(path));
  if (e == nullptr) return file_not_found;
  last_call.name = e->real_name;
  // A name just asked for needs no second status call.
  struct stat st;
  if (e->mode_kept) {
    st.st_mode = e->mode;
    st.st_size = e->size;
  } else if (!f->status(*e, &st)) {
    return dos_code_or_device_error(errno);
  }
  // Only regular files are files to DOS; a folder is one, as DOS marks it.
  if (S_ISDIR(st.st_mode)) {
    *attribute = attribute_directory;
  } else if (!S_ISREG(st.st_mode)) {
    return file_not_found;
  } else {
    *attribute = 0;
  }
  *size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(st.st_size);
  return no_error;
}

}  // namespace platform::machine

void run_mode::set(const options& o) {
  mode = o;
}

namespace {

std::string real_name(const char* dos_name) {
  const std::string path = dos_name;
  dos_view::folder& f = folder_of(std::string(dos_names::folder_part(path)));
  const dos_view::entry* e = f.error() == 0 ? f.find(dos_names::name_part(path)) : nullptr;
  return e != nullptr ? e->real_name : path;
}

}  // namespace

void host_folders::forget_after_interpreter() {
  current_search = search{};
  folders.clear();
  interpreter_has_run = true;
}
