#include "platform/posix/dos_view.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_names.h"

namespace dos_view {

std::string host_path(const std::string& dos_folder) {
  std::string path = dos_folder;
  std::replace(path.begin(), path.end(), '\\', '/');
  // A trailing slash would make the last part followed even where it is a link.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path.empty() ? "." : path;
}

namespace {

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
    if (part.empty()) continue;
    const int next = openat(fd, part.c_str(), flags);
    const int e = errno;
    ::close(fd);
    fd = next;
    errno = e;
  }
  return fd;
}

}  // namespace

folder::folder(const std::string& dos_path) {
  fd_ = open_folder(host_path(dos_path));
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  const int list_fd = dup(fd_);
  DIR* dir = list_fd < 0 ? nullptr : fdopendir(list_fd);
  if (dir == nullptr) {
    error_ = errno;
    if (list_fd >= 0) ::close(list_fd);
    return;
  }
  // One pass over the folder. The type comes with the name where the file
  // system gives it, so a large folder costs no status call per file.
  while (const dirent* d = readdir(dir)) {
    if (!dos_names::valid_83(d->d_name)) continue;
    if (d->d_type != DT_REG) {
      struct stat st;
      if (d->d_type != DT_UNKNOWN || fstatat(fd_, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISREG(st.st_mode)) {
        continue;
      }
    }
    std::string dos_name = dos_names::upper(d->d_name);
    const auto [it, added] = by_dos_name_.try_emplace(dos_name, entries_.size());
    if (added) {
      entries_.push_back(entry{std::move(dos_name), d->d_name});
    } else if (entries_[it->second].real_name > d->d_name) {
      entries_[it->second].real_name = d->d_name;
    }
  }
  closedir(dir);
}

folder::~folder() {
  if (fd_ >= 0) ::close(fd_);
}

entry* folder::find(std::string_view name) {
  const auto it = by_dos_name_.find(dos_names::upper(name));
  if (it == by_dos_name_.end() || entries_[it->second].removed) return nullptr;
  return &entries_[it->second];
}

std::vector<entry*> folder::matching(std::string_view pattern) {
  std::vector<entry*> found;
  for (entry& e : entries_) {
    if (!e.removed && dos_names::matches(pattern, e.dos_name)) found.push_back(&e);
  }
  std::sort(found.begin(), found.end(),
            [](const entry* a, const entry* b) { return a->real_name < b->real_name; });
  return found;
}

bool folder::status(const entry& e, struct stat* st) const {
  return fstatat(fd_, e.real_name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace dos_view
