// What a host may send to the terminal it draws the PC's screen on.
#pragma once

namespace host {

// The bytes that move the cursor down one row on a terminal of type term
// (the TERM setting, null where it is unset): the index control (ESC D),
// which keeps the column as the PC's line feed does, where the terminal is
// known to have it; else a line feed, which any terminal takes, so that a
// terminal of unknown kind is never sent an escape code it might print.
const char* row_down(const char* term);

}  // namespace host
