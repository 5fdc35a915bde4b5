// A folder of the Linux host seen as DOS sees a directory: its regular files
// whose names are valid 8.3 names, case ignored. Where two names differ only
// in case, DOS sees one of them, the first in byte order. Symbolic links and
// everything that is not a regular file stay out of sight.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dos_view {

struct entry {
  std::string dos_name;   // in capitals, as DOS lists it
  std::string real_name;  // the name in the host folder
  bool removed = false;
};

class folder {
 public:
  // Reads the folder once. A DOS path ("" for the current directory) with '\'
  // or '/' between its parts; no link is followed on the way.
  explicit folder(const std::string& dos_path);
  ~folder();
  folder(const folder&) = delete;
  folder& operator=(const folder&) = delete;

  // 0, or the host errno that kept the folder from being read.
  int error() const { return error_; }
  int fd() const { return fd_; }

  // The entry for a name in any case, or nullptr.
  entry* find(std::string_view name);
  // The entries that match a DOS pattern, in byte order of their host names.
  std::vector<entry*> matching(std::string_view pattern);
  // The file's status now, without following a link; false where it is gone.
  bool status(const entry& e, struct stat* st) const;

 private:
  int fd_ = -1;
  int error_ = 0;
  std::vector<entry> entries_;
  std::unordered_map<std::string, size_t> by_dos_name_;
};

// The host path for a DOS folder part: '\' becomes '/', "" becomes ".".
std::string host_path(const std::string& dos_folder);

}  // namespace dos_view
