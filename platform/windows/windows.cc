// The Windows host: the program's services over Win32, every call in wide
// characters. The listing is always made in memory by the program's own dir:
// COMSPEC names cmd.exe on every Windows, and cmd's dir puts the name last,
// where the listing's day numbers should stand. Files are the current
// folder seen as DOS sees it: names of 8.3 in any case; folders, symbolic
// links and junctions are no files. The screen is standard output: the
// console through WriteConsoleW, or, redirected, lines in UTF-8 ended by
// CR LF, the report also on standard error. What every host does alike
// stands in platform/host/host_services.cc; this file supplies what Windows
// does its own way.
#include "platform/windows/windows.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/error_numbers.h"
#include "platform/dos_errors.h"
#include "platform/host/host_services.h"
#include "platform/host/run_lines.h"
#include "platform/platform.h"
#include "platform/shared/cp437.h"
#include "platform/shared/dir_listing.h"
#include "platform/shared/dos_names.h"
#include "run/failure.h"

namespace {

using platform::failure_words;
using platform::file_handle;
using platform::location;
using windows_host::narrow;
using windows_host::seen_by_dos;
using windows_host::wide;

using host::fail;
using host::mode;
using host::passed;
using host::refuse;
using host::write_out;

// --- Output ------------------------------------------------------------------------

// A standard handle: the console, written in UTF-16, or a file or pipe,
// written in UTF-8 with CR LF line ends.
struct output {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool console = false;
};

output standard(DWORD which) {
  output o;
  o.handle = GetStdHandle(which);
  DWORD console_mode;
  o.console = o.handle != nullptr && o.handle != INVALID_HANDLE_VALUE &&
              GetConsoleMode(o.handle, &console_mode) != 0;
  return o;
}

output& out() {
  static output o = standard(STD_OUTPUT_HANDLE);
  return o;
}

output& err() {
  static output o = standard(STD_ERROR_HANDLE);
  return o;
}

// Writes text (UTF-8, lines ended by LF) to o; false with the error in
// *error where it could not be written.
bool write_text(const output& o, const std::string& text, DWORD* error) {
  if (text.empty()) return true;
  if (o.handle == nullptr || o.handle == INVALID_HANDLE_VALUE) {
    *error = ERROR_INVALID_HANDLE;
    return false;
  }
  if (o.console) {
    const std::wstring w = wide(text);
    size_t done = 0;
    while (done < w.size()) {
      DWORD n = 0;
      if (!WriteConsoleW(o.handle, w.data() + done, static_cast<DWORD>(w.size() - done), &n,
                         nullptr)) {
        *error = GetLastError();
        return false;
      }
      done += n;
    }
    return true;
  }
  std::string bytes;
  for (const char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(o.handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n,
                   nullptr) ||
        n == 0) {
      *error = GetLastError();
      return false;
    }
    done += n;
  }
  return true;
}

void write_err(const std::string& text) {
  DWORD ignored;
  write_text(err(), text, &ignored);
}

// --- The screen ----------------------------------------------------------------------

// What the banner and "Done." have drawn of the line they are on, not yet
// written: a line is written whole.
struct screen_line {
  std::string pending;
  bool at_line_start = true;
} screen;

void flush_screen() {
  if (screen.pending.empty()) return;
  DWORD ignored;
  write_text(out(), screen.pending, &ignored);
  screen.pending.clear();
}

// The video BIOS's line feed moves down a row and its carriage return goes
// back to column 1: the console's own line end does both, and redirected a
// line ends with CR LF. A bell and a backspace mean something only on the
// console.
void draw(uint8_t byte) {
  switch (byte) {
    case ascii::carriage_return:
      return;
    case ascii::bell:
    case ascii::backspace:
      if (out().console) screen.pending += static_cast<char>(byte);
      return;
    case ascii::line_feed:
      screen.pending += '\n';
      screen.at_line_start = true;
      return;
    default:
      screen.pending += cp437_glyph(byte);
      screen.at_line_start = false;
  }
}

