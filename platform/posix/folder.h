// The folder the program runs in, seen as DOS sees a directory: its regular
// files whose names are valid 8.3 names, case ignored. Symbolic links and
// whatever is no regular file stay out of sight, and no link is followed.
//
// One map by DOS name holds every file seen, so that the host is asked for
// a name at most once and the folder is read at most once. A name is either
// asked for directly, in capitals first (the first in byte order of its case
// forms), then as given, then in small letters; or, where every file that
// bears it must be known (the copies: two names that differ only in case
// are one DOS name), the folder is read for every name of the same base,
// and the look-ups of the other copies that follow are answered from that
// one reading.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared/dos_names.h"

namespace host_folder {

// One file of the folder, as the host gave it.
struct file {
  std::string name;    // as it stands in the folder
  struct stat status;  // not following a link
  bool gone = false;   // removed by this run
};

// The files that bear one DOS name: two names that differ only in case are
// two files of one name, in byte order. DOS sees the first of them.
struct dos_file {
  std::string dos_name;  // in capitals, as DOS lists it
  std::vector<file> files;
  // The file DOS sees, or nullptr where that is gone.
  file* seen() { return files.empty() || files[0].gone ? nullptr : &files[0]; }
};

class view {
 public:
  // Opens the current directory.
  view();
  ~view();
  view(const view&) = delete;
  view& operator=(const view&) = delete;

  // 0, or the errno that kept the folder from being opened.
  int error() const { return error_; }
  int fd() const { return fd_; }

  // The files named name (no wildcards; trailing blanks in either part are
  // padding), or nullptr where there are none. With every_file, all the
  // files that bear the name, in any case, from a reading of the folder;
  // without, the first of its three forms that is there.
  dos_file* named(std::string_view name, bool every_file);

  // The DOS names that pattern matches, in DOS's order (of their directory
  // forms, so that case does not change where a copy stands), reading the
  // folder for the pattern where it has not been read. From then on, the
  // names the pattern takes in are answered from that reading.
  std::vector<dos_file*> matching(std::string_view pattern);

  // Removes f from the folder and marks it gone; 0, or the errno.
  int remove(file& f);
  // Removes whatever stands at name in its three forms that is neither a
  // regular file nor a folder (a symbolic link, a FIFO), never opening it;
  // 0, or the errno. *regular_there tells whether a regular file stands at
  // one of the forms, so that a caller asks for it only then.
  int remove_other_kinds(std::string_view name, bool* regular_there);

  // Forgets all that was seen: a command interpreter may have changed the folder.
  void forget();

 private:
  using form = dos_names::directory_name;
  void read(const form& pattern);
  dos_file* probe(std::string_view name, const form& f);
  bool answered_by_reading(const form& f) const;

  int fd_ = -1;
  int error_ = 0;
  bool read_ = false;
  form read_for_{};
  // Every DOS name seen; a name asked for and not found has no files.
  std::map<form, dos_file> names_;
};

}  // namespace host_folder
