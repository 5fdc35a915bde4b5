// The Windows host's entry: the command line in wide characters, the
// folder's lock, then the run.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/error_numbers.h"
#include "platform/host/command_line.h"
#include "platform/host/host_services.h"
#include "platform/host/wait.h"
#include "platform/windows/folder_lock.h"
#include "platform/windows/windows.h"
#include "run/run_sequence.h"

namespace {

void say(const std::string& line) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  if (err != nullptr && err != INVALID_HANDLE_VALUE && GetConsoleMode(err, &mode)) {
    const std::wstring w = windows_host::wide(line + "\n");
    DWORD n;
    WriteConsoleW(err, w.data(), static_cast<DWORD>(w.size()), &n, nullptr);
    return;
  }
  const std::string bytes = line + "\r\n";
  DWORD n;
  WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
}

// Two runs in one folder would delete the same copies. The second waits for
// the first on a named mutex of the folder (a lock file would be one more
// file in it) and then finds nothing left to delete; the mutex goes with the
// process, even one that is killed. A run that waits longer than the wait
// allows says so and ends with error 84, before the banner; where no mutex
// can be had (another user's run made it and this one may not open it), the
// folder is pruned without one, as the Linux host does where the filesystem
// takes no lock.
void wait_for_folder() {
  DWORD error = 0;
  const HANDLE mutex = folder_lock::of_current_folder(&error);
  if (mutex == nullptr) {
    // The run meets a folder it cannot open itself, and reports it.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    say("tarnsweep: cannot lock the folder: " + windows_host::error_words(error) +
        "; going on without a lock");
    return;
  }
  const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(host::wait_seconds()) * 1000);
  // An abandoned mutex is held now: the run that held it ended part way.
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return;
  if (waited == WAIT_TIMEOUT) {
    say("tarnsweep: cannot lock the folder: another run has held it for " +
        std::to_string(host::wait_seconds()) + " seconds");
    ExitProcess(error_numbers::timed_out);
  }
  say("tarnsweep: cannot lock the folder: " + windows_host::error_words(GetLastError()) +
      "; going on without a lock");
}

}  // namespace

int wmain(int argc, wchar_t** wargv) {
  // A drive that is not ready or a failing disk is an error of the call, as
  // DOS's critical-error handler makes it, not a box on the screen that
  // waits for a click nobody makes in a scheduled task.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    args.push_back(windows_host::narrow(wargv[i]));
    // Windows' users ask for help as its own commands take it.
    if (i > 0 && args.back() == "/?") args.back() = "--help";
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const host::options options =
      host::read_command_line(argc, argv.data(), host::host_kind::windows);
  host::set_mode(options);
  wait_for_folder();
  start_program(options.lists.data(), static_cast<uint16_t>(options.lists.size()));
}