// --- Names -----------------------------------------------------------------------------

// A file of the folder as Windows gives it.
struct found_file {
  std::wstring name;  // as it stands in the folder
  DWORD attributes = 0;
  DWORD reparse_tag = 0;
  uint64_t size = 0;
  FILETIME written{};
};

uint64_t size_of(const WIN32_FIND_DATAW& d) {
  return (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

// The name in UTF-8 where it is a valid 8.3 name of ASCII, else "".
std::string dos_name_of(const std::wstring& name) {
  std::string ascii;
  for (const wchar_t c : name) {
    if (c <= 0x20 || c >= 0x7F) return "";
    ascii += static_cast<char>(c);
  }
  return dos_names::valid_83(ascii) ? ascii : "";
}

// Looks up the one file named name (no wildcards), in any case: true and
// *f where it is there. Windows also finds a file by its short name; a file
// whose own name is another is not the one asked for, as on DOS. Any other
// failure than a missing file ends the run.
bool look_up(const std::string& name, found_file* f, location where) {
  const std::wstring w = wide(name);
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &a)) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME) {
      return false;
    }
    fail(e, where, "look up", dos_names::lower(name));
  }
  // The name as it stands in the folder and a reparse point's tag.
  WIN32_FIND_DATAW d;
  const HANDLE h =
      FindFirstFileExW(w.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES) return false;
    fail(e, where, "look up", dos_names::lower(name));
  }
  FindClose(h);
  if (dos_names::upper(dos_name_of(d.cFileName)) != dos_names::upper(name)) return false;
  f->name = d.cFileName;
  f->attributes = a.dwFileAttributes;
  f->reparse_tag = (a.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? d.dwReserved0 : 0;
  f->size = (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  f->written = a.ftLastWriteTime;
  return true;
}

// The name each copy the run found stands under in the folder, by its DOS
// name: what the run shows of the copy it keeps, and of copies too far apart.
std::map<std::string, std::wstring> copy_names;

// A copy: a file DOS sees that holds at least one byte.
bool look_up_copy(const std::string& name, found_file* f, location where) {
  if (!look_up(name, f, where) || !seen_by_dos(f->attributes, f->reparse_tag) || f->size == 0) {
    return false;
  }
  copy_names[dos_names::upper(name)] = f->name;
  return true;
}

// --- The listing -----------------------------------------------------------------------

dir_listing::stamp stamp_of(const FILETIME& t) {
  FILETIME local;
  SYSTEMTIME s;
  if (!FileTimeToLocalFileTime(&t, &local) || !FileTimeToSystemTime(&local, &s)) return {};
  return dir_listing::stamp{s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute};
}

// The last part of the current folder, in capitals, as the directory line
// shows it; "" where it is not a DOS name.
std::string folder_name() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return "";
  std::wstring path(buffer, n);
  const size_t slash = path.find_last_of(L"\\/");
  return dos_names::upper(dos_name_of(path.substr(slash == std::wstring::npos ? 0 : slash + 1)));
}

uint64_t free_bytes() {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(nullptr, &available, nullptr, nullptr)) return 0;
  return available.QuadPart;
}

// The pattern of "dir PATTERN > FILE", the one command the core gives; false
// where text is no such command.
bool dir_pattern(const std::string& text, std::string* pattern) {
  std::vector<std::string> words;
  const std::string command = text.substr(0, text.find('>'));
  for (size_t i = 0; (i = command.find_first_not_of(" \t", i)) != std::string::npos;) {
    const size_t end = command.find_first_of(" \t", i);
    words.push_back(command.substr(i, end - i));
    i = end;
  }
  if (words.empty() || dos_names::upper(words[0]) != "DIR" || words.size() > 2) return false;
  *pattern = words.size() == 2 ? words[1] : "*.*";
  return dos_names::folder_part(*pattern).empty();
}

