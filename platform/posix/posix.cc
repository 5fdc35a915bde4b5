// The Linux host: the program's services over POSIX. The screen is the
// controlling terminal, drawn in the PC's glyphs; where there is none (cron,
// systemd), its lines go to standard error as plain text. Files are the
// current directory seen as DOS sees it (folder.h). The listing is made in
// memory by the program's own dir; only where COMSPEC names an interpreter
// is that program started, without a shell in between, to write the listing
// file. What every host does alike stands in platform/host/host_services.cc;
// this file supplies what Linux does its own way.
#include "platform/posix/posix.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ascii.h"
#include "base/error_numbers.h"
#include "platform/host/host_services.h"
#include "platform/host/run_lines.h"
#include "platform/host/terminal.h"
#include "platform/host/wait.h"
#include "platform/platform.h"
#include "platform/posix/dir_command.h"
#include "platform/posix/folder.h"
#include "platform/posix/host_io.h"
#include "platform/shared/cp437.h"
#include "platform/shared/dos_names.h"
#include "prune/copy_check.h"
#include "run/failure.h"

extern char** environ;

namespace {

using host_io::write_all;
using platform::failure_words;
using platform::file_handle;
using platform::location;

using host::fail;
using host::fail_running;
using host::mode;
using host::passed;
using host::refuse;
using host::refuse_running;
using host::write_out;

host_folder::view& here() {
  static host_folder::view folder;
  return folder;
}

// --- The screen ------------------------------------------------------------------

struct screen {
  int fd;
  bool terminal;
  bool at_line_start = true;  // plain text only
  std::string pending;        // the line drawn so far, not yet written
};

screen& the_screen() {
  static screen s = [] {
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return tty >= 0 ? screen{tty, isatty(tty) != 0, true, {}}
                    : screen{STDERR_FILENO, false, true, {}};
  }();
  return s;
}

// Writes what the screen holds back: before the first list is listed, before
// the report, before an interpreter runs and at the end.
void flush_screen() {
  screen& out = the_screen();
  if (out.pending.empty()) return;
  write_all(out.fd, out.pending);
  out.pending.clear();
}

// A line feed moves one row down without going to column 1, as the video
// BIOS does: on a terminal known to have it that is the index control
// (ESC D), since a bare LF there also returns the carriage; any other
// terminal gets the LF (host::row_down). Plain text for a log ends each line
// with one line feed, with no carriage return or other control.
void draw(screen& out, uint8_t byte) {
  switch (byte) {
    case ascii::bell:
    case ascii::backspace:
    case ascii::carriage_return:
      if (out.terminal) out.pending += static_cast<char>(byte);
      return;
    case ascii::line_feed:
      out.pending += out.terminal ? host::row_down(std::getenv("TERM")) : "\n";
      out.at_line_start = true;
      return;
    default:
      out.pending += cp437_glyph(byte);
      out.at_line_start = false;
  }
}

// --- Reading -----------------------------------------------------------------------

// The one file open for reading: a file of the folder, or the listing made
// in memory, which has a handle no descriptor can have. Reads come in small
// blocks; a file's are served from a larger buffer, so that a long file
// costs one system call per 64 KiB.
constexpr file_handle memory_handle = host::memory_listing::handle;

struct input_file {
  bool open = false;
  file_handle handle = 0;
  std::string name;  // as the failure words name it
  host::memory_listing listing;
  size_t start = 0, end = 0;
  // What is left of the file as it was opened: a read that would start at
  // its end is not made, which saves a call for every small copy.
  off_t unread = 0;
  char buffer[64 * 1024];
} input;

// Opens the file DOS sees under name, looked for among every file of the
// folder where every_file, else by name alone; missing is the reason given
// where there is none.
file_handle open_named(const std::string& name, bool every_file, uint32_t* size, location where,
                       const std::string& missing, const std::string& preferred = "") {
  host_folder::dos_file* d = here().named(name, every_file);
  if (d == nullptr) {
    refuse(error_numbers::file_not_found, where, "open", dos_names::lower(name), missing);
  }
  const std::string real = preferred.empty() ? d->seen()->name : preferred;
  // Not blocking, and a file once open: what stands at the name may have
  // been changed into a FIFO since it was looked at.
  const int fd = openat(here().fd(), real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) fail(errno, where, "open", real);
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    refuse(error_numbers::file_not_found, where, "open", real, "not a file");
  }
  input.open = true;
  input.handle = static_cast<file_handle>(fd);
  input.name = real;
  input.start = input.end = 0;
  input.unread = st.st_size;
  *size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(st.st_size);
  return input.handle;
}

