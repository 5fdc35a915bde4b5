#include "platform/posix/dos_view.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/shared/dos_names.h"

namespace dos_view {

namespace {

// The host path for a DOS folder part: '\' becomes '/', "" becomes ".".
std::string host_path(const std::string& dos_folder) {
  std::string path = dos_folder;
  std::replace(path.begin(), path.end(), '\\', '/');
  // A trailing slash would make the last part followed even where it is a link.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path.empty() ? "." : path;
}

// Opens a folder one part at a time, so that no part of the path is followed
// where it is a link.
int open_folder(const std::string& path) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(path[0] == '/' ? "/" : ".", flags);
  size_t at = 0;
  while (fd >= 0 && at < path.size()) {
    const size_t end = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, end - at);
    at = end + 1;
    // "." is the folder already open: opening it again would cost a call.
    if (part.empty() || part == ".") continue;
    const int next = openat(fd, part.c_str(), flags);
    const int e = errno;
    ::close(fd);
    fd = next;
    errno = e;
  }
  return fd;
}

// The index's key for a form: a view of its eleven bytes.
std::string_view key(const dos_names::directory_name& form) {
  return std::string_view(form.data(), form.size());
}

}  // namespace

folder::folder(const std::string& dos_path) {
  fd_ = open_folder(host_path(dos_path));
  if (fd_ < 0) error_ = errno;
}

folder::~folder() {
  if (fd_ >= 0) ::close(fd_);
}

void folder::only_for(std::string_view pattern) {
  wanted_.push_back(dos_names::directory_form(pattern));
}

void folder::read_entries() {
  if (read_ || fd_ < 0) return;
  read_ = true;
  const int list_fd = dup(fd_);
  DIR* dir = list_fd < 0 ? nullptr : fdopendir(list_fd);
  if (dir == nullptr) {
    if (list_fd >= 0) ::close(list_fd);
    return;
  }
  // One pass over the folder. The type comes with the name where the file
  // system gives it, so a large folder costs no status call per file.
  // Names are ruled out as soon as their first bytes match no pattern wanted.
  while (const dirent* d = readdir(dir)) {
    dos_names::directory_name form;
    if (!dos_names::host_form(d->d_name, wanted_.data(), wanted_.size(), &form)) continue;
    if (d->d_type != DT_REG) {
      struct stat st;
      if (d->d_type != DT_UNKNOWN || fstatat(fd_, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISREG(st.st_mode)) {
        continue;
      }
    }
    entries_.push_back(entry{dos_names::upper(d->d_name), d->d_name, form});
    // Of the entries read with one form, the first in byte order of their
    // host names; of equal names, the first read.
    entry* e = &entries_.back();
    slot& s = by_form_[key(e->form)];
    if (s.listed == nullptr || e->real_name < s.listed->real_name) s.listed = e;
  }
  closedir(dir);
}

namespace {

bool by_form_then_name(const entry* a, const entry* b) {
  return a->form != b->form ? a->form < b->form : a->real_name < b->real_name;
}

}  // namespace

entry* folder::probe(std::string_view name, const dos_names::directory_name& form) {
  if (fd_ < 0) return nullptr;
  // The name without its padding, in capitals, as given and in small letters.
  std::string given(name.substr(0, name.find('.')));
  given.erase(given.find_last_not_of(' ') + 1);
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    std::string ext(name.substr(dot + 1));
    ext.erase(ext.find_last_not_of(' ') + 1);
    if (!ext.empty()) given += "." + ext;
  }
  const std::string candidates[] = {dos_names::upper(given), given, dos_names::lower(given)};
  for (size_t i = 0; i < 3; ++i) {
    const std::string& candidate = candidates[i];
    // A name already asked for is not asked for again: the answer would be the same.
    if ((i > 0 && candidate == candidates[0]) || (i > 1 && candidate == candidates[1])) continue;
    struct stat st;
    if (!dos_names::valid_83(candidate) || dos_names::directory_form(candidate) != form) continue;
    if (fstatat(fd_, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    entries_.push_back(entry{dos_names::upper(candidate), candidate, form, false, true, true,
                             st.st_mode, st.st_size});
    entry* e = &entries_.back();
    by_form_[key(e->form)].named = e;
    return e;
  }
  return nullptr;
}

entry* folder::listed(const dos_names::directory_name& form) {
  if (!read_) return nullptr;
  const auto it = by_form_.find(key(form));
  return it == by_form_.end() ? nullptr : it->second.listed;
}

void folder::trust_read_for(std::string_view pattern) {
  read_entries();
  trusted_.push_back(dos_names::directory_form(pattern));
}

bool folder::trusted(const dos_names::directory_name& form) const {
  for (const dos_names::directory_name& pattern : trusted_) {
    if (dos_names::matches(pattern, form)) return true;
  }
  return false;
}

entry* folder::find_by_name(std::string_view name) {
  const dos_names::directory_name form = dos_names::directory_form(name);
  // A look-up the folder as read can answer costs no call.
  if (read_ && trusted(form)) {
    entry* e = listed(form);
    return e == nullptr || e->removed ? nullptr : e;
  }
  // A file found by name once is found again without asking the host, until
  // it is removed.
  const auto it = by_form_.find(key(form));
  if (it != by_form_.end() && it->second.named != nullptr) {
    return it->second.named->removed ? nullptr : it->second.named;
  }
  return probe(name, form);
}

entry* folder::find(std::string_view name) {
  if (entry* e = find_by_name(name)) return e;
  const dos_names::directory_name form = dos_names::directory_form(name);
  const auto it = by_form_.find(key(form));
  // A name once found, and removed since, is not searched for again.
  if (by_name_only_ || (it != by_form_.end() && it->second.named != nullptr)) return nullptr;
  read_entries();
  entry* e = listed(form);
  return e == nullptr || e->removed ? nullptr : e;
}

std::vector<entry*> folder::matching(std::string_view pattern) {
  std::vector<entry*> found;
  if (pattern.find_first_of("?*") == std::string_view::npos) {
    if (entry* e = find(pattern)) found.push_back(e);
    return found;
  }
  read_entries();
  // Of the names that differ only in case, the first in byte order, as the
  // index keeps it; in the order of the DOS names.
  const dos_names::directory_name p = dos_names::directory_form(pattern);
  for (const auto& [form, s] : by_form_) {
    if (s.listed != nullptr && !s.listed->removed && dos_names::matches(p, s.listed->form)) {
      found.push_back(s.listed);
    }
  }
  std::sort(found.begin(), found.end(), by_form_then_name);
  return found;
}

bool folder::take_mode(entry* e, mode_t* mode) const {
  if (e->mode_kept) {
    e->mode_kept = false;
    *mode = e->mode;
    return true;
  }
  struct stat st;
  if (!status(*e, &st)) return false;
  *mode = st.st_mode;
  return true;
}

bool folder::status(entry& e, struct stat* st) const {
  if (fstatat(fd_, e.real_name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  e.mode_kept = true;
  e.mode = st->st_mode;
  e.size = st->st_size;
  return true;
}

int folder::remove(entry& e) {
  if (unlinkat(fd_, e.real_name.c_str(), 0) != 0) return errno;
  e.removed = true;
  // A file found by its name may also stand among those read from the folder.
  entry* other = listed(e.form);
  if (other != nullptr && other->real_name == e.real_name) other->removed = true;
  return 0;
}

}  // namespace dos_view
