// The location of every call site whose operation can fail. The failure report
// shows it, so each must differ from every other; a call site inside a loop
// gives the same location on every pass.
#pragma once

#include "platform/platform.h"

namespace locations {

using platform::location;

constexpr location delete_stale_listing = 0x00FC;
constexpr location run_listing_command = 0x0110;
constexpr location open_listing = 0x0124;
constexpr location read_first_block = 0x0138;
constexpr location read_next_block = 0x014C;
constexpr location read_header_line = 0x0160;
constexpr location read_file_line = 0x0174;
constexpr location close_listing = 0x0188;
constexpr location delete_listing = 0x019C;
constexpr location delete_losing_copy = 0x01B0;

// Every location above, for the check that no two are alike.
constexpr location all[] = {
    delete_stale_listing, run_listing_command, open_listing,  read_first_block, read_next_block,
    read_header_line,     read_file_line,      close_listing, delete_listing,   delete_losing_copy,
};

}  // namespace locations
