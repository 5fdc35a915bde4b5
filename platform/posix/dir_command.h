// The host's own "dir": the listing of the DOS 3 dir for a pattern in the
// current directory. dosshell runs it as a command interpreter, writing the
// listing where the command redirects it; the host program makes the same
// listing in memory where no COMSPEC names another interpreter.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/folder.h"

namespace dir_command {

// The listing of the names in here that pattern (no folder part) matches,
// in the layout of the DOS 3 dir, each line ended by CR LF.
std::string listing(host_folder::view& here, std::string_view pattern);

// The listing that text, "dir [PATTERN] [> FILE]", asks for, made in
// memory and written nowhere; false where text is no such command.
bool listing_of(host_folder::view& here, const std::string& text, std::string* out);

// Runs text, "dir [PATTERN] [> FILE]": the listing goes to standard output
// or into FILE, which is written as a new file, linked in only once it is
// complete (whatever stood at its name is replaced, never opened) and never
// left partial. 0 where it did; else 1, after a message on standard error
// as DOS's interpreter words it.
int run(const std::string& text);

}  // namespace dir_command
