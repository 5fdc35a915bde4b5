#include "platform/host/terminal.h"

#include <string.h>

namespace host {

namespace {

// The families of terminals that take ESC D as the index control: the
// emulators in common use and the consoles and hardware terminals they
// copy. A family's name stands alone or begins a longer one before a dash
// or a dot ("xterm-256color", "screen.xterm-256color").
const char* const index_families[] = {
    "xterm", "screen",  "tmux",  "rxvt",  "vt100",     "vt102", "vt220", "vt320",
    "linux", "konsole", "gnome", "putty", "alacritty", "foot",  "st",
};

bool in_family(const char* term, const char* family) {
  const size_t length = strlen(family);
  if (strncmp(term, family, length) != 0) return false;
  const char after = term[length];
  return after == '\0' || after == '-' || after == '.';
}

}  // namespace

const char* row_down(const char* term) {
  if (term != nullptr) {
    for (const char* family : index_families) {
      if (in_family(term, family)) return "\033D";
    }
  }
  return "\n";
}

}  // namespace host
