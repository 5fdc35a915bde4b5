// The folder as DOS sees it: which host file a DOS name stands for, before and after
// deletions, in a temporary folder.
#include "platform/posix/folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/temp_folder.h"

namespace {

enum class op { ask, find, remove, match };

// One step on the view: ask the host for a name, find it among every file
// of the folder, delete what a name finds, or list what a pattern matches.
// The expected host names are separated by blanks; "" where nothing is found.
struct step {
  op what;
  std::string name;
  std::string expected;
};

struct view_case {
  const char* title;
  // A trailing '/' makes a folder, "name>target" a symbolic link.
  std::vector<std::string> files;
  std::vector<step> steps;
  std::set<std::string> left;
};

// The file DOS sees under each name, by its host name.
std::string joined(const std::vector<host_folder::dos_file*>& names) {
  std::string out;
  for (host_folder::dos_file* d : names) out += (out.empty() ? "" : " ") + d->seen()->name;
  return out;
}

// The file DOS sees under name.
host_folder::file* seen(host_folder::view& f, const std::string& name, bool every_file = true) {
  host_folder::dos_file* d = f.named(name, every_file);
  return d == nullptr ? nullptr : d->seen();
}

std::string run_step(host_folder::view& f, const step& s) {
  switch (s.what) {
    case op::ask: {
      const host_folder::file* e = seen(f, s.name, false);
      return e == nullptr ? "" : e->name;
    }
    case op::find: {
      const host_folder::file* e = seen(f, s.name);
      return e == nullptr ? "" : e->name;
    }
    case op::remove: {
      host_folder::file* e = seen(f, s.name);
      if (e == nullptr || f.remove(*e) != 0) return "";
      return e->name;
    }
    case op::match:
      return joined(f.matching(s.name));
  }
  return "?";
}

std::vector<std::string> numbered(const char* pattern, int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, pattern, i);
    out.push_back(name);
  }
  return out;
}

// A step for each name; expected holds a result for each, or is empty where
// nothing is to be found.
std::vector<step> each(op what, const std::vector<std::string>& names,
                       const std::vector<std::string>& expected = {}) {
  std::vector<step> out;
  for (size_t i = 0; i < names.size(); ++i) {
    out.push_back({what, names[i], expected.empty() ? "" : expected[i]});
  }
  return out;
}

