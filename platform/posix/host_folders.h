// The folders the Linux host has looked at, each read at most once and kept
// for the whole run: the program never changes its current folder, so a
// folder's view is found by its DOS path alone. The command interpreter's run
// forgets them, and from then on a name is also searched for in mixed case
// by reading its folder. A caller that changes the current folder (a test)
// forgets them after each change, as the interpreter's run does.
#pragma once

namespace host_folders {

void forget();

}  // namespace host_folders
