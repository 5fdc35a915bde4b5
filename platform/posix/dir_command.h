// The host's own "dir": the listing of the DOS 3 dir for a command such as
// "dir nodelist.* > newestnl.$$$", in the current directory. dosshell runs it
// as a command interpreter; the host program runs it in its own process
// where no COMSPEC names another interpreter.
#pragma once

#include <string>

#include "platform/posix/dos_view.h"

namespace dir_command {

// Runs text, "dir [PATTERN] [> FILE]": the listing goes to standard output
// or into FILE, which is written as a new file, linked in only once it is
// complete (whatever stood at its name is replaced, never opened) and never
// left partial. 0 where it did; else 1, after a message on standard error
// as DOS's interpreter words it, with errno as the failed call left it.
// Where current is given, the current directory is seen through it, and
// afterwards it answers look-ups of the listed names from the folder as read.
int run(const std::string& text, dos_view::folder* current = nullptr);

}  // namespace dir_command
