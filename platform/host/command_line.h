// The command line of every host: GNU's long and short options, the help,
// the version and the refusal of a bad command line, in GNU's words.
#pragma once

#include "platform/host/options.h"

namespace host {

// The host whose help is shown: the hosts list the copies differently.
enum class host_kind { posix, windows };

// Reads the options; exits where the command line asks for no run (help,
// version) or is bad (exit code 2). Nothing in the folder has been touched
// by then.
options read_command_line(int argc, char** argv, host_kind kind = host_kind::posix);

}  // namespace host
