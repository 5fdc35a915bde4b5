/*
 * Runs read_list_name over a table of given texts, checking whether each is taken as a list name
 * and, where it is, the small-letter bytes, length and terminator it leaves.
 */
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

}  // namespace
