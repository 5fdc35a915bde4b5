// The one command of the host's own command interpreter, "dir PATTERN",
// written as the DOS 3 dir writes it.
#include "platform/posix/dir_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/posix/dos_view.h"
#include "platform/posix/host_io.h"
#include "platform/shared/dir_listing.h"
#include "platform/shared/dos_names.h"

namespace {

constexpr size_t longest_folder_name = 64;

std::string trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while ((i = s.find_first_not_of(" \t", i)) != std::string::npos) {
    const size_t end = s.find_first_of(" \t", i);
    out.push_back(s.substr(i, end - i));
    i = end;
  }
  return out;
}

// The interpreter's message, in DOS's words; errno stays as the failed
// call left it, for a caller in the same process to tell why.
int refuse(const char* message) {
  const int e = errno;
  std::fprintf(stderr, "%s\n", message);
  errno = e;
  return 1;
}

// The last part of the current directory, as the directory line shows it.
std::string folder_name() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "";
  std::string path = buffer;
  const size_t slash = path.find_last_of('/');
  std::string name = dos_names::upper(path.substr(slash + 1));
  if (name.size() > longest_folder_name) name.resize(longest_folder_name);
  return name;
}

uint64_t free_bytes() {
  struct statvfs fs;
  if (statvfs(".", &fs) != 0) return 0;
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

std::string listing(dos_view::folder& folder, const std::string& pattern) {
  const std::string name_pattern(dos_names::name_part(pattern));
  std::string out = dir_listing::header(folder_name());
  int count = 0;
  for (dos_view::entry* e : folder.matching(name_pattern)) {
    struct stat st;
    if (!folder.status(*e, &st)) continue;
    std::tm t{};
    localtime_r(&st.st_mtime, &t);
    const dir_listing::stamp when{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
    out += dir_listing::file_line(e->dos_name, static_cast<uint64_t>(st.st_size), when);
    ++count;
  }
  return out + (count == 0 ? dir_listing::not_found() : dir_listing::closing(count, free_bytes()));
}

// A listing on its way into FILE: written into a file of the same folder
// that has no name, and linked in at FILE only once it is complete, so that
// an interpreter killed on the way leaves nothing behind. Where the
// filesystem has no nameless files, under a name that DOS cannot see,
// renamed over FILE at the end.
struct pending_target {
  std::string temporary;  // "" for a nameless file
  std::string target;
  std::string other_case;  // the same DOS name in another case, to remove
  int fd = -1;
};

// The permissions of a new ordinary file, and its owner may always write it:
// the listing is the program's own, and the next run must be able to delete
// it whatever the umask.
void make_ordinary(int fd) {
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, (0666 & ~mask) | S_IRUSR | S_IWUSR);
}

// A nameless file can have no name where the filesystem does not know them.
bool no_nameless_files(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Starts the listing for FILE in the current directory as a new file. The
// rename at the end replaces whatever that is not a folder stands at FILE's
// name (a file that DOS takes for the same name, a link, a FIFO, a device)
// without ever opening it, so that another name of the same file (a hard
// link) is never written into and nothing outside the folder is reached.
bool start_target(dos_view::folder& here, const std::string& name, pending_target* out) {
  // The listing takes the name as given; a file that DOS takes for the same
  // name in another case goes once the listing is in place.
  const dos_view::entry* existing = here.find(name);
  out->target = name;
  if (existing != nullptr && existing->real_name != name) out->other_case = existing->real_name;
  // A nameless file is linked in through /proc, which a container may lack.
  int error = EOPNOTSUPP;
  if (access("/proc/self/fd", F_OK) == 0) {
    out->fd = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    error = errno;
  }
  if (out->fd < 0 && no_nameless_files(error)) {
    char temporary[] = ".tarnsweep-listing-XXXXXX";
    out->fd = mkostemp(temporary, O_CLOEXEC);
    if (out->fd >= 0) out->temporary = temporary;
  }
  if (out->fd < 0) return false;
  make_ordinary(out->fd);
  return true;
}

// Gives the nameless file of fd the name target, taking the name from
// whatever stands there (a file, a link, a FIFO) without opening it.
bool link_in(int fd, const std::string& target) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < 8; ++tries) {
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != EEXIST || (unlink(target.c_str()) != 0 && errno != ENOENT)) return false;
  }
  return false;
}

// Puts the complete listing in place; where anything failed, removes what was
// written, so that no partial listing is ever left to be read.
bool finish_target(pending_target* t, bool written) {
  if (t->temporary.empty()) {
    // A nameless file goes with its descriptor where it was never linked in.
    const bool linked = written && link_in(t->fd, t->target);
    const bool closed = close(t->fd) == 0;
    if (linked && !closed) unlink(t->target.c_str());
    if (!linked || !closed) return false;
  } else {
    const bool closed = close(t->fd) == 0;
    if (!written || !closed || rename(t->temporary.c_str(), t->target.c_str()) != 0) {
      unlink(t->temporary.c_str());
      return false;
    }
  }
  if (!t->other_case.empty()) unlink(t->other_case.c_str());
  return true;
}

}  // namespace

int dir_command::run(const std::string& text, dos_view::folder* current) {
  const size_t arrow = text.find('>');
  const std::vector<std::string> command = words(text.substr(0, arrow));
  if (command.empty() || dos_names::upper(command[0]) != "DIR" || command.size() > 2) {
    return refuse("Bad command or file name");
  }
  const std::string pattern = command.size() == 2 ? command[1] : "*.*";

  // The current directory is read once, for the target and the listing alike.
  dos_view::folder own_view{""};
  dos_view::folder& here = current != nullptr ? *current : own_view;
  const std::string pattern_folder(dos_names::folder_part(pattern));
  dos_view::folder elsewhere{pattern_folder};
  dos_view::folder& listed = pattern_folder.empty() ? here : elsewhere;
  // Of a large folder, only the names that can matter are kept.
  listed.only_for(dos_names::name_part(pattern));

  if (arrow == std::string::npos) {
    return host_io::write_all(STDOUT_FILENO, listing(listed, pattern)) ? 0
                                                                       : refuse("Write failure");
  }
  const std::string target = trim(text.substr(arrow + 1));
  if (target.empty() || target.find_first_of("/\\ >") != std::string::npos) {
    return refuse("File creation error");
  }
  here.only_for(target);
  pending_target pending;
  if (!start_target(here, target, &pending)) return refuse("File creation error");
  const bool written = host_io::write_all(pending.fd, listing(listed, pattern));
  if (!finish_target(&pending, written))
    return refuse(written ? "File creation error" : "Write failure");
  // The listing is the one file this command made: where the pattern does
  // not take it in, the folder as read is still the folder for the pattern.
  const dos_names::directory_name target_form = dos_names::directory_form(target);
  if (&listed == &here &&
      !dos_names::matches(dos_names::directory_form(dos_names::name_part(pattern)), target_form)) {
    here.trust_read_for(dos_names::name_part(pattern));
  }
  return 0;
}
