// A folder of the Linux host seen as DOS sees a directory: its regular files
// whose names are valid 8.3 names, case ignored. Symbolic links and
// everything that is not a regular file stay out of sight.
//
// A name without wildcards is looked up directly: in capitals first, which
// is the first in byte order of all its case forms where it exists, then as
// given, then in small letters. Only where none of these exists, and for
// patterns, is the whole folder read, once; there, of two names that differ
// only in case, the first in byte order is seen.
#pragma once

#include <sys/stat.h>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/shared/dos_names.h"

namespace dos_view {

struct entry {
  std::string dos_name;   // in capitals, as DOS lists it
  std::string real_name;  // the name in the host folder
  dos_names::directory_name form;
  bool removed = false;
  // Found by asking the host for the name, rather than by reading the folder.
  bool by_name = false;
  // The mode and size the host gave when the name was asked for, or its
  // status last taken, kept for the look-up's caller and the one removal
  // that follows; mode_kept goes once the mode is taken.
  bool mode_kept = false;
  mode_t mode = 0;
  off_t size = 0;
};

class folder {
 public:
  // Opens the folder: a DOS path ("" for the current directory) with '\' or
  // '/' between its parts; no link is followed on the way.
  explicit folder(const std::string& dos_path);
  ~folder();
  folder(const folder&) = delete;
  folder& operator=(const folder&) = delete;

  // Limits what reading the folder keeps to the names that match one of the
  // patterns given so far (at most 64; the callers give one or two); finding
  // or matching anything else is then an error of the caller. Without it,
  // every name is kept.
  void only_for(std::string_view pattern);

  // From now on the folder as read answers every look-up of a name that
  // pattern matches, without asking the host: for a caller that knows that
  // no such name has come since (the program's own dir, which writes only
  // its listing). Reads the folder where it has not been read.
  void trust_read_for(std::string_view pattern);

  // 0, or the host errno that kept the folder from being opened.
  int error() const { return error_; }
  int fd() const { return fd_; }

  // The entry for a name in any case, or nullptr. Trailing blanks in either
  // part of the name are padding.
  entry* find(std::string_view name);
  // The same, asking the host for the name in capitals, as given and in small
  // letters only, never reading the folder for it in mixed case.
  entry* find_by_name(std::string_view name);
  // From now on find is find_by_name: for look-ups whose miss must not cost
  // a reading of a large folder.
  void by_name_only() { by_name_only_ = true; }
  // The entries that match a DOS pattern, in the order of their DOS names
  // (their directory forms), so that case does not change where a copy
  // stands: NODELIST.190 comes after nodelist.120.
  std::vector<entry*> matching(std::string_view pattern);
  // The file's status now, without following a link, kept in the entry;
  // false where it is gone.
  bool status(entry& e, struct stat* st) const;
  // The file's mode: the one kept from its look-up where that is still
  // there (and then no longer), else its status now.
  bool take_mode(entry* e, mode_t* mode) const;
  // Removes the file, and marks it removed wherever the folder shows it
  // (found by name and read from the folder alike); 0, or the host errno.
  int remove(entry& e);

 private:
  // What the folder shows for one directory form: the file found by asking
  // the host for the name, and the first in byte order of those read from
  // the folder. Each stays once it is known, removed or not.
  struct slot {
    entry* named = nullptr;
    entry* listed = nullptr;
  };

  void read_entries();
  entry* probe(std::string_view name, const dos_names::directory_name& form);
  entry* listed(const dos_names::directory_name& form);

  int fd_ = -1;
  int error_ = 0;
  bool read_ = false;
  bool by_name_only_ = false;
  bool trusted(const dos_names::directory_name& form) const;

  std::vector<dos_names::directory_name> wanted_;
  std::vector<dos_names::directory_name> trusted_;
  // The one store of entries, whether found by name or read; a deque, so
  // that the index's pointers stay good as it grows.
  std::deque<entry> entries_;
  // The one index, by directory form.
  std::unordered_map<std::string_view, slot> by_form_;
};

}  // namespace dos_view