std::vector<step> operator+(std::vector<step> a, const std::vector<step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(HostFolder, FindsWhatDosWouldSee) {
  const std::vector<std::string> mixed = numbered("NODElist.%03d", 1, 20);
  const std::vector<std::string> lower = numbered("nodelist.%03d", 1, 20);
  const view_case cases[] = {
      {"capitals are asked for first",
       {"nodelist.300", "NODELIST.300"},
       {{op::ask, "nodelist.300", "NODELIST.300"}},
       {"nodelist.300", "NODELIST.300"}},
      {"then the name as given",
       {"NodeList.300", "nodelist.300"},
       {{op::ask, "NodeList.300", "NodeList.300"}, {op::ask, "NODELIST.300", "NodeList.300"}},
       {"NodeList.300", "nodelist.300"}},
      {"then small letters",
       {"nodelist.300"},
       {{op::ask, "NODELIST.300", "nodelist.300"}},
       {"nodelist.300"}},
      {"trailing blanks are padding",
       {"nodelist.12", "nodelist.120"},
       {{op::ask, "nodelist.12 ", "nodelist.12"}, {op::ask, "NODELIST.12", "nodelist.12"}},
       {"nodelist.12", "nodelist.120"}},
      {"a name in mixed case is not asked for",
       {"NodeList.300"},
       {{op::ask, "nodelist.300", ""}, {op::find, "nodelist.300", "NodeList.300"}},
       {"NodeList.300"}},
      {"a mixed-case name is found by reading the folder",
       {"NodeList.300", "nodelist.310"},
       {{op::find, "nodelist.300", "NodeList.300"}, {op::find, "nodelist.310", "nodelist.310"}},
       {"NodeList.300", "nodelist.310"}},
      {"of mixed-case names read, the first in byte order",
       {"nodeList.300", "NoDeLiSt.300"},
       {{op::find, "nodelist.300", "NoDeLiSt.300"}, {op::match, "*.*", "NoDeLiSt.300"}},
       {"nodeList.300", "NoDeLiSt.300"}},
      // Twenty look-ups of names that only reading the folder finds, each
      // found, deleted and then no longer found.
      {"many mixed-case names, each deleted once",
       mixed,
       each(op::find, lower, mixed) + each(op::remove, lower, mixed) + each(op::find, lower) +
           std::vector<step>{{op::match, "nodelist.*", ""}},
       {}},
      {"names found by asking, deleted and not found again",
       lower,
       each(op::remove, lower, lower) + each(op::ask, lower) + each(op::find, mixed),
       {}},
      {"a deleted copy leaves the listing",
       {"nodelist.300", "nodelist.310"},
       {{op::match, "nodelist.*", "nodelist.300 nodelist.310"},
        {op::remove, "nodelist.300", "nodelist.300"},
        {op::remove, "nodelist.300", ""},
        {op::match, "nodelist.*", "nodelist.310"}},
       {"nodelist.310"}},
      // A name asked for stands until the folder is read; from then on the
      // reading answers, and it sees the first of the names in byte order.
      {"a name found by asking gives way to the reading",
       {"nodeLIST.300", "NODElist.300"},
       {{op::ask, "nodeLIST.300", "nodeLIST.300"},
        {op::match, "nodelist.*", "NODElist.300"},
        {op::remove, "nodelist.300", "NODElist.300"},
        {op::find, "nodeLIST.300", ""},
        {op::match, "nodelist.*", ""}},
       {"nodeLIST.300"}},
      {"a name outside the reading is still asked for",
       {"nodelist.300", "NEWESTNL.$$$"},
       {{op::match, "nodelist.*", "nodelist.300"}, {op::ask, "newestnl.$$$", "NEWESTNL.$$$"}},
       {"nodelist.300", "NEWESTNL.$$$"}},
      {"a listing in the order of the DOS names, whatever the case",
       {"NODELIST.190", "nodelist.120", "NodeList.150", "nodelist.12", "NODELIST.2"},
       {{op::match, "nodelist.*", "nodelist.12 nodelist.120 NodeList.150 NODELIST.190 NODELIST.2"}},
       {"NODELIST.190", "nodelist.120", "NodeList.150", "nodelist.12", "NODELIST.2"}},
      {"links and folders are not seen",
       {"outside/", "outside/nodelist.300", "nodelist.300>outside/nodelist.300", "nodelist.310/"},
       {{op::find, "nodelist.300", ""},
        {op::find, "nodelist.310", ""},
        {op::match, "nodelist.*", ""}},
       {"outside", "nodelist.300", "nodelist.310"}},
  };
  for (const view_case& c : cases) {
    SCOPED_TRACE(c.title);
    temp_folder t;
    for (const std::string& f : c.files) {
      const size_t arrow = f.find('>');
      if (f.back() == '/') {
        std::filesystem::create_directory(f);
      } else if (arrow != std::string::npos) {
        std::filesystem::create_symlink(f.substr(arrow + 1), f.substr(0, arrow));
      } else {
        t.write(f, f);
      }
    }
    host_folder::view f;
    ASSERT_EQ(f.error(), 0);
    for (const step& s : c.steps) {
      EXPECT_EQ(run_step(f, s), s.expected) << s.name;
    }
    EXPECT_EQ(t.names(), c.left);
  }
}

// Every byte as a name of its own: the view sees those that DOS allows in
// names, printable and not one of the reserved ones.
TEST(HostFolder, SeesTheNamesOfBytesThatDosAllows) {
  temp_folder t;
  const std::string reserved = "\"*+,./:;<=>?[\\]| ";
  std::string expected;
  for (int b = 1; b < 256; ++b) {
    const std::string name(1, static_cast<char>(b));
    const bool allowed = b > 0x20 && b < 0x7F && reserved.find(name[0]) == std::string::npos;
    EXPECT_EQ(dos_names::valid_83(name), allowed) << b;
    // A small letter would stand for the same DOS name as its capital.
    if (b == '/' || b == '.' || (b >= 'a' && b <= 'z')) continue;
    t.write(name);
    if (allowed) expected += (expected.empty() ? "" : " ") + name;
  }
  host_folder::view f;
  EXPECT_EQ(joined(f.matching("*.*")), expected);
}

// Reading a folder for some patterns keeps the names that are valid and
// match one of them, as the plain rules say, though most names are ruled out
// after their first bytes. The view reads for one pattern, the first.
TEST(HostFolder, ReadingForPatternsKeepsTheNamesThatMatchOne) {
  const std::vector<std::string> names = {
      "nodelist.300", "NODELIST.31",  "nodelist",     "nodediff.300", "newestnl.$$$",
      "n.300",        "nodelis.310",  "F000001.DAT",  "nodelistx.30", "nodelist.3000",
      "nodelist.",    "node+ist.300", "NoDeLiSt.320", "a.b.c",        "nodelist.3x0",
  };
  const std::vector<std::vector<std::string>> pattern_sets = {
      {},           {"nodelist.*"}, {"nodelist.*", "newestnl.$$$"},    {"*.*"}, {"n*.3?0"},
      {"nodelist"}, {"*.300"},      {"nodelis?.31?", "x*.*", "*.dat"},
  };
  for (const std::vector<std::string>& patterns : pattern_sets) {
    std::vector<dos_names::directory_name> forms;
    for (const std::string& p : patterns) forms.push_back(dos_names::directory_form(p));
    temp_folder t;
    std::vector<std::string> kept;
    for (const std::string& name : names) {
      bool wanted = dos_names::valid_83(name) && patterns.empty();
      for (const std::string& p : patterns) {
        wanted = wanted || (dos_names::valid_83(name) && dos_names::matches(p, name));
      }
      dos_names::directory_name form;
      EXPECT_EQ(dos_names::host_form(name.c_str(), forms.data(), forms.size(), &form), wanted)
          << name << " for " << patterns.size() << " patterns";
      if (wanted) {
        EXPECT_EQ(form, dos_names::directory_form(name)) << name;
      }
      const bool read = dos_names::valid_83(name) &&
                        dos_names::matches(patterns.empty() ? "*.*" : patterns[0], name);
      if (read) kept.push_back(name);
      t.write(name);
    }
    // Listed in the order of the DOS names.
    std::sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
      return dos_names::directory_form(a) < dos_names::directory_form(b);
    });
    std::string listed;
    for (const std::string& n : kept) listed += (listed.empty() ? "" : " ") + n;
    host_folder::view f;
    EXPECT_EQ(joined(f.matching(patterns.empty() ? "*.*" : patterns[0])), listed)
        << patterns.size() << " patterns";
  }
}

}  // namespace
