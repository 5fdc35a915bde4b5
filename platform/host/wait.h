// How long a host waits for what another process holds: the folder's lock,
// and on the Linux host the command interpreter. The same on every host, so
// that a test can shorten it everywhere alike.
#pragma once

#include <cstdlib>

namespace host {

// TARNSWEEP_WAIT_SECONDS where it is a positive number, else 60.
inline int wait_seconds() {
  constexpr int default_wait = 60;
  const char* v = std::getenv("TARNSWEEP_WAIT_SECONDS");
  const int seconds = v == nullptr ? default_wait : std::atoi(v);
  return seconds > 0 ? seconds : default_wait;
}

}  // namespace host
