// A small command interpreter for the Linux host, started as COMSPEC with
// "/C" and a command. It knows one command, "dir PATTERN", whose listing has
// the layout of the DOS 3 dir, written to standard output or, with
// "> FILE", into FILE in the current directory.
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

#include "platform/dir_listing.h"
#include "platform/dos_names.h"
#include "platform/posix/dos_view.h"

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

std::string listing(dos_view::folder& folder, const std::string& pattern) {
  const std::string name_pattern(dos_names::name_part(pattern));
  std::string out = dir_listing::header(folder_name());
  int count = 0;
  for (const dos_view::entry* e : folder.matching(name_pattern)) {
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

// Opens FILE in the current directory for writing, replacing a file that DOS
// would take for the same name, never through a symbolic link: a link in its
// place is removed and a new file written. As in DOS, a new FILE stands in
// the listing that is written into it.
int open_target(dos_view::folder& here, const std::string& name) {
  const dos_view::entry* existing = here.find(name);
  const std::string real = existing ? existing->real_name : name;
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(real.c_str(), flags, 0666);
  if (fd < 0 && errno == ELOOP && unlink(real.c_str()) == 0) fd = open(real.c_str(), flags, 0666);
  if (fd >= 0 && existing == nullptr) here.add(real);
  return fd;
}

bool write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "/C") != 0 && std::strcmp(argv[1], "/c") != 0)) {
    return refuse("Usage: dosshell /C COMMAND");
  }
  const std::string text = argv[2];
  const size_t arrow = text.find('>');
  const std::vector<std::string> command = words(text.substr(0, arrow));
  if (command.empty() || dos_names::upper(command[0]) != "DIR" || command.size() > 2) {
    return refuse("Bad command or file name");
  }
  const std::string pattern = command.size() == 2 ? command[1] : "*.*";

  // The current directory is read once, for the target and the listing alike.
  dos_view::folder here{""};
  const std::string pattern_folder(dos_names::folder_part(pattern));
  dos_view::folder elsewhere{pattern_folder};
  dos_view::folder& listed = pattern_folder.empty() ? here : elsewhere;
  // Of a large folder, only the names that can matter are kept.
  listed.only_for(dos_names::name_part(pattern));

  int fd = STDOUT_FILENO;
  if (arrow != std::string::npos) {
    const std::string target = trim(text.substr(arrow + 1));
    if (target.empty() || target.find_first_of("/\\ >") != std::string::npos) {
      return refuse("File creation error");
    }
    here.only_for(target);
    fd = open_target(here, target);
    if (fd < 0) return refuse("File creation error");
  }
  const bool written = write_all(fd, listing(listed, pattern));
  if (fd != STDOUT_FILENO) close(fd);
  return written ? 0 : refuse("Write failure");
}