// The listing of the files DOS would list for pattern, in the order of their
// DOS names, as the program's own dir writes it on every host.
std::string folder_listing(const std::string& pattern, location where) {
  const dos_names::directory_name form = dos_names::directory_form(pattern);
  std::vector<dir_listing::entry> files;
  WIN32_FIND_DATAW d;
  // Every name is read and matched as DOS matches it: Windows would match
  // the pattern against long names and short names alike.
  const HANDLE h = FindFirstFileExW(L"*", FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND) host::fail_folder(e, where, "list");
  } else {
    do {
      const std::string name = dos_name_of(d.cFileName);
      dos_names::directory_name f;
      if (name.empty() || !dos_names::host_form(name.c_str(), &form, 1, &f)) continue;
      const DWORD tag =
          (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? d.dwReserved0 : 0;
      if (!seen_by_dos(d.dwFileAttributes, tag)) continue;
      files.push_back({dos_names::upper(name), size_of(d), stamp_of(d.ftLastWriteTime)});
    } while (FindNextFileW(h, &d));
    const DWORD e = GetLastError();
    FindClose(h);
    if (e != ERROR_NO_MORE_FILES) host::fail_folder(e, where, "list");
  }
  std::sort(files.begin(), files.end(),
            [](const dir_listing::entry& a, const dir_listing::entry& b) {
              return dos_names::directory_form(a.dos_name) < dos_names::directory_form(b.dos_name);
            });
  return dir_listing::listing(folder_name(), files, files.empty() ? 0 : free_bytes());
}

// --- Reading -----------------------------------------------------------------------------

// The one file open for reading: a file of the folder, or the listing in
// memory. A Win32 handle does not fit the program's handle, so each has a
// number of its own.
constexpr file_handle memory_handle = host::memory_listing::handle;
constexpr file_handle disk_handle = 5;

struct input_file {
  bool open = false;
  file_handle handle = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string name;  // as the failure words name it
  host::memory_listing listing;
} input;

// --- Deleting ------------------------------------------------------------------------------

// The error the removal of f meets, 0 where it is removed; in a dry run
// the file is opened for deletion instead, which asks what the removal
// would (the folder's and the file's permissions, another program holding
// it open without sharing its deletion).
uint32_t removal_error(const found_file& f, bool check_only) {
  if (check_only) {
    const HANDLE h =
        CreateFileW(f.name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(h);
    return 0;
  }
  return DeleteFileW(f.name.c_str()) ? 0 : GetLastError();
}

// An error that refuses the one file: the run goes on without it.
bool refuses_one_file(uint32_t e) {
  return e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION ||
         e == ERROR_FILE_NOT_FOUND;
}

// Removes f, or in a dry run checks that it could be removed, ending the
// run where it cannot be.
void remove_file(const found_file& f, bool check_only, location where) {
  const std::string name = narrow(f.name);
  // Read-only is the attribute: a file that another program still holds
  // open after its deletion also refuses with "access denied", and is not
  // read-only.
  if ((f.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    refuse(error_numbers::access_denied, where, "delete", name,
           "read-only (its read-only attribute is set)");
  }
  if (const uint32_t e = removal_error(f, check_only)) fail(e, where, "delete", name);
}

}  // namespace

// --- The host's own calls ----------------------------------------------------------------------

std::wstring windows_host::wide(const std::string& utf8) {
  if (utf8.empty()) return L"";
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string windows_host::narrow(const std::wstring& utf16) {
  if (utf16.empty()) return "";
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), s.data(), n,
                      nullptr, nullptr);
  return s;
}

// Symbolic links and junctions point elsewhere: DOS never sees them, and the
// run neither lists nor follows them. Every other reparse point, a cloud or
// deduplicated file, holds its own bytes, and is a file.
bool windows_host::seen_by_dos(uint32_t attributes, uint32_t reparse_tag) {
  const bool link =
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT);
  // Hidden and system files DOS's dir leaves out of its listing, so that
  // the DOS program never judges them.
  constexpr uint32_t unseen =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (attributes & unseen) == 0 && !link;
}

