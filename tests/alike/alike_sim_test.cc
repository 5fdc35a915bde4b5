// The backends-alike table (tests/alike/folders.txt) on the simulated PC:
// each row run whole, the files left, the last screen line and the exit code
// as the row says. tests/alike/alike_test.py runs the same rows on the Linux
// host and in DOSBox.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/locations.h"
#include "tests/nodelist_maker.h"
#include "tests/report_text.h"
#include "tests/sim_fixture.h"

namespace {

struct file {
  std::string name;
  char kind = ' ';  // '!' read-only, '=' empty, '/' a folder, ' ' a plain copy, ':' a nodelist
  // A generated nodelist: NAME:YEAR, its day the name's; ":cut" after it
  // keeps only the first half of its bytes, a download cut short.
  int year = 0;
  bool cut = false;
};

// The bytes of a generated nodelist, as alike_test.py makes them.
std::string generated(const file& f) {
  nodelist_recipe recipe;
  recipe.day = std::stoi(f.name.substr(f.name.find('.') + 1));
  recipe.year = f.year;
  std::string bytes = make_nodelist(recipe);
  if (f.cut) bytes.resize(bytes.size() / 2);
  return bytes;
}

struct row {
  std::string name;
  std::vector<file> files;
  bool no_comspec = false;
  std::string list;  // the list's name, given on the command line
  std::vector<std::string> left;
  std::string last;  // as the screen shows it
  int exit_code = -1;
  std::vector<std::string> not_on;  // the backends that cannot show it
  std::string error;                // what is wrong with the row, "" for nothing

  bool shown_on(const std::string& backend) const {
    return std::find(not_on.begin(), not_on.end(), backend) == not_on.end();
  }
};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// "Done." as it stands; "report ERROR LOCATION" as the failure report, its
// closing blank not shown, LOCATION a name in base/locations.h.
std::string last_line(const std::string& value, std::string* error) {
  const std::vector<std::string> w = words(value);
  if (w.empty() || w[0] != "report") return value;
  if (w.size() != 3) {
    *error = "a report needs an error number and a location: " + value;
    return value;
  }
  for (const locations::named_location& l : locations::all) {
    if (w[2] == l.name) return report_text(std::stoi(w[1]), l.value);
  }
  *error = "no location named " + w[2];
  return value;
}

std::vector<std::string> words_split(const std::string& w, char by) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = w.find(by, from)) != std::string::npos; from = at + 1) {
    parts.push_back(w.substr(from, at - from));
  }
  parts.push_back(w.substr(from));
  return parts;
}

void take(row* r, const std::string& key, const std::string& value) {
  if (key == "row") {
    r->name = value;
  } else if (key == "files") {
    for (std::string w : words(value)) {
      char kind = ' ';
      if (w.find(':') != std::string::npos) {
        const std::vector<std::string> parts = words_split(w, ':');
        r->files.push_back(
            file{parts[0], ':', std::stoi(parts.at(1)), parts.size() > 2 && parts[2] == "cut"});
        continue;
      }
      if (!w.empty() && (w.back() == '!' || w.back() == '=' || w.back() == '/')) {
        kind = w.back();
        w.pop_back();
      }
      r->files.push_back(file{w, kind});
    }
  } else if (key == "comspec") {
    r->no_comspec = value == "none";
    if (value != "none" && value != "stand-in") r->error = "comspec is stand-in or none";
  } else if (key == "list") {
    r->list = value;
  } else if (key == "left") {
    r->left = words(value);
  } else if (key == "last") {
    r->last = last_line(value, &r->error);
  } else if (key == "exit") {
    r->exit_code = std::stoi(value);
  } else if (key == "not on") {
    r->not_on.push_back(value.substr(0, value.find(':')));
  } else {
    r->error = "unknown key " + key;
  }
}

// The rows of the table at path; none where it cannot be read.
std::vector<row> read_table(const std::string& path) {
  std::ifstream in(path);
  std::vector<row> rows;
  row current;
  bool open = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '#') continue;
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (open) rows.push_back(current);
      current = row{};
      open = false;
      continue;
    }
    const size_t colon = line.find(':');
    const std::string key = line.substr(0, colon);
    const size_t start = colon == std::string::npos ? line.size() : colon + 1;
    const size_t first = line.find_first_not_of(' ', start);
    take(&current, key, first == std::string::npos ? "" : line.substr(first));
    open = true;
  }
  if (open) rows.push_back(current);
  return rows;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
  for (std::string& n : names) n = upper(n);
  std::sort(names.begin(), names.end());
  return names;
}

// The last screen row that is not blank.
std::string last_screen_line() {
  for (int r = sim::machine().screen_rows - 1; r >= 0; --r) {
    const std::string text = sim::row_text(r);
    if (!text.empty()) return text;
  }
  return "";
}

TEST(Alike, EveryRowOnTheSimulatedPc) {
  const std::vector<row> rows = read_table(ALIKE_TABLE);
  ASSERT_FALSE(rows.empty()) << ALIKE_TABLE;
  for (const row& r : rows) {
    ASSERT_EQ(r.error, "") << r.name;
    if (!r.shown_on("sim")) continue;
    sim::reset();
    // The directory in the order of the DOS names, as the other backends list it.
    std::vector<file> files = r.files;
    std::sort(files.begin(), files.end(),
              [](const file& a, const file& b) { return upper(a.name) < upper(b.name); });
    for (const file& f : files) {
      if (f.kind == '/') {
        sim::add_folder(f.name);
      } else {
        sim::add_file(f.name,
                      f.kind == ':'   ? generated(f)
                      : f.kind == '=' ? ""
                                      : "nodelist\r\n",
                      f.kind == '!');
      }
    }
    if (r.no_comspec) sim::machine().environment = {{"COMSPEC", ""}};
    // As DOS keeps the command tail: a blank, then the argument.
    if (!r.list.empty()) sim::machine().command_tail = " " + r.list;
    EXPECT_EQ(sim::run(), r.exit_code) << r.name;
    EXPECT_EQ(sorted(sim::file_names()), sorted(r.left)) << r.name;
    EXPECT_EQ(last_screen_line(), r.last) << r.name;
  }
}

}  // namespace
