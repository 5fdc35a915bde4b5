#include "base/list_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ListName, OneToEightBytesThatDosAllowsInAName) {
  struct row {
    // Says what the row tries; it is printed when a check fails, since the loop goes on to the
    // other rows.
    const char* name;
    std::string given;
    const char* read;  // nullptr: no list name
  };
  const row rows[] = {
      {"a network's name", "FSXNET", "fsxnet"},
      {"in any case, kept in small letters", "FsxNet", "fsxnet"},
      {"eight characters", "NODELIST", "nodelist"},
      {"one character", "x", "x"},
      {"digits and the other bytes DOS allows", "Z2_-$~!#", "z2_-$~!#"},
      {"the rest of them", "%&@", "%&@"},
      {"blanks and tabs around it", " \t AMIGANET \t", "amiganet"},
      {"nothing", "", nullptr},
      {"blanks alone", "   ", nullptr},
      {"nine characters", "NODELISTS", nullptr},
      {"two words", "FSX NET", nullptr},
      {"a dot", "FSX.NET", nullptr},
      {"an extension", "FSXNET.*", nullptr},
      {"a wildcard", "FSX*", nullptr},
      {"a question mark", "FSX?", nullptr},
      {"a path", "C:\\FIDO", nullptr},
      {"a slash", "a/b", nullptr},
      {"a switch", "/?", nullptr},
      {"a redirection", "X>Y", nullptr},
      {"a byte above 127", "NODE\xE9", nullptr},
  };
  for (const row& r : rows) {
    list_name name = {};
    const bool read =
        read_list_name(text{r.given.data(), static_cast<uint16_t>(r.given.size())}, &name);
    EXPECT_EQ(read, r.read != nullptr) << r.name;
    // Both conditions are needed: a refusal returns before length and terminator are set, and a
    // std::string cannot be compared with a null pointer.
    if (read && r.read != nullptr) {
      EXPECT_EQ(std::string(name.bytes, name.length), r.read) << r.name;
      EXPECT_EQ(name.bytes[name.length], '\0') << r.name;
    }
  }
}

// A DOS command tail: the list, then its diffs; an option's word, a third
// word or the diffs named as the list is a call for the usage line.
TEST(ListName, CommandTailNamesTheListAndItsDiffs) {
  struct row {
    const char* name;
    std::string tail;
    const char* list;   // nullptr: the usage line
    const char* diffs;  // "" for none
  };
  const row rows[] = {
      {"nothing: NODELIST", "", "nodelist", ""},
      {"blanks and tabs alone: NODELIST", " \t ", "nodelist", ""},
      {"a list", " FSXNET", "fsxnet", ""},
      {"a list and its diffs", " NODELIST NODEDIFF", "nodelist", "nodediff"},
      {"blanks and tabs around and between", "\t FSXNET \t FSXDIFF \t", "fsxnet", "fsxdiff"},
      {"three words", " NODELIST NODEDIFF X", nullptr, ""},
      {"the diffs named as the list", " NODELIST nodelist", nullptr, ""},
      {"an option", " -q", nullptr, ""},
      {"an option as the second word", " NODELIST -q", nullptr, ""},
      {"a switch", " /?", nullptr, ""},
      {"a switch as the second word", " NODELIST /Y", nullptr, ""},
      {"a dash inside a name", " FSX-NET", "fsx-net", ""},
      {"a second word that is no name", " NODELIST NODE.DIF", nullptr, ""},
      {"a first word that is no name", " C:\\FIDO NODEDIFF", nullptr, ""},
      {"a second word of nine characters", " NODELIST NODEDIFFS", nullptr, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pruned_list read = {};
    const bool ok =
        read_command_tail(text{r.tail.data(), static_cast<uint16_t>(r.tail.size())}, &read);
    EXPECT_EQ(ok, r.list != nullptr);
    if (ok && r.list != nullptr) {
      EXPECT_EQ(std::string(read.list.bytes, read.list.length), r.list);
      EXPECT_EQ(std::string(read.diffs.bytes, read.diffs.length), r.diffs);
    }
  }
}

}  // namespace