uint16_t windows_host::error_number(uint32_t e) {
  constexpr uint32_t first_device_error = ERROR_WRITE_PROTECT;  // 19
  constexpr uint32_t last_device_error = ERROR_GEN_FAILURE;     // 31
  if (e >= first_device_error && e <= last_device_error) {
    return device_error_number(static_cast<uint8_t>(e - first_device_error));
  }
  if ((e >= ERROR_FILE_NOT_FOUND && e < first_device_error) || e == ERROR_SHARING_VIOLATION ||
      e == ERROR_LOCK_VIOLATION) {
    return os_error_number(static_cast<uint16_t>(e));
  }
  switch (e) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return error_numbers::disk_full;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
      return error_numbers::path_not_found;
    case ERROR_OUTOFMEMORY:
      return error_numbers::not_enough_memory;
    default:
      return error_numbers::another_dos_error;
  }
}

std::string windows_host::error_words(uint32_t e) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, e, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = n > 0 && text != nullptr ? std::wstring(text, n) : L"";
  if (text != nullptr) LocalFree(text);
  // The system's sentence ends in a full stop and a line break; the plain
  // line ends in the code, for a bug report.
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' ||
                            words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  const std::string code = "Windows error " + std::to_string(e);
  return words.empty() ? code : narrow(words) + " (" + code + ")";
}

