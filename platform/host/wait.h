// How long a host waits for what another process holds: the folder's lock,
// and on the Linux host the command interpreter. The same on every host, so
// that a test can shorten it everywhere alike.
#pragma once

#include <cstdlib>

namespace host {

// The longest wait: the most whole seconds whose milliseconds a 32-bit
// count holds, as Windows waits in milliseconds. A longer one given is taken
// as this, never wrapped to a short one.
constexpr int longest_wait = 4294967;

// TARNSWEEP_WAIT_SECONDS where it is a positive number (at most
// longest_wait), else 60.
inline int wait_seconds() {
  constexpr int default_wait = 60;
  const char* v = std::getenv("TARNSWEEP_WAIT_SECONDS");
  if (v == nullptr) return default_wait;
  // strtol gives its largest value for any number beyond it.
  const long seconds = std::strtol(v, nullptr, 10);
  if (seconds <= 0) return default_wait;
  return seconds > longest_wait ? longest_wait : static_cast<int>(seconds);
}

}  // namespace host
