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

// The interpreter's message, in DOS's words.
int refuse(const char* message) {
  std::fprintf(stderr, "%s\n", message);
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

}  // namespace

std::string dir_command::listing(host_folder::view& here, std::string_view pattern) {
  std::vector<dir_listing::entry> files;
  for (host_folder::dos_file* f : here.matching(pattern)) {
    const struct stat& st = f->seen()->status;
    std::tm t{};
    localtime_r(&st.st_mtime, &t);
    const dir_listing::stamp when{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
    files.push_back({f->dos_name, static_cast<uint64_t>(st.st_size), when});
  }
  return dir_listing::listing(folder_name(), files, files.empty() ? 0 : free_bytes());
}

namespace {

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

// The name a listing is written under where the filesystem has no nameless
// files: DOS cannot see it.
constexpr char hidden_listing[] = ".tarnsweep-listing";

// A nameless file can have no name where the filesystem does not know them.
bool no_nameless_files(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Starts the listing for FILE in the current directory as a new file. The
// rename at the end replaces whatever that is not a folder stands at FILE's
// name (a file that DOS takes for the same name, a link, a FIFO, a device)
// without ever opening it, so that another name of the same file (a hard
// link) is never written into and nothing outside the folder is reached.
bool start_target(host_folder::view& here, const std::string& name, pending_target* out) {
  // The listing takes the name as given; a file that DOS takes for the same
  // name in another case goes once the listing is in place.
  host_folder::dos_file* existing = here.named(name, true);
  out->target = name;
  if (existing != nullptr && existing->seen()->name != name) {
    out->other_case = existing->seen()->name;
  }
  // What a run killed on the way left under the hidden name goes first,
  // whichever way this listing is written.
  unlink(hidden_listing);
  // A nameless file is linked in through /proc, which a container may lack.
  int error = EOPNOTSUPP;
  if (access("/proc/self/fd", F_OK) == 0) {
    out->fd = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    error = errno;
  }
  // Else under one fixed hidden name, so that what a run killed on the way
  // left there is removed by the next; made new, never opened through a
  // link. Two runs on one machine never meet here: the program's lock keeps
  // them apart.
  if (out->fd < 0 && no_nameless_files(error)) {
    out->fd = open(hidden_listing, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out->fd >= 0) out->temporary = hidden_listing;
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

namespace {

// The pattern and the redirection target of "dir [PATTERN] [> FILE]"; false,
// with DOS's message in *refusal, where text is no such command.
bool parse(const std::string& text, std::string* pattern, std::string* target,
           const char** refusal) {
  const size_t arrow = text.find('>');
  const std::vector<std::string> command = words(text.substr(0, arrow));
  *refusal = "Bad command or file name";
  if (command.empty() || dos_names::upper(command[0]) != "DIR" || command.size() > 2) return false;
  *pattern = command.size() == 2 ? command[1] : "*.*";
  // Only the current directory is listed.
  *refusal = "Invalid directory";
  if (!dos_names::folder_part(*pattern).empty()) return false;
  *target = arrow == std::string::npos ? "" : trim(text.substr(arrow + 1));
  *refusal = "File creation error";
  return arrow == std::string::npos ||
         (!target->empty() && target->find_first_of("/\\ >") == std::string::npos);
}

}  // namespace

bool dir_command::listing_of(host_folder::view& here, const std::string& text, std::string* out) {
  std::string pattern, target;
  const char* refusal;
  if (!parse(text, &pattern, &target, &refusal)) return false;
  *out = listing(here, pattern);
  return true;
}

int dir_command::run(const std::string& text) {
  std::string pattern, target;
  const char* refusal;
  if (!parse(text, &pattern, &target, &refusal)) return refuse(refusal);
  host_folder::view here;
  const std::string lines = listing(here, pattern);
  if (target.empty()) return host_io::write_all(STDOUT_FILENO, lines) ? 0 : refuse("Write failure");
  // The target is looked for in a view of its own: the listing's reading
  // kept only the names the pattern takes in.
  host_folder::view target_folder;
  pending_target pending;
  if (!start_target(target_folder, target, &pending)) return refuse("File creation error");
  const bool written = host_io::write_all(pending.fd, lines);
  if (!finish_target(&pending, written)) {
    return refuse(written ? "File creation error" : "Write failure");
  }
  return 0;
}
