// The Windows host's own tables, run under Wine by tests/windows/wine_test.py:
// the error number of each Win32 error code, through DOS's tables where
// DOS has the code, and the words of the plain failure line.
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
