// A sysop's nodelist folder night after night, for the tests that run the
// program on it each night (the simulated PC, the host): each night a daily
// list and its diff may arrive, or the download fails (cut short, a web
// page, an empty file, nothing at all). The model knows what must be left
// after a run and the code the run must end with.
#pragma once

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/nodelist_maker.h"

namespace nightly {

struct date {
  int year, day;
  bool after(const date& o) const { return year > o.year || (year == o.year && day > o.day); }
  bool operator==(const date& o) const { return year == o.year && day == o.day; }
};

inline bool leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline date next(date d) {
  if (++d.day > (leap(d.year) ? 366 : 365)) return date{d.year + 1, 1};
  return d;
}

// "NODELIST.005", in the case given.
inline std::string name(const std::string& list, int day) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", day % 1000);
  return list + "." + digits;
}

inline std::string first_line(const std::string& bytes) {
  return bytes.substr(0, bytes.find('\n') + 1);
}

enum class kind { whole_list, cut_list, web_page, empty_file, diff };

struct file {
  kind what;
  date came;

  std::string bytes() const {
    const std::string list = made_nodelist(came.day, came.year);
    switch (what) {
      case kind::whole_list:
        return list;
      case kind::cut_list:
        return list.substr(0, list.size() / 2);
      case kind::web_page:
        return "<html><body>404 Not Found</body></html>\r\n";
      case kind::empty_file:
        return "";
      case kind::diff:
        break;
    }
    // The diff that makes the day's list from the day before's: the old
    // list's first line, then one line replaced by the new list's header.
    const std::string before = made_nodelist(came.day > 1 ? came.day - 1 : 1, came.year);
    return first_line(before) + "D1\r\nA1\r\n" + first_line(list) + "\x1a";
  }
};

class folder {
 public:
  folder(const std::string& list, const std::string& diffs, unsigned seed)
      : list_(list), diffs_(diffs), random_(seed) {}

  // What arrives on the night: mostly a whole list and its diff; some
  // nights nothing at all.
  void arrive(const date& night) {
    const int roll = static_cast<int>(random_() % 100);
    if (roll >= 92) return;
    const kind k = roll < 80   ? kind::whole_list
                   : roll < 84 ? kind::cut_list
                   : roll < 88 ? kind::web_page
                               : kind::empty_file;
    files_[name(list_, night.day)] = file{k, night};
    files_[name(diffs_, night.day)] = file{kind::diff, night};
    if (k == kind::whole_list) kept_ = night;
  }

  const std::map<std::string, file>& files() const { return files_; }

  // What the run must leave: the list kept, and whatever came after it.
  std::vector<std::string> expected_left() const {
    std::vector<std::string> left;
    for (const auto& [n, f] : files_) {
      if (f.came.after(kept_) || (f.what == kind::whole_list && f.came == kept_)) left.push_back(n);
    }
    return left;
  }

  // 82 where a list file that came after the list kept is amiss (an empty
  // one is a download under way, and says nothing); else 0.
  int expected_code() const {
    for (const auto& [n, f] : files_) {
      if (f.came.after(kept_) && (f.what == kind::cut_list || f.what == kind::web_page)) return 82;
    }
    return 0;
  }

  // The files the run left, for the next night.
  void keep_only(const std::vector<std::string>& left) {
    std::map<std::string, file> still;
    for (const std::string& n : left) still[n] = files_.at(n);
    files_ = still;
  }

 private:
  std::string list_, diffs_;
  std::mt19937 random_;
  std::map<std::string, file> files_;
  date kept_{0, 0};
};

}  // namespace nightly
