// Keeps two runs in one folder apart on Windows: a named mutex of the
// folder, which the run holds to its end.
#pragma once

#include <windows.h>

namespace folder_lock {

// The mutex of the current folder, named by its volume's serial number and
// its file index, so that every path to one folder (a drive letter, a share,
// a subst drive) names the same mutex. nullptr where the folder cannot be
// opened or the mutex not made; *error then says why.
HANDLE of_current_folder(DWORD* error);

}  // namespace folder_lock
