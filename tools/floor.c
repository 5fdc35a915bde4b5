/* The floor tools/bench measures tarnsweep against: the same rule on the
 * same folder in as little work as a Linux program can do it. It keeps a
 * copy of the rule of its own, written again here on purpose: a peer that
 * shared the program's code would measure nothing. One pass over
 * the folder (readdir, one getdents64 call per buffer); a copy is a regular
 * file of at least one byte named nodelist.001 to nodelist.366, case
 * ignored, checked with one fstatat; where two copies lie 100 to 265 days
 * apart nothing is deleted (exit 80); a copy its owner may not write stops
 * the run (exit 75), as it does tarnsweep's; every copy but the newest goes
 * with one unlinkat, oldest first. No screen, no listing file, no
 * interpreter. Built by the bench with the system's C compiler. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

enum { first_day = 1, last_day = 366, wrap = 100, widest_unclear = 265 };

static char names[last_day + 1][16]; /* the name as it stands, "" for none */

static int day_of(const char* name) {
  if (strncasecmp(name, "nodelist.", 9) != 0) return 0;
  const char* d = name + 9;
  if (d[0] < '0' || d[0] > '9' || d[1] < '0' || d[1] > '9' || d[2] < '0' || d[2] > '9' ||
      d[3] != '\0') {
    return 0;
  }
  const int day = (d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0');
  return day >= first_day && day <= last_day ? day : 0;
}

/* Below a distance of 100 the higher day is the newer, at 100 or more the lower. */
static int newer(int day, int than) {
  const int distance = day > than ? day - than : than - day;
  return distance < wrap ? day > than : day < than;
}

int main(void) {
  const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = folder < 0 ? NULL : fdopendir(dup(folder));
  if (dir == NULL) return 53;
  const struct dirent* d;
  while ((d = readdir(dir)) != NULL) {
    const int day = day_of(d->d_name);
    if (day == 0 || names[day][0] != '\0') continue;
    struct stat st;
    if (fstatat(folder, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size == 0) {
      continue;
    }
    if ((st.st_mode & S_IWUSR) == 0) return 75;
    strcpy(names[day], d->d_name);
  }
  closedir(dir);

  /* Every day within 100 of the lowest, or more than 265 above it; and the
   * highest of the first group more than 265 below the lowest of the second. */
  int lowest = 0, highest_early = 0, lowest_late = 0;
  for (int day = first_day; day <= last_day; ++day) {
    if (names[day][0] == '\0') continue;
    if (lowest == 0) lowest = day;
    const int above = day - lowest;
    if (above < wrap) {
      highest_early = day;
    } else if (above <= widest_unclear) {
      return 80;
    } else if (lowest_late == 0) {
      lowest_late = day;
    }
  }
  if (lowest_late != 0 && lowest_late - highest_early <= widest_unclear) return 80;

  int newest = 0;
  for (int day = first_day; day <= last_day; ++day) {
    if (names[day][0] != '\0' && (newest == 0 || newer(day, newest))) newest = day;
  }
  if (newest == 0) return 0;
  for (int day = newest % last_day + 1; day != newest; day = day % last_day + 1) {
    if (names[day][0] != '\0' && unlinkat(folder, names[day], 0) != 0) return 75;
  }
  return 0;
}
