#include "prune/rule.h"

#include <gtest/gtest.h>

#include <cstring>

#include "prune/listing.h"
#include "run/locations.h"
#include "tests/report_text.h"
#include "tests/sim_fixture.h"

namespace {

text field(const std::string& s) {
  return text{s.data(), static_cast<uint16_t>(s.size())};
}
std::string str(text t) {
  return std::string(t.bytes, t.length);
}

TEST(CompareExt, ByteOrderWithAProperPrefixFirst) {
  struct row {
    const char* a;
    const char* b;
    int order;
  };
  const row rows[] = {
      {"310", "300", 1},  {"005", "310", -1}, {"12 ", "012", 1},  {"", "0", -1},
      {"3", "36", -1},    {"36", "366", -1},  {"366", "367", -1}, {"A23", "367", 1},
      {" 12", "000", -1}, {"000", "000", 0},  {"\xE9", "z", 1},   {"", "", 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(compare_ext(field(r.a), field(r.b)), r.order) << r.a << " : " << r.b;
    EXPECT_EQ(compare_ext(field(r.b), field(r.a)), -r.order) << r.b << " : " << r.a;
  }
}

TEST(LineExt, ColumnsTenToTwelve) {
  EXPECT_EQ(str(line_ext(field("NODELIST 300    123456"))), "300");
  EXPECT_EQ(str(line_ext(field("NODELIST 300"))), "300");
  EXPECT_EQ(str(line_ext(field("NODELIST 30"))), "30");
  EXPECT_EQ(str(line_ext(field("NODELIST 3"))), "3");
  EXPECT_EQ(str(line_ext(field("NODELIST "))), "");
  EXPECT_EQ(str(line_ext(field(""))), "");
}

TEST(DayField, OnlyThreeDigitsFrom001To366) {
  struct row {
    const char* field;
    bool day;
  };
  const row rows[] = {
      {"001", true},  {"300", true},  {"366", true},   {"099", true},  {"000", false},
      {"367", false}, {"999", false}, {"12 ", false},  {"3", false},   {"36", false},
      {"10", false},  {"", false},    {" 12", false},  {"2nd", false}, {"1e2", false},
      {"1E2", false}, {"&h7", false}, {"$$$", false},  {"-1", false},  {"-99", false},
      {"1st", false}, {"1_0", false}, {"2ab", false},  {"A23", false}, {"1.5", false},
      {"+12", false}, {"3?0", false}, {"\xE9", false}, {"1 2", false}, {"BBS", false},
  };
  for (const row& r : rows) EXPECT_EQ(day_field(field(r.field)), r.day) << r.field;
}

// The six rows: newest_ext is set by a first line, then the line under test
// arrives; what is deleted and what newest_ext becomes.
struct row_case {
  int row;
  const char* newest;
  const char* line;
  const char* deleted;  // "" for nothing
  const char* newest_after;
};

class Rows : public SimTest {
 protected:
  // Brings newest_ext to the given value without deleting anything.
  void take(const std::string& ext) {
    begin_lines();
    if (ext != start_ext) consider_line(field("NODELIST " + ext));
    ASSERT_EQ(str(newest_ext()), ext);
    ASSERT_TRUE(sim::machine().searched.empty());
  }
};

TEST_F(Rows, EachRowDeletesAndTakesAsItsTableSays) {
  const row_case cases[] = {
      {1, "300", "310", "nodelist.300", "310"},
      {1, "099", "100", "nodelist.099", "100"},
      {1, "050", "149", "nodelist.050", "149"},
      {2, "000", "050", "", "050"},
      {3, "010", "003", "nodelist.003", "010"},
      {3, "100", "099", "nodelist.099", "100"},
      {3, "310", "310", "nodelist.310", "310"},
      {3, "012", "012", "nodelist.012", "012"},
      {4, "310", "005", "nodelist.310", "005"},
      {4, "366", "001", "nodelist.366", "001"},
      {5, "050", "150", "nodelist.150", "050"},
      {5, "001", "366", "nodelist.366", "001"},
      {6, "000", "300", "", "300"},
      {6, "000", "100", "", "100"},
  };
  for (const row_case& c : cases) {
    sim::reset();
    for (const char* ext : {c.newest, c.line}) sim::add_file(std::string("nodelist.") + ext);
    take(c.newest);
    EXPECT_EQ(pick_row(field(c.line), field(c.newest)), c.row) << c.newest << " then " << c.line;
    // A field of three bytes is followed by the rest of a file line; shorter ones end the line.
    const std::string rest = std::strlen(c.line) == 3 ? "    123456  11-22-89  12:00p" : "";
    consider_line(field(std::string("NODELIST ") + c.line + rest));
    const std::vector<std::string> deleted =
        *c.deleted == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.deleted};
    EXPECT_EQ(pc().searched, deleted) << c.newest << " then " << c.line;
    EXPECT_EQ(str(newest_ext()), c.newest_after) << c.newest << " then " << c.line;
  }
}

TEST_F(Rows, EachRowIsPickedForFieldsThatAreNoDay) {
  // The row a field would meet, were it handed on: a first 3 would be taken
  // (row 2), a first 000 deleted (row 3).
  EXPECT_EQ(pick_row(field("3"), field("000")), 2);
  EXPECT_EQ(pick_row(field("000"), field("000")), 3);
  EXPECT_EQ(pick_row(field("12 "), field("012")), 1);
}

TEST_F(Rows, FieldsThatAreNoDayDeleteNothingAndKeepNewest) {
  for (const char* f :
       {"BBS", "A23", "999", "367", "400", " fi", "2 f", "",   "*  ", "1.5", "000",
        "3",   "36",  "12 ", "2nd", "1e2", "&h7", "$$$", "-1", "1st", "1_0", "2ab"}) {
    for (const char* newest : {"000", "300", "050"}) {
      sim::reset();
      sim::add_file(std::string("nodelist.") + newest);
      take(newest);
      consider_line(field(std::string("NODELIST ") + f));
      EXPECT_TRUE(pc().searched.empty()) << f << " after " << newest;
      EXPECT_EQ(str(newest_ext()), newest) << f << " after " << newest;
    }
  }
}

TEST_F(Rows, APaddedFieldIsNoDayAndNeverDeleted) {
  sim::add_file("nodelist.12");
  sim::add_file("nodelist.012");
  begin_lines();
  consider_line(field("NODELIST 012"));
  consider_line(field("NODELIST 12 "));
  EXPECT_TRUE(pc().searched.empty());
  EXPECT_EQ(str(newest_ext()), "012");
  EXPECT_EQ(sim::file_names(), (std::vector<std::string>{"nodelist.12", "nodelist.012"}));
}

// Whole runs: the copies in the current directory, listed in directory order
// by the interpreter in the DOS 3 layout.
struct run_case {
  const char* name;
  std::vector<std::string> copies;
  std::vector<std::string> left;
};

using WholeRun = SimTest;

std::vector<std::string> copies_left() {
  std::vector<std::string> left;
  for (const std::string& name : sim::file_names()) left.push_back(name.substr(9));
  return left;
}

TEST_F(WholeRun, KeepsTheNewestCopy) {
  const run_case cases[] = {
      {"300 310 005", {"300", "310", "005"}, {"005"}},
      {"005 300 310", {"005", "300", "310"}, {"005"}},
      {"360 003 010", {"360", "003", "010"}, {"010"}},
      {"010 360 003", {"010", "360", "003"}, {"010"}},
      {"050 120 190", {"050", "120", "190"}, {"190"}},
      {"050 190 120", {"050", "190", "120"}, {"120"}},
      {"distance exactly 100 is a turn of the year", {"050", "150"}, {"050"}},
      {"099 then 100", {"099", "100"}, {"100"}},
      {"100 then 099", {"100", "099"}, {"100"}},
      {"366 then 001", {"366", "001"}, {"001"}},
      {"001 then 366", {"001", "366"}, {"001"}},
      {"000 is no day and stays", {"000", "318", "325"}, {"000", "325"}},
      {"passed-over fields stay",
       {"BBS", "318", "A23", "999", "367", "325"},
       {"BBS", "A23", "999", "367", "325"}},
      {"one copy", {"318"}, {"318"}},
      {"no copy", {}, {}},
      {"across the turn of the year", {"340", "350", "360", "002", "009"}, {"009"}},
      {"copies more than 100 days apart, in day order", {"001", "100", "200", "366"}, {"100"}},
      // Files that only look like copies: none is touched, and none beats a day.
      {"a field with letters", {"050", "2nd"}, {"050", "2nd"}},
      {"a field that reads as 100", {"318", "325", "1e2"}, {"325", "1e2"}},
      {"a radix form", {"318", "325", "&h7"}, {"325", "&h7"}},
      {"fields that read as numbers",
       {"050", "$$$", "-1", "1st", "1_0", "2ab"},
       {"050", "$$$", "-1", "1st", "1_0", "2ab"}},
      {"two digits never beat three", {"098", "10"}, {"098", "10"}},
      {"000 is no day", {"000", "050"}, {"000", "050"}},
  };
  for (const run_case& c : cases) {
    sim::reset();
    for (const std::string& ext : c.copies) sim::add_file("NODELIST." + ext);
    EXPECT_EQ(sim::run(), 0) << c.name;
    EXPECT_EQ(copies_left(), c.left) << c.name;
    EXPECT_EQ(sim::row_text(9), "Done.") << c.name;
  }
}

TEST_F(WholeRun, AShortFieldNeverBeatsADay) {
  // "10 " sorts above "098", though day 98 is the newer; "12 " reads as 12.
  for (const auto& order : {std::vector<std::string>{"nodelist.098", "nodelist.10"},
                            std::vector<std::string>{"nodelist.10", "nodelist.098"},
                            std::vector<std::string>{"nodelist.012", "nodelist.12"}}) {
    sim::reset();
    for (const std::string& name : order) sim::add_file(name);
    EXPECT_EQ(sim::run(), 0);
    EXPECT_EQ(sim::file_names(), order);
  }
}

TEST_F(WholeRun, AReadOnlyCopyEndsTheRunWith75AndEarlierDeletionsStay) {
  sim::add_file("NODELIST.300");
  sim::add_file("NODELIST.310", "", true);
  sim::add_file("NODELIST.320");
  sim::add_file("NODELIST.330");
  EXPECT_EQ(sim::run(), 75);
  EXPECT_EQ(sim::row_text(10), report_text(75, locations::delete_losing_copy));
  EXPECT_EQ(sim::file_names(), (std::vector<std::string>{"NODELIST.310", "NODELIST.320",
                                                         "NODELIST.330", "newestnl.$$$"}));
}

TEST_F(WholeRun, AListedCopyThatIsGoneEndsTheRunWith53) {
  pc().shell = sim::interpreter::writes;
  pc().output = sim::dos3_listing({"300", "310"});
  sim::add_file("NODELIST.310");
  EXPECT_EQ(sim::run(), 53);
  EXPECT_EQ(sim::row_text(10), report_text(53, locations::delete_losing_copy));
  EXPECT_TRUE(sim::has_file("NODELIST.310"));
}

TEST_F(WholeRun, AWriteProtectedDiskAtADeletionGives70WithoutAPrompt) {
  for (const auto& [device, error_number] : {std::pair{0, 70}, std::pair{2, 71}}) {
    sim::reset();
    sim::add_file("NODELIST.300");
    sim::add_file("NODELIST.310");
    pc().faults = {{"remove", 1, 0, device}};
    EXPECT_EQ(sim::run(), error_number);
    EXPECT_EQ(sim::row_text(10), report_text(error_number, locations::delete_losing_copy));
  }
}

TEST_F(WholeRun, AListingInTheDos6LayoutKeepsTheNewestCopy) {
  pc().shell = sim::interpreter::lists_dos6;
  for (const char* ext : {"300", "310", "005"}) sim::add_file(std::string("NODELIST.") + ext);
  EXPECT_EQ(sim::run(), 0);
  EXPECT_EQ(copies_left(), std::vector<std::string>{"005"});
  EXPECT_EQ(sim::row_text(9), "Done.");
  EXPECT_FALSE(sim::has_file("newestnl.$$$"));
}

}  // namespace