namespace platform {

// The report stands on a line of its own, on the console as in a log.
// Redirected, it goes to standard error too: a scheduled task's log keeps
// that, and a run whose screen went to a file still shows why it failed.
void report_out(const char* text, uint16_t length) {
  flush_screen();
  host::report_drawn(text, length);
  const std::string line = (screen.at_line_start ? "" : "\n") + std::string(text, length) + "\n";
  DWORD ignored;
  write_text(out(), line, &ignored);
  screen.at_line_start = true;
  if (!out().console) write_err(std::string(text, length) + "\n");
}

// The program is always its own interpreter: the listing is made in
// memory, as the Linux host's dosshell would write it, and nothing is
// written into the folder. COMSPEC is not read.
file_handle capture_listing(const char* command, const char* file, uint32_t* size,
                            location run_where, location) {
  // The banner is drawn by now: written in one piece before the first list
  // is listed.
  flush_screen();
  std::string pattern;
  if (!dir_pattern(command, &pattern)) {
    host::refuse_running(error_numbers::another_dos_error, run_where, command, "no dir command");
  }
  std::string listing = folder_listing(pattern, run_where);
  input.open = true;
  input.handle = memory_handle;
  input.name = file;
  return input.listing.open(std::move(listing), size);
}

void discard_listing(file_handle handle, const char*, location close_where, location) {
  close_file(handle, close_where);
}

file_handle open_input(const char* name, uint32_t* size, location where) {
  found_file f;
  if (!look_up(name, &f, where) || !seen_by_dos(f.attributes, f.reparse_tag)) {
    refuse(error_numbers::file_not_found, where, "open", dos_names::lower(name), "no such file");
  }
  const std::string real = narrow(f.name);
  const HANDLE h = CreateFileW(f.name.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail(GetLastError(), where, "open", real);
  LARGE_INTEGER bytes;
  if (!GetFileSizeEx(h, &bytes)) {
    const DWORD e = GetLastError();
    CloseHandle(h);
    fail(e, where, "open", real);
  }
  input.open = true;
  input.handle = disk_handle;
  input.file = h;
  input.name = real;
  *size = bytes.QuadPart > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(bytes.QuadPart);
  return disk_handle;
}

uint16_t read_bytes(file_handle handle, char* buffer, uint16_t count, location where) {
  if (!input.open || input.handle != handle) fail(ERROR_INVALID_HANDLE, where, "read", input.name);
  if (handle == memory_handle) return input.listing.read(buffer, count);
  DWORD n = 0;
  if (!ReadFile(input.file, buffer, count, &n, nullptr)) {
    fail(GetLastError(), where, "read", input.name);
  }
  return static_cast<uint16_t>(n);
}

void close_file(file_handle handle, location where) {
  // Forgotten before the call, so that a failed close is not tried again by
  // the failure report's closing.
  const bool was_open = input.open && input.handle == handle;
  input.open = false;
  if (handle == memory_handle && was_open) return;
  if (!was_open) fail(ERROR_INVALID_HANDLE, where, "close", input.name);
  const HANDLE h = input.file;
  input.file = INVALID_HANDLE_VALUE;
  if (!CloseHandle(h)) fail(GetLastError(), where, "close", input.name);
}

void close_open_files() {
  if (!input.open) return;
  input.open = false;
  if (input.handle != memory_handle) CloseHandle(input.file);
  input.file = INVALID_HANDLE_VALUE;
}

// Only the listing file of an interpreter is asked for here, one that the
// DOS program may have left in a folder it shares with this one: it goes,
// as on DOS, where it is a file.
void delete_if_present(const char* name, uint16_t length, location where) {
  found_file f;
  const std::string dos_name(name, length);
  if (look_up(dos_name, &f, where) && seen_by_dos(f.attributes, f.reparse_tag)) {
    remove_file(f, false, where);
  }
}

found_copy look_up_copy(const char* name, location where) {
  found_file f;
  if (look_up_copy(name, &f, where)) return found_copy::file;
  return look_up(name, &f, where) && seen_by_dos(f.attributes, f.reparse_tag) ? found_copy::empty
                                                                              : found_copy::none;
}

refused_deletion delete_copy(const char* name, uint16_t length, copy_note why, location where) {
  const std::string dos_name(name, length);
  found_file f;
  if (!look_up(dos_name, &f, where) || !seen_by_dos(f.attributes, f.reparse_tag)) {
    return host::left_copy(error_numbers::file_not_found, where, dos_names::lower(dos_name),
                           "no such file");
  }
  const std::string real = narrow(f.name);
  if ((f.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return host::left_copy(error_numbers::access_denied, where, real,
                           "read-only (its read-only attribute is set)");
  }
  if (const uint32_t e = removal_error(f, mode().dry_run)) {
    if (!refuses_one_file(e)) fail(e, where, "delete", real);
    return host::left_copy(windows_host::error_number(e), where, real,
                           windows_host::error_words(e));
  }
  write_out(host::deletion_line(mode(), real, why));
  return refused_deletion{};
}

// Windows matches names without regard to case: a day has one file, the one
// the rule read.
twin_check check_twins(const char*, bool read_whole) {
  return twin_check{read_whole, false};
}

}  // namespace platform

// --- What the shared services ask of the system -----------------------------

namespace host::system {

void draw(uint8_t byte) {
  ::draw(byte);
}

void flush_screen() {
  ::flush_screen();
}

uint32_t write_output(const std::string& text) {
  DWORD e = 0;
  if (write_text(out(), text, &e)) return 0;
  return e != 0 ? e : ERROR_WRITE_FAULT;
}

void write_error(const std::string& text) {
  write_err(text);
}

uint16_t error_number(uint32_t e) {
  return windows_host::error_number(e);
}

std::string error_words(uint32_t e) {
  return windows_host::error_words(e);
}

bool disk_full(uint32_t e) {
  return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL;
}

// A day has one file, the one the run found for it.
std::vector<std::string> day_files(const std::string& dos_name) {
  const auto found = copy_names.find(dos_names::upper(dos_name));
  if (found == copy_names.end()) return {};
  return {narrow(found->second)};
}

std::string name_read() {
  return input.name;
}

std::string current_folder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return "";
  std::wstring path(size, L'\0');
  const DWORD n = GetCurrentDirectoryW(size, path.data());
  if (n == 0 || n >= size) return "";
  path.resize(n);
  return narrow(path);
}

char path_separator() {
  return '\\';
}

// Redirected, the report goes to standard error too; on the console,
// standard error is that console too unless it is redirected.
bool report_on_standard_error() {
  return !out().console || err().console;
}

void end_process(uint8_t code) {
  ExitProcess(code);
}

}  // namespace host::system
