/*
 * Checks the DOS name rules: which names are valid, the padded eleven-character form, matching by
 * pattern, and the split of a path into folder and name. Matching rests on the form, so a failure
 * in the form's test can explain one in the matching test.
 */
#include "platform/shared/dos_names.h"

#include <gtest/gtest.h>

namespace {

TEST(DosNames, ValidEightThreeNames) {
  struct row {
    const char* name;
    bool valid;
  };
  const row rows[] = {
      {"nodelist.300", true},
      {"NODELIST.300", true},
      {"NODELIST", true},
      {"a.b", true},
      {"newestnl.$$$", true},
      {"x-y_z!.~#&", true},
      {"nodelist.", false},
      {".hidden", false},
      {"toolongname.txt", false},
      {"nodelist.3000", false},
      {"a.b.c", false},
      {"a b.txt", false},
      {"a*.txt", false},
      {"a?.txt", false},
      {"a+b", false},
      {"a\\b", false},
      {"caf\xC3\xA9", false},
      {"", false},
      {"a;b", false},
      {"a[1]", false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(dos_names::valid_83(r.name), r.valid) << r.name;
    // Left unset, and compared below only for valid names: host_form writes as it reads, so a
    // rejected name can leave it partly filled.
    dos_names::directory_name form;
    EXPECT_EQ(dos_names::host_form(r.name, &form), r.valid) << r.name;
    if (r.valid) {
      // The one-pass host_form must agree with the plain two-step way.
      EXPECT_EQ(form, dos_names::directory_form(r.name)) << r.name;
    }
  }
}

// Copies by the array's ends, as the form has no terminator.
std::string form(std::string_view name) {
  const dos_names::directory_name d = dos_names::directory_form(name);
  return std::string(d.begin(), d.end());
}

TEST(DosNames, DirectoryForm) {
  EXPECT_EQ(form("nodelist.300"), "NODELIST300");
  EXPECT_EQ(form("nodelist.12 "), "NODELIST12 ");
  EXPECT_EQ(form("nodelist.12"), "NODELIST12 ");
  EXPECT_EQ(form("nodelist.*"), "NODELIST???");
  // A star fills only its own part: four '?' after NODE, two after the 3.
  EXPECT_EQ(form("node*.3*"), "NODE????3??");
  EXPECT_EQ(form("*.*"), "???????????");
  // directory_form does not validate, so this name, which valid_83 rejects, still gets a form.
  EXPECT_EQ(form("nodelist."), "NODELIST   ");
  EXPECT_EQ(form("a"), "A          ");
}

TEST(DosNames, Matches) {
  struct row {
    const char* pattern;
    const char* name;
    bool match;
  };
  // "nodelist.*" also matches a name with no extension, because '?' accepts the padding blanks.
  // "nodelist." has blanks there instead, so it refuses "NODELIST.300".
  const row rows[] = {
      {"nodelist.*", "NODELIST.300", true},    {"nodelist.*", "NODELIST", true},
      {"nodelist.*", "NEWESTNL.$$$", false},   {"nodelist.3?0", "nodelist.310", true},
      {"nodelist.3?0", "nodelist.301", false}, {"nodelist.12 ", "NODELIST.12", true},
      {"nodelist.12 ", "NODELIST.120", false}, {"nodelist.", "NODELIST", true},
      {"nodelist.", "NODELIST.300", false},    {"NEWESTNL.$$$", "newestnl.$$$", true},
  };
  for (const row& r : rows) {
    EXPECT_EQ(dos_names::matches(r.pattern, r.name), r.match) << r.pattern << " ~ " << r.name;
  }
}

TEST(DosNames, FolderPart) {
  EXPECT_EQ(dos_names::folder_part("C:\\NODES\\nodelist.300"), "C:\\NODES\\");
  EXPECT_EQ(dos_names::name_part("C:\\NODES\\nodelist.300"), "nodelist.300");
  EXPECT_EQ(dos_names::folder_part("sub/x"), "sub/");
  // With no separator the folder is empty.
  EXPECT_EQ(dos_names::folder_part("nodelist.300"), "");
}

}  // namespace
