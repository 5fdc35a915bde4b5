// The location of every call site whose operation can fail. The failure report
// shows it, so each must differ from every other; a call site inside a loop
// gives the same location on every pass.
#pragma once

#include "platform/platform.h"

// Every location as X(name, value), in one list: the constants below, the
// table the tests check for two alike and the values the DOSBox tests read
// from this file are all made from it, so that a new call site is in each.
#define TARNSWEEP_LOCATIONS(X)    \
  X(delete_stale_listing, 0x00FC) \
  X(run_listing_command, 0x0110)  \
  X(open_listing, 0x0124)         \
  X(read_first_block, 0x0138)     \
  X(read_next_block, 0x014C)      \
  X(read_file_line, 0x0174)       \
  X(close_listing, 0x0188)        \
  X(delete_listing, 0x019C)       \
  X(delete_losing_copy, 0x01B0)   \
  X(look_up_copy, 0x01C4)         \
  X(order_copies, 0x01D8)         \
  X(open_copy, 0x01EC)            \
  X(read_copy_header, 0x0200)     \
  X(read_copy_body, 0x0214)       \
  X(close_copy, 0x0228)           \
  X(compare_orders, 0x023C)       \
  X(copy_passed_over, 0x0250)

namespace locations {

using platform::location;

#define TARNSWEEP_LOCATION_CONSTANT(name, value) constexpr location name = value;
TARNSWEEP_LOCATIONS(TARNSWEEP_LOCATION_CONSTANT)
#undef TARNSWEEP_LOCATION_CONSTANT

struct named_location {
  const char* name;
  location value;
};

// Every location above, by name.
#define TARNSWEEP_LOCATION_ENTRY(name, value) named_location{#name, value},
constexpr named_location all[] = {TARNSWEEP_LOCATIONS(TARNSWEEP_LOCATION_ENTRY)};
#undef TARNSWEEP_LOCATION_ENTRY

}  // namespace locations
