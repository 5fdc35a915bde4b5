#include "platform/posix/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host_folder {

namespace {

// The name without its padding: trailing blanks in either part go.
std::string unpadded(std::string_view name) {
  const size_t dot = name.find('.');
  std::string base(name.substr(0, dot));
  base.erase(base.find_last_not_of(' ') + 1);
  if (dot == std::string_view::npos) return base;
  std::string ext(name.substr(dot + 1));
  ext.erase(ext.find_last_not_of(' ') + 1);
  return ext.empty() ? base : base + "." + ext;
}

// The pattern of every name with the same base as form: "NODELIST.???".
dos_names::directory_name same_base(dos_names::directory_name form) {
  std::fill(form.begin() + 8, form.end(), '?');
  return form;
}

// A name in capitals, as given and in small letters, each once, where it
// is a valid 8.3 name.
std::vector<std::string> three_forms(std::string_view name) {
  const std::string given = unpadded(name);
  std::vector<std::string> forms;
  for (const std::string& f : {dos_names::upper(given), given, dos_names::lower(given)}) {
    if (dos_names::valid_83(f) && std::find(forms.begin(), forms.end(), f) == forms.end()) {
      forms.push_back(f);
    }
  }
  return forms;
}

}  // namespace

view::view() {
  fd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) error_ = errno;
}

view::~view() {
  if (fd_ >= 0) close(fd_);
}

bool view::answered_by_reading(const form& f) const {
  return read_ && dos_names::matches(read_for_, f);
}

dos_file* view::named(std::string_view name, bool every_file) {
  const form f = dos_names::directory_form(name);
  if (every_file) read(same_base(f));
  if (!answered_by_reading(f) && names_.find(f) == names_.end()) probe(name, f);
  const auto it = names_.find(f);
  return it == names_.end() || it->second.files.empty() ? nullptr : &it->second;
}

// Asks the host for the name in its three forms; the first that is a
// regular file is the one DOS sees. A miss is kept too, as a name without
// files, so that it is not asked for again.
dos_file* view::probe(std::string_view name, const form& f) {
  dos_file& entry = names_[f];
  if (fd_ < 0) return nullptr;
  for (const std::string& candidate : three_forms(name)) {
    struct stat st;
    if (fstatat(fd_, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    entry.dos_name = dos_names::upper(candidate);
    entry.files.push_back(file{candidate, st});
    return &entry;
  }
  return nullptr;
}

int view::remove_other_kinds(std::string_view name, bool* regular_there) {
  *regular_there = false;
  for (const std::string& candidate : three_forms(name)) {
    struct stat st;
    if (fstatat(fd_, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) *regular_there = true;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) continue;
    if (unlinkat(fd_, candidate.c_str(), 0) != 0) return errno;
  }
  return 0;
}

// One pass over the folder, keeping the names that pattern matches: most
// names of a large folder are ruled out by their first bytes, and cost no
// status call. What the map held for those names gives way to the reading.
void view::read(const form& pattern) {
  if (read_ || fd_ < 0) return;
  read_ = true;
  read_for_ = pattern;
  for (auto it = names_.begin(); it != names_.end();) {
    it = dos_names::matches(pattern, it->first) ? names_.erase(it) : std::next(it);
  }
  const int list_fd = dup(fd_);
  DIR* dir = list_fd < 0 ? nullptr : fdopendir(list_fd);
  if (dir == nullptr) {
    if (list_fd >= 0) close(list_fd);
    return;
  }
  // The copy of the descriptor shares its place in the folder with the
  // first: an earlier reading (another list's) left it at the end.
  rewinddir(dir);
  while (const dirent* d = readdir(dir)) {
    form f;
    if (!dos_names::host_form(d->d_name, &pattern, 1, &f)) continue;
    if (d->d_type != DT_REG && d->d_type != DT_UNKNOWN) continue;
    struct stat st;
    if (fstatat(fd_, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    dos_file& entry = names_[f];
    entry.dos_name = dos_names::upper(d->d_name);
    entry.files.push_back(file{d->d_name, st});
  }
  closedir(dir);
  for (auto& [f, entry] : names_) {
    std::sort(entry.files.begin(), entry.files.end(),
              [](const file& a, const file& b) { return a.name < b.name; });
  }
}

std::vector<dos_file*> view::matching(std::string_view pattern) {
  const form p = dos_names::directory_form(pattern);
  read(p);
  std::vector<dos_file*> found;
  for (auto& [f, entry] : names_) {
    if (entry.seen() != nullptr && dos_names::matches(p, f)) found.push_back(&entry);
  }
  return found;
}

int view::remove(file& f) {
  if (unlinkat(fd_, f.name.c_str(), 0) != 0) return errno;
  f.gone = true;
  return 0;
}

void view::forget() {
  names_.clear();
  read_ = false;
}

}  // namespace host_folder
