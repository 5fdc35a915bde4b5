// The Windows host's own tables, run under Wine by tests/windows/wine_test.py:
// the error number of each Win32 error code, through DOS's tables where
// DOS has the code, the words of the plain failure line, and which files of
// a folder DOS sees. Wine shows a symbolic link to a file as the plain file
// and makes none of its own, so the links and junctions of a real Windows
// folder are told here by the attributes and tags Windows gives them.
#include "platform/windows/windows.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct error_row {
  const char* name;
  DWORD code;
  uint16_t number;
};

// Every code the program meets in a run, each as DOS would report it.
constexpr error_row error_rows[] = {
    {"file not found", ERROR_FILE_NOT_FOUND, 53},
    {"path not found", ERROR_PATH_NOT_FOUND, 76},
    {"too many open files", ERROR_TOO_MANY_OPEN_FILES, 67},
    {"access denied", ERROR_ACCESS_DENIED, 75},
    {"handle not valid", ERROR_INVALID_HANDLE, 51},
    {"not enough memory", ERROR_NOT_ENOUGH_MEMORY, 7},
    {"drive not valid", ERROR_INVALID_DRIVE, 53},
    {"not the same device", ERROR_NOT_SAME_DEVICE, 74},
    {"no more files", ERROR_NO_MORE_FILES, 53},
    {"write-protected: the first device error", ERROR_WRITE_PROTECT, 70},
    {"unit not known", ERROR_BAD_UNIT, 57},
    {"drive not ready", ERROR_NOT_READY, 71},
    {"data error (CRC)", ERROR_CRC, 72},
    {"sector not found", ERROR_SECTOR_NOT_FOUND, 72},
    {"printer out of paper", ERROR_OUT_OF_PAPER, 27},
    {"read fault", ERROR_READ_FAULT, 72},
    {"general failure: the last device error", ERROR_GEN_FAILURE, 57},
    {"sharing violation: in use by another program", ERROR_SHARING_VIOLATION, 70},
    {"lock violation: in use by another program", ERROR_LOCK_VIOLATION, 70},
    {"disk full", ERROR_DISK_FULL, 61},
    {"handle disk full", ERROR_HANDLE_DISK_FULL, 61},
    {"name not valid", ERROR_INVALID_NAME, 76},
    {"a code DOS has no word for", ERROR_NOT_SUPPORTED, 51},
    {"a code past every table", 0x7FFF, 51},
};

struct seen_row {
  const char* name;
  DWORD attributes;
  DWORD reparse_tag;
  bool seen;
};

constexpr seen_row seen_rows[] = {
    {"a plain file", FILE_ATTRIBUTE_ARCHIVE, 0, true},
    {"a read-only file", FILE_ATTRIBUTE_READONLY, 0, true},
    {"a file with no attribute set", FILE_ATTRIBUTE_NORMAL, 0, true},
    {"a folder", FILE_ATTRIBUTE_DIRECTORY, 0, false},
    {"a symbolic link to a file", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT,
     IO_REPARSE_TAG_SYMLINK, false},
    {"a symbolic link to a folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT,
     IO_REPARSE_TAG_SYMLINK, false},
    {"a junction", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT,
     IO_REPARSE_TAG_MOUNT_POINT, false},
    {"a mount point's tag on a file", FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_MOUNT_POINT,
     false},
    {"a deduplicated file holds its own bytes",
     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_DEDUP, true},
    {"a cloud file holds its own bytes", FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_CLOUD, true},
    {"a link's tag without the reparse attribute is no link", FILE_ATTRIBUTE_ARCHIVE,
     IO_REPARSE_TAG_SYMLINK, true},
};

}  // namespace

int wmain() {
  int passed = 0, failed = 0;
  auto check = [&](bool ok, const std::string& name, const std::string& got) {
    if (ok) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL %s: got %s\n", name.c_str(), got.c_str());
    }
  };
  for (const error_row& r : error_rows) {
    const uint16_t got = windows_host::error_number(r.code);
    check(got == r.number, std::string("error number of ") + r.name, std::to_string(got));
  }
  for (const seen_row& r : seen_rows) {
    const bool got = windows_host::seen_by_dos(r.attributes, r.reparse_tag);
    check(got == r.seen, std::string("whether DOS sees ") + r.name, got ? "seen" : "not seen");
  }
  // The words end in the code, for a bug report, and with no line break.
  const std::string words = windows_host::error_words(ERROR_SHARING_VIOLATION);
  const std::string code = " (Windows error 32)";
  check(words.size() > code.size() &&
            words.compare(words.size() - code.size(), code.size(), code) == 0 &&
            words.find_first_of("\r\n") == std::string::npos && words[0] != ' ',
        "the words of error 32", words);
  check(windows_host::narrow(windows_host::wide("nodelists-\xC3\xA4-\xE6\x97\xA5")) ==
            "nodelists-\xC3\xA4-\xE6\x97\xA5",
        "UTF-8 through UTF-16 and back", "another name");
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