// --- The command interpreter ---------------------------------------------------------

// True where another user may write the folder: its owner, or anyone of its
// group or of the world where those may write it.
bool shared_folder() {
  struct stat st;
  if (fstat(here().fd(), &st) != 0) return false;
  return st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Waits for the interpreter to end, at most the wait the run allows; false
// where it has not ended by then. Short sleeps at first, since most
// interpreters end within a few milliseconds.
bool waited_for(pid_t pid) {
  const long wait_ms = posix_host::wait_seconds() * 1000L;
  long slept_ms = 0;
  for (long step_ms = 1;; step_ms = std::min(step_ms * 2, 50L)) {
    int status;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (slept_ms >= wait_ms) return false;
    const timespec pause = {0, step_ms * 1000000L};
    nanosleep(&pause, nullptr);
    slept_ms += step_ms;
  }
}

// Starts program with "/C" and text as its two arguments, in a process
// group of its own, so that an interpreter that hangs is ended with
// whatever it started; it is ended too where the run is (Ctrl-C, a kill).
// The pid, or 0 with the errno of the start in *error.
pid_t start_interpreter(const std::string& program, const char* text, int* error) {
  // The child tells why it could not start through a pipe that its exec closes.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    *error = errno;
    return 0;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    std::string name = program, c_switch = "/C", command = text;
    char* argv[] = {name.data(), c_switch.data(), command.data(), nullptr};
    execve(program.c_str(), argv, environ);
    const int e = errno;
    write_all(report[1], reinterpret_cast<const char*>(&e), sizeof e);
    _exit(127);
  }
  close(report[1]);
  *error = pid < 0 ? errno : 0;
  int e = 0;
  if (pid > 0 && read(report[0], &e, sizeof e) == static_cast<ssize_t>(sizeof e)) {
    waitpid(pid, nullptr, 0);
    *error = e;
  }
  close(report[0]);
  return *error == 0 ? pid : 0;
}

// Runs program with "/C" and text and waits for it. A program that cannot
// start: a missing folder on its path is "path not found", a missing
// program in an existing folder "file not found".
void run_interpreter(const std::string& program, const char* text, location where) {
  flush_screen();
  // The interpreter may change the folder; what was seen of it is forgotten.
  here().forget();
  int e = 0;
  const pid_t pid = start_interpreter(program, text, &e);
  if (e == ENOENT) {
    const size_t slash = program.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : program.substr(0, slash + 1);
    struct stat st;
    const bool folder_there = stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    refuse_running(folder_there ? error_numbers::file_not_found : error_numbers::path_not_found,
                   where, program, std::strerror(e));
  }
  if (e != 0) fail_running(e, where, program);
  if (!waited_for(pid)) {
    kill(-pid, SIGKILL);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    refuse_running(error_numbers::timed_out, where, program,
                   "it had not ended after " + host::seconds_words(posix_host::wait_seconds()) +
                       ", and was ended");
  }
}

// --- Deleting ------------------------------------------------------------------------

