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
 * interpreter. Built by the bench with the system's C compiler.
 *
 * Built with -DCHECKING it is the checking floor: the same pass, and each
 * copy's first block read as the folder is passed, for its header's CRC;
 * the newest copy's body, from the byte after the first LF to the first 1Ah,
 * is summed by slicing-by-8 on from that block, and where it differs from
 * its header's nothing is deleted (exit 82). Only the kept copy is read
 * whole, and each copy is opened once. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef CHECKING
#include <stdint.h>
#include <stdlib.h>
#endif

enum { first_day = 1, last_day = 366, wrap = 100, widest_unclear = 265 };

static char names[last_day + 1][16]; /* the name as it stands, "" for none */

#ifdef CHECKING
enum { first_block = 4096, later_block = 65536, damaged = 82 };

static struct {
  int fd;
  ssize_t length; /* bytes of the first block */
  char bytes[first_block];
} opened[last_day + 1];

static uint16_t tables[8][256];

static void make_tables(void) {
  for (int b = 0; b < 256; ++b) {
    uint16_t crc = (uint16_t)(b << 8);
    for (int bit = 0; bit < 8; ++bit) crc = (uint16_t)(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    tables[0][b] = crc;
  }
  for (int k = 1; k < 8; ++k) {
    for (int b = 0; b < 256; ++b) {
      const uint16_t c = tables[k - 1][b];
      tables[k][b] = (uint16_t)((c << 8) ^ tables[0][c >> 8]);
    }
  }
}

static uint16_t crc16(uint16_t crc, const unsigned char* p, size_t n) {
  for (; n >= 8; n -= 8, p += 8) {
    crc = (uint16_t)(tables[7][p[0] ^ (crc >> 8)] ^ tables[6][p[1] ^ (crc & 0xFF)] ^
                     tables[5][p[2]] ^ tables[4][p[3]] ^ tables[3][p[4]] ^ tables[2][p[5]] ^
                     tables[1][p[6]] ^ tables[0][p[7]]);
  }
  for (; n > 0; --n) crc = (uint16_t)((crc << 8) ^ tables[0][(crc >> 8) ^ *p++]);
  return crc;
}

/* The bytes up to the first 1Ah into the sum; false once it was met. */
static int sum(uint16_t* crc, const char* bytes, size_t n) {
  const char* mark = memchr(bytes, 0x1A, n);
  *crc = crc16(*crc, (const unsigned char*)bytes, mark ? (size_t)(mark - bytes) : n);
  return mark == NULL;
}

/* The newest copy whole: its body's CRC against the number after the first
 * line's last colon. */
static int whole(int day) {
  const char* block = opened[day].bytes;
  const char* lf = memchr(block, '\n', (size_t)opened[day].length);
  if (lf == NULL) return 0;
  const char* colon = lf;
  while (colon > block && *colon != ':') --colon;
  const long stated = strtol(colon + 1, NULL, 10);
  uint16_t crc = 0;
  int more = sum(&crc, lf + 1, (size_t)(block + opened[day].length - lf - 1)) &&
             opened[day].length == first_block;
  static char rest[later_block];
  for (ssize_t n; more && (n = read(opened[day].fd, rest, sizeof rest)) > 0;) more = sum(&crc, rest, (size_t)n);
  return crc == stated;
}
#endif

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
#ifdef CHECKING
    opened[day].fd = openat(folder, d->d_name, O_RDONLY | O_CLOEXEC);
    if (opened[day].fd < 0) return 75;
    opened[day].length = read(opened[day].fd, opened[day].bytes, first_block);
    if (opened[day].length < 0) return 75;
#endif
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
#ifdef CHECKING
  make_tables();
  if (!whole(newest)) return damaged;
#endif
  for (int day = newest % last_day + 1; day != newest; day = day % last_day + 1) {
    if (names[day][0] != '\0' && unlinkat(folder, names[day], 0) != 0) return 75;
  }
  return 0;
}
