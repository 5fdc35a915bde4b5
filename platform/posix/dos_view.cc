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

bool folder::wanted(const dos_names::directory_name& form) const {
  if (wanted_.empty()) return true;
  for (const dos_names::directory_name& pattern : wanted_) {
    if (dos_names::matches(pattern, form)) return true;
  }
  return false;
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
  constexpr size_t most_patterns_at_once = 64;
  const bool early = wanted_.size() <= most_patterns_at_once;
  while (const dirent* d = readdir(dir)) {
    dos_names::directory_name form;
    if (early ? !dos_names::host_form(d->d_name, wanted_.data(), wanted_.size(), &form)
              : !dos_names::host_form(d->d_name, &form) || !wanted(form)) {
      continue;
    }
    if (d->d_type != DT_REG) {
      struct stat st;
      if (d->d_type != DT_UNKNOWN || fstatat(fd_, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISREG(st.st_mode)) {
        continue;
      }
    }
    entries_.push_back(entry{dos_names::upper(d->d_name), d->d_name, form});
  }
  closedir(dir);
}

namespace {

bool by_form_then_name(const entry* a, const entry* b) {
  return a->form != b->form ? a->form < b->form : a->real_name < b->real_name;
}

// Sorts by form, which is the order of the DOS names, and keeps, of the
// names that differ only in case, the first in byte order.
void keep_first_of_each_form(std::vector<entry*>* v) {
  std::sort(v->begin(), v->end(), by_form_then_name);
  v->erase(std::unique(v->begin(), v->end(),
                       [](const entry* a, const entry* b) { return a->form == b->form; }),
           v->end());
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
  std::string lower = given;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  const std::string candidates[] = {dos_names::upper(given), given, lower};
  for (size_t i = 0; i < 3; ++i) {
    const std::string& candidate = candidates[i];
    // A name already asked for is not asked for again: the answer would be the same.
    if ((i > 0 && candidate == candidates[0]) || (i > 1 && candidate == candidates[1])) continue;
    struct stat st;
    if (!dos_names::valid_83(candidate) || dos_names::directory_form(candidate) != form) continue;
    if (fstatat(fd_, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    named_.push_back(entry{dos_names::upper(candidate), candidate, form, false, true, st.st_mode});
    by_form_[form].named = &named_.back();
    return &named_.back();
  }
  return nullptr;
}

size_t folder::form_hash::operator()(const dos_names::directory_name& form) const {
  // The eleven bytes as two words, mixed by one multiplication.
  uint64_t low = 0, high = 0;
  __builtin_memcpy(&low, form.data(), 8);
  __builtin_memcpy(&high, form.data() + 8, 3);
  const uint64_t h = (low ^ (high << 40 | high >> 24)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

// Of the entries with one form, the index keeps the first in byte order of
// their host names; of equal names, the first read.
void folder::index_listed(entry* e) {
  slot& s = by_form_[e->form];
  if (s.listed == nullptr || e->real_name < s.listed->real_name) s.listed = e;
  s.listed_known = true;
}

entry* folder::scanned(const dos_names::directory_name& form) {
  if (!read_) return nullptr;
  const auto it = by_form_.find(form);
  if (it != by_form_.end() && (indexed_ || it->second.listed_known)) return it->second.listed;
  if (indexed_) return nullptr;
  // A few look-ups cost a pass over the entries each, and the index keeps
  // what they found; more make taking every entry into the index worth it.
  // Both give the same answer: a form looked up already holds the first of
  // its entries, which taking them all in again leaves as it is.
  constexpr int scans_before_index = 8;
  if (++scans_ <= scans_before_index) {
    slot& s = by_form_[form];
    for (entry& e : entries_) {
      if (e.form == form) index_listed(&e);
    }
    s.listed_known = true;
    return s.listed;
  }
  indexed_ = true;
  by_form_.reserve(by_form_.size() + entries_.size());
  for (entry& e : entries_) index_listed(&e);
  return scanned(form);
}

entry* folder::find_by_name(std::string_view name) {
  // A file found by name once is found again without asking the host, until
  // it is deleted.
  const dos_names::directory_name form = dos_names::directory_form(name);
  const auto it = by_form_.find(form);
  if (it != by_form_.end() && it->second.named != nullptr) {
    return it->second.named->removed ? nullptr : it->second.named;
  }
  return probe(name, form);
}

entry* folder::find(std::string_view name) {
  if (entry* e = find_by_name(name)) return e;
  const dos_names::directory_name form = dos_names::directory_form(name);
  const auto it = by_form_.find(form);
  // A name once found, and deleted since, is not searched for again.
  if (by_name_only_ || (it != by_form_.end() && it->second.named != nullptr)) return nullptr;
  read_entries();
  entry* e = scanned(form);
  return e == nullptr || e->removed ? nullptr : e;
}

std::vector<entry*> folder::matching(std::string_view pattern) {
  std::vector<entry*> found;
  if (pattern.find_first_of("?*") == std::string_view::npos) {
    if (entry* e = find(pattern)) found.push_back(e);
    return found;
  }
  read_entries();
  const dos_names::directory_name p = dos_names::directory_form(pattern);
  for (entry& e : entries_) {
    if (!e.removed && dos_names::matches(p, e.form)) found.push_back(&e);
  }
  keep_first_of_each_form(&found);
  return found;
}

bool folder::status_now(entry* e, mode_t* mode) const {
  if (e->fresh_mode) {
    e->fresh_mode = false;
    *mode = e->mode;
    return true;
  }
  struct stat st;
  if (!status(*e, &st)) return false;
  *mode = st.st_mode;
  return true;
}

bool folder::status(const entry& e, struct stat* st) const {
  return fstatat(fd_, e.real_name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

void folder::forget(const entry& e) {
  // A file found by its name may also stand among those read from the folder.
  entry* s = scanned(e.form);
  if (s != nullptr && s->real_name == e.real_name) s->removed = true;
}

}  // namespace dos_view