// True where fd (a file or a folder) is immutable or append-only: nothing in
// such a folder, and no such file, can be removed. A filesystem without
// these flags has neither.
bool unremovable_flags(int fd) {
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return false;
  return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// What unlink would say of f, short of removing it: 0 or its errno. The
// folder's write permission, the sticky folder's rule that only the file's
// or the folder's owner removes a file, and the immutable and append-only
// flags of the folder and of the file.
int would_remove(const host_folder::file& f) {
  const int folder = here().fd();
  if (faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) return errno;
  struct stat dir;
  if (fstat(folder, &dir) != 0) return errno;
  const uid_t me = geteuid();
  // Root may remove anyone's file from a sticky folder.
  if ((dir.st_mode & S_ISVTX) != 0 && me != 0 && f.status.st_uid != me && dir.st_uid != me) {
    return EPERM;
  }
  if (unremovable_flags(folder)) return EPERM;
  const int fd = openat(folder, f.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    const bool flagged = unremovable_flags(fd);
    close(fd);
    if (flagged) return EPERM;
  }
  return 0;
}

// A file its owner may not write is read-only to DOS, whoever runs the program.
bool read_only(const host_folder::file& f) {
  return (f.status.st_mode & S_IWUSR) == 0;
}
constexpr char read_only_words[] = "read-only (its owner may not write it)";

// Removes f, or in a dry run checks that it could be removed, ending the
// run where it cannot be.
void remove_file(host_folder::file& f, bool check_only, location where) {
  if (read_only(f)) refuse(error_numbers::access_denied, where, "delete", f.name, read_only_words);
  const int e = check_only ? would_remove(f) : here().remove(f);
  if (e != 0) fail(e, where, "delete", f.name);
}

// An error of unlink that refuses the one file: the run goes on without it.
bool refuses_one_file(int e) {
  return e == EACCES || e == EPERM || e == EBUSY || e == ETXTBSY || e == ENOENT;
}

// The files that are the copy of a day: every regular file of at least one
// byte that bears its name, in any case. Two files whose names differ only
// in case are one DOS name; the run treats them alike, so that no second
// run finds one of them left.
// Empty files count only where asked: an older one goes with its day.
std::vector<host_folder::file*> copy_files(const std::string& name, bool with_empty = false) {
  std::vector<host_folder::file*> found;
  host_folder::dos_file* d = here().named(name, true);
  if (d == nullptr) return found;
  for (host_folder::file& f : d->files) {
    if (!f.gone && (with_empty || f.status.st_size > 0)) found.push_back(&f);
  }
  return found;
}

}  // namespace

uint16_t posix_host::error_number(int e) {
  switch (e) {
    case ENOENT:
      return error_numbers::file_not_found;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return error_numbers::path_not_found;
    case EMFILE:
    case ENFILE:
      return error_numbers::too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return error_numbers::access_denied;
    case ENOMEM:
    case E2BIG:
      return error_numbers::not_enough_memory;
    case EXDEV:
      return error_numbers::not_same_device;
    case EROFS:
      return error_numbers::write_protected;
    case EIO:
      return error_numbers::device_general_failure;
    default:
      return error_numbers::another_dos_error;
  }
}

int posix_host::wait_seconds() {
  return host::wait_seconds();
}

