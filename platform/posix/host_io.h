// Writing on the Linux host.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace host_io {

// Writes all of bytes to fd, going on after a signal; false where a write
// failed.
inline bool write_all(int fd, const char* bytes, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = write(fd, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

inline bool write_all(int fd, const std::string& bytes) {
  return write_all(fd, bytes.data(), bytes.size());
}

}  // namespace host_io
