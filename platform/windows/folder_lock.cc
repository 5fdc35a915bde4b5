#include "platform/windows/folder_lock.h"

#include <cwchar>

namespace folder_lock {

HANDLE of_current_folder(DWORD* error) {
  const HANDLE folder = CreateFileW(L".", FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL known = GetFileInformationByHandle(folder, &info);
  *error = known ? 0 : GetLastError();
  CloseHandle(folder);
  if (!known) return nullptr;
  // In the global namespace, so that a scheduled task (session 0) and a
  // sysop at the console (another session) meet on the same mutex.
  wchar_t name[96];
  std::swprintf(name, sizeof name / sizeof name[0], L"Global\\tarnsweep-folder-%08lx-%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) *error = GetLastError();
  return mutex;
}

}  // namespace folder_lock