namespace platform {

void report_out(const char* text, uint16_t length) {
  flush_screen();
  host::report_drawn(text, length);
  const screen& out = the_screen();
  // On a terminal the report stands below the cursor as on the PC's screen,
  // and a line break follows it so that the shell's prompt starts on a line
  // of its own; in plain text it is a line of its own.
  if (out.terminal) {
    write_all(out.fd,
              host::row_down(std::getenv("TERM")) + ("\r" + std::string(text, length)) + "\r\n");
  } else {
    write_all(out.fd, (out.at_line_start ? "" : "\n") + std::string(text, length) + "\n");
  }
}

// Where no COMSPEC is set, the program is its own interpreter: it makes the
// listing in memory, as dosshell would write it, and nothing is written into
// the folder. A COMSPEC that is set but empty names no interpreter, as "set
// COMSPEC=" leaves none on DOS.
file_handle capture_listing(const char* command, const char* file, uint32_t* size,
                            location run_where, location open_where) {
  // The banner is drawn by now: written in one piece before the first list
  // is listed.
  flush_screen();
  const char* comspec = std::getenv("COMSPEC");
  if (comspec == nullptr) {
    here().forget();
    if (here().error() != 0) host::fail_folder(here().error(), run_where, "list");
    std::string listing;
    if (!dir_command::listing_of(here(), command, &listing)) {
      refuse_running(error_numbers::another_dos_error, run_where, command, "no dir command");
    }
    input.open = true;
    input.handle = memory_handle;
    input.name = file;
    return input.listing.open(std::move(listing), size);
  }
  if (*comspec == '\0') {
    refuse_running(error_numbers::no_comspec, run_where, "the command interpreter",
                   "COMSPEC is set but names no program");
  }
  // Another user could put a link or a FIFO at the listing's name between
  // its deletion and the interpreter's redirection: only the program's own
  // listing, in memory, is safe there.
  if (shared_folder()) {
    refuse_running(error_numbers::shared_folder, run_where, comspec,
                   "the folder is shared: an interpreter would write the listing where another "
                   "user can redirect it; unset COMSPEC");
  }
  run_interpreter(comspec, command, run_where);
  // The listing is asked for by name alone; dosshell writes it under the
  // name given and removes one in another case.
  return open_named(
      file, false, size, open_where,
      std::string("no such file: the command interpreter ") + comspec + " wrote none");
}

void discard_listing(file_handle handle, const char* file, location close_where,
                     location delete_where) {
  close_file(handle, close_where);
  if (handle == memory_handle) return;
  host_folder::dos_file* d = here().named(file, false);
  if (d == nullptr || d->seen() == nullptr) {
    refuse(error_numbers::file_not_found, delete_where, "delete", file, "no such file");
  }
  remove_file(*d->seen(), false, delete_where);
}

namespace {

// Of a day's case twins, the one to read first: the first that begins as a
// nodelist's header does, so that a web page saved under one of the names
// never hides a list under the other; "" where the day has one file.
std::string first_twin(const std::string& name) {
  const std::vector<host_folder::file*> files = copy_files(name);
  if (files.size() < 2) return "";
  for (const host_folder::file* f : files) {
    const int fd =
        openat(here().fd(), f->name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    char start[2] = {};
    const bool header = ::read(fd, start, sizeof start) == 2 && start[0] == ';' && start[1] == 'A';
    close(fd);
    if (header) return f->name;
  }
  return "";
}

}  // namespace

file_handle open_input(const char* name, uint32_t* size, location where) {
  return open_named(name, true, size, where, "no such file", first_twin(name));
}

uint16_t read_bytes(file_handle handle, char* buffer, uint16_t count, location where) {
  if (!input.open || input.handle != handle) fail(EBADF, where, "read", input.name);
  if (handle == memory_handle) return input.listing.read(buffer, count);
  uint16_t total = 0;
  while (total < count) {
    if (input.start == input.end) {
      if (input.unread <= 0) break;
      const ssize_t n = ::read(handle, input.buffer, sizeof input.buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(errno, where, "read", input.name);
      if (n == 0) break;
      input.unread -= n;
      input.start = 0;
      input.end = static_cast<size_t>(n);
    }
    const size_t n = std::min<size_t>(count - total, input.end - input.start);
    std::memcpy(buffer + total, input.buffer + input.start, n);
    input.start += n;
    total = static_cast<uint16_t>(total + n);
  }
  return total;
}

void close_file(file_handle handle, location where) {
  // Forgotten before the call, so that a failed close is not tried again by
  // the failure report's closing.
  const bool was_open = input.open && input.handle == handle;
  input.open = false;
  if (handle == memory_handle) return;
  if (!was_open || ::close(handle) != 0) fail(was_open ? errno : EBADF, where, "close", input.name);
}

void close_open_files() {
  if (!input.open) return;
  input.open = false;
  if (input.handle != memory_handle) ::close(input.handle);
}

// The listing an earlier run left is asked for by name alone: reading a
// large folder for it in mixed case would cost as much as the whole listing.
// Whatever else stands at the name, a symbolic link or a FIFO, goes first
// and is never opened: an interpreter would write through the link, or wait
// on the FIFO for ever. The one look at each of the name's forms tells
// whether a file stands there too; only then is it asked for, and removed as
// a copy would be.
void delete_if_present(const char* name, uint16_t length, location where) {
  const std::string dos_name(name, length);
  bool file_there = false;
  if (const int e = here().remove_other_kinds(dos_name, &file_there)) {
    fail(e, where, "delete", dos_name);
  }
  if (!file_there) return;
  host_folder::dos_file* d = here().named(dos_name, false);
  if (d != nullptr && d->seen() != nullptr) remove_file(*d->seen(), false, where);
}

found_copy look_up_copy(const char* name, location) {
  if (!copy_files(name).empty()) return found_copy::file;
  return copy_files(name, true).empty() ? found_copy::none : found_copy::empty;
}

// Every file of the day goes, each named as it goes; in a dry run each is
// checked and named.
refused_deletion delete_copy(const char* name, uint16_t length, copy_note why, location where) {
  const std::string dos_name(name, length);
  const std::vector<host_folder::file*> files = copy_files(dos_name, true);
  if (files.empty()) {
    return host::left_copy(error_numbers::file_not_found, where, dos_names::lower(dos_name),
                           "no such file");
  }
  refused_deletion first{};
  for (host_folder::file* f : files) {
    refused_deletion left{};
    if (read_only(*f)) {
      left = host::left_copy(error_numbers::access_denied, where, f->name, read_only_words);
    } else if (const int e = mode().dry_run ? would_remove(*f) : here().remove(*f)) {
      if (!refuses_one_file(e)) fail(e, where, "delete", f->name);
      left = host::left_copy(posix_host::error_number(e), where, f->name, std::strerror(e));
    } else {
      write_out(host::deletion_line(mode(), f->name, why));
    }
    if (first.error_number == 0) first = left;
  }
  return first;
}

}  // namespace platform

// --- Looking inside the copies -------------------------------------------------------

namespace {

// Reads a case twin of a damaged copy whole, as the rule reads a copy, and
// checks it with the rule's own check: true where it is whole. One that is
// not is noted as passed over too. A twin that cannot be read is not whole.
bool twin_is_whole(const host_folder::file& f) {
  const int fd =
      openat(here().fd(), f.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  copy_check check;
  static char block[64 * 1024];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR);) {
    if (n > 0) check.feed(block, static_cast<uint16_t>(n));
  }
  close(fd);
  if (check.whole()) return true;
  passed().add(
      mode(), f.name,
      platform::passed_copy{
          f.name.c_str(),
          check.header().found ? platform::copy_note::damaged : platform::copy_note::no_list,
          check.header().checked, check.header().crc, check.body().as_stored()},
      write_out);
  return false;
}

}  // namespace

namespace platform {

// Every other file of the day, besides the one the rule read, is read and
// checked the same way.
twin_check check_twins(const char* name, bool read_whole) {
  twin_check check{read_whole, false};
  for (const host_folder::file* f : copy_files(name)) {
    if (f->name == input.name) continue;
    if (twin_is_whole(*f)) {
      check.day_whole = true;
    } else {
      check.twin_damaged = true;
    }
  }
  return check;
}

}  // namespace platform

// --- What the shared services ask of the system -----------------------------

namespace host::system {

void draw(uint8_t byte) {
  ::draw(the_screen(), byte);
}

void flush_screen() {
  ::flush_screen();
}

uint32_t write_output(const std::string& text) {
  if (write_all(STDOUT_FILENO, text)) return 0;
  return errno != 0 ? static_cast<uint32_t>(errno) : EIO;
}

void write_error(const std::string& text) {
  write_all(STDERR_FILENO, text);
}

uint16_t error_number(uint32_t e) {
  return posix_host::error_number(static_cast<int>(e));
}

std::string error_words(uint32_t e) {
  return std::strerror(static_cast<int>(e));
}

bool disk_full(uint32_t e) {
  return e == ENOSPC;
}

std::vector<std::string> day_files(const std::string& dos_name) {
  std::vector<std::string> names;
  for (const host_folder::file* f : copy_files(dos_name)) names.push_back(f->name);
  return names;
}

std::string name_read() {
  return input.name;
}

std::string current_folder() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) != nullptr ? path : "";
}

char path_separator() {
  return '/';
}

// The screen is standard error where there is no terminal; where there is
// one, standard error may be that terminal too (its controlling terminal).
bool report_on_standard_error() {
  return the_screen().fd == STDERR_FILENO || tcgetsid(STDERR_FILENO) >= 0;
}

void end_process(uint8_t code) {
  _exit(code);
}

}  // namespace host::system
