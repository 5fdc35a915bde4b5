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
  std::vector<std::string> names;
  while (const dirent* d = readdir(dir)) {
    if (dos_names::valid_83(d->d_name)) names.emplace_back(d->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string dos_name = dos_names::upper(name);
    if (by_dos_name_.count(dos_name) != 0) continue;
    struct stat st;
    if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    by_dos_name_[dos_name] = entries_.size();
    entries_.push_back(entry{dos_name, name, static_cast<uint64_t>(st.st_size), st.st_mtime});
  }
}

folder::~folder() {
  if (fd_ >= 0) ::close(fd_);
}

entry* folder::find(const std::string& name) {
  const auto it = by_dos_name_.find(dos_names::upper(name));
  if (it == by_dos_name_.end() || entries_[it->second].removed) return nullptr;
  return &entries_[it->second];
}

}  // namespace dos_view
