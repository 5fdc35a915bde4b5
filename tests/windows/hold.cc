// The Wine tests' second program: holds something that another Windows
// process would hold while tarnsweep runs, until its standard input closes.
//
//   hold open FILE       FILE open for reading, shared for reading and
//                        writing but not for deletion
//   hold deleted FILE    FILE open with deletion shared, then deleted: its
//                        name stays until the handle is closed
//   hold lock            the current folder's lock, as a run holds it
//
// It writes "ready" on standard output once it holds it; exit code 1 where
// it could not.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform/windows/folder_lock.h"

namespace {

int failed(const char* what) {
  std::printf("cannot %s: error %lu\n", what, static_cast<unsigned long>(GetLastError()));
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const bool open = std::wcscmp(argv[1], L"open") == 0;
  const bool deleted = std::wcscmp(argv[1], L"deleted") == 0;
  if ((open || deleted) && argc == 3) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (deleted ? FILE_SHARE_DELETE : 0);
    const HANDLE h = CreateFileW(argv[2], GENERIC_READ | (deleted ? DELETE : 0), share, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failed("open");
    if (deleted && !DeleteFileW(argv[2])) return failed("delete");
  } else if (std::wcscmp(argv[1], L"lock") == 0 && argc == 2) {
    DWORD error = 0;
    const HANDLE mutex = folder_lock::of_current_folder(&error);
    if (mutex == nullptr || WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0) return failed("lock");
  } else {
    return 2;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char c;
  DWORD n;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n > 0) {
  }
  return 0;
}
