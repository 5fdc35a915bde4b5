/*
 * Checks how copies named by a day of the year are ordered and pruned, first part by part and then
 * in whole runs on a simulated PC. The part tests feed listing lines or day lists to the rule and
 * compare the answers with rows worked out by hand. The run tests put files on the simulated disk,
 * run the program and compare its exit code, its screen and the names left over. The machine is
 * shared state, so a loop over cases calls sim::reset before it sets up the next run.
 */
#include "prune/rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "base/locations.h"
#include "prune/judge.h"
#include "prune/listing.h"
#include "tests/report_text.h"
#include "tests/sim_fixture.h"

namespace {

// The length comes from the string, so no terminator is looked for. Callers use the result within
// the expression that makes s, while the temporary string and its bytes still live.
text field(const std::string& s) {
  return text{s.data(), static_cast<uint16_t>(s.size())};
}
std::string str(text t) {
  return std::string(t.bytes, t.length);
}

// Column 10 follows the eight letters of NODELIST and a blank. A line that ends inside the field
// gives the characters that are there, and one that ends before it gives an empty text.
TEST(LineExt, ColumnsTenToTwelve) {
  EXPECT_EQ(str(line_ext(field("NODELIST 300    123456"))), "300");
  EXPECT_EQ(str(line_ext(field("NODELIST 300"))), "300");
  EXPECT_EQ(str(line_ext(field("NODELIST 30"))), "30");
  EXPECT_EQ(str(line_ext(field("NODELIST 3"))), "3");
  EXPECT_EQ(str(line_ext(field("NODELIST "))), "");
  EXPECT_EQ(str(line_ext(field(""))), "");
}

TEST(DayOf, OnlyThreeDigitsFrom001To366) {
  struct row {
    const char* field;
    uint16_t day;
  };
  // A day of 0 means that the field names no day. Many rows hold what a looser number reader would
  // take: a sign, a blank, the exponent in 1e2, the four digits of 0010. In ASCII the characters /
  // and : stand just before 0 and just after 9, so /01 and :01 catch a digit range that is one too
  // wide.
  const row rows[] = {
      {"001", 1}, {"300", 300}, {"366", 366}, {"099", 99}, {"000", 0}, {"367", 0}, {"999", 0},
      {"12 ", 0}, {"3", 0},     {"36", 0},    {"10", 0},   {"", 0},    {" 12", 0}, {"2nd", 0},
      {"1e2", 0}, {"1E2", 0},   {"&h7", 0},   {"$$$", 0},  {"-1", 0},  {"-99", 0}, {"1st", 0},
      {"1_0", 0}, {"2ab", 0},   {"A23", 0},   {"1.5", 0},  {"+12", 0}, {"3?0", 0}, {"\xE9", 0},
      {"1 2", 0}, {"BBS", 0},   {"0010", 0},  {"/01", 0},  {":01", 0},
  };
  for (const row& r : rows) EXPECT_EQ(day_of(field(r.field)), r.day) << r.field;
}

// The comparison, row by row: below a distance of 100 the higher day is the
// newer, at 100 or more the lower.
TEST(Newer, TheDistanceDecides) {
  struct row {
    uint16_t day, than;
    bool newer;
  };
  // 149 and 50 are 99 apart, so the higher is newer; 50 and 150 are 100 apart, so the lower is.
  // The five false rows swap the days of five true ones: the answer must not hold both ways round.
  const row rows[] = {
      {310, 300, true}, {100, 99, true}, {149, 50, true}, {5, 310, true},
      {1, 366, true},   {50, 150, true}, {1, 101, true},  {300, 310, false},
      {99, 100, false}, {310, 5, false}, {366, 1, false}, {150, 50, false},
  };
  for (const row& r : rows) EXPECT_EQ(newer(r.day, r.than), r.newer) << r.day << " : " << r.than;
}

// The table of a listing that names the days, in the order given.
copy_table table_of(const std::vector<uint16_t>& days) {
  // Goes through begin_lines and consider_line as a listing's lines do, so the table is filled by
  // the code under test and not by hand.
  copy_table table;
  begin_lines(&table);
  for (uint16_t day : days) {
    char line[16];
    // The leading zeros matter: day 5 becomes "NODELIST 005", since day_of takes exactly three
    // digits. Even a five-digit value fits, with 9 + 5 characters and the terminator in 16 bytes.
    std::snprintf(line, sizeof line, "NODELIST %03u", static_cast<unsigned>(day));
    consider_line(&table, make_text(line));
  }
  return table;
}

TEST(TooFarApart, NamesTwoDaysThatCannotBeOrdered) {
  struct row {
    const char* name;
    std::vector<uint16_t> days;
    uint16_t older, newer;
  };
  // Two zeros mean that every pair can be ordered. Otherwise older_day is the lower number of a
  // pair 100 to 265 apart, and newer_day the higher. In {1, 99, 300, 366} the days 99 and 366 are
  // 267 apart and 1 and 300 are 299 apart, which is clear, but 99 and 300 are 201 apart. In {1,
  // 60, 330, 366} the closest days of the two ends, 60 and 330, are 270 apart, so nothing is
  // unclear.
  const row rows[] = {
      {"none", {}, 0, 0},
      {"one", {200}, 0, 0},
      {"99 apart", {50, 149}, 0, 0},
      {"100 apart", {50, 150}, 50, 150},
      {"265 apart", {1, 266}, 1, 266},
      {"266 apart: 99 across a turn of a 365-day year", {1, 267}, 0, 0},
      {"110 apart, the lower a year-start day", {50, 160}, 50, 160},
      {"across the turn", {340, 360, 2, 9}, 0, 0},
      {"across the turn, one too early", {250, 360, 2, 9}, 2, 250},
      {"a chain of steps below 100", {1, 99, 198}, 1, 198},
      {"near both ends and one in the middle", {1, 99, 300, 366}, 99, 300},
      {"the last early and the first late", {1, 70, 330, 366}, 70, 330},
      {"near both ends, far enough apart", {1, 60, 330, 366}, 0, 0},
  };
  for (const row& r : rows) {
    const unclear_pair pair = too_far_apart(table_of(r.days));
    EXPECT_EQ(pair.older_day, r.older) << r.name;
    EXPECT_EQ(pair.newer_day, r.newer) << r.name;
  }
}

// Against the plain definition: some two days lie 100 to 265 apart.
TEST(TooFarApart, AgreesWithEveryPairCheckedByHand) {
  // The seed is fixed, so a failure comes back with the same lists on the next run.
  std::mt19937 random(16);
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint16_t> days;
    const uint16_t centre = static_cast<uint16_t>(random() % last_day + 1);
    const int count = static_cast<int>(random() % 6 + 1);
    for (int i = 0; i < count; ++i) {
      // Offsets run from -130 to 129 around a centre, so the days of one list spread over up to
      // 259 days. That gives both lists that can be ordered and lists that cannot.
      const int offset = static_cast<int>(random() % 260) - 130;
      // Wraps the day round the year into 1 to last_day. Adding 2 * last_day keeps the left side
      // of % positive, as % of a negative number would give a negative rest. With last_day at 366,
      // centre 1 and offset -130 give 602 % 366 + 1 = 237.
      days.push_back(static_cast<uint16_t>((centre - 1 + offset + 2 * last_day) % last_day + 1));
    }
    // The condition a > b counts a pair once, from its higher day, and leaves out a day paired
    // with itself or with a duplicate.
    bool unclear = false;
    for (uint16_t a : days) {
      for (uint16_t b : days) {
        unclear = unclear || (a > b && a - b >= 100 && a - b <= 265);
      }
    }
    const copy_table table = table_of(days);
    const unclear_pair pair = too_far_apart(table);
    // No day is 0, so a nonzero older_day alone says that a pair was found.
    ASSERT_EQ(pair.older_day != 0, unclear) << ::testing::PrintToString(days);
    // A list may hold several unclear pairs. The test asks only that the named one comes from the
    // list and is itself unclear, not which one it is.
    const auto has = [&days](uint16_t day) {
      return std::find(days.begin(), days.end(), day) != days.end();
    };
    if (unclear) {
      ASSERT_TRUE(has(pair.older_day) && has(pair.newer_day));
      const int distance = pair.newer_day - pair.older_day;
      ASSERT_TRUE(distance >= 100 && distance <= 265) << ::testing::PrintToString(days);
      // An unclear list has no newest day to compare, so the check of judge below is for the other
      // lists.
      continue;
    }
    // Where every two days can be ordered, the newest is newer than each other day.
    const uint16_t newest = judge(table).kept;
    for (uint16_t day : days) {
      // Skips the newest day and its duplicates, which are not newer than themselves.
      if (day == newest) continue;
      ASSERT_TRUE(newer(newest, day)) << ::testing::PrintToString(days);
    }
  }
}

// --- Whole runs -------------------------------------------------------------------

sim::file copy(const std::string& name) {
  // The contents are not empty, which makes this a copy that counts; compare empty below.
  return sim::file{name, sim::copy_bytes};
}
sim::file empty(const std::string& name) {
  return sim::file{name, ""};
}
sim::file read_only(const std::string& name) {
  return sim::file{name, sim::copy_bytes, true};
}
// The third field is the read-only mark and the fourth the folder mark, so the false must be
// written out to reach the fourth.
sim::file folder(const std::string& name) {
  return sim::file{name, "", false, true};
}
// The order of days becomes the directory order of the simulated disk.
std::vector<sim::file> copies(const std::vector<std::string>& days) {
  std::vector<sim::file> files;
  for (const std::string& day : days) files.push_back(copy("NODELIST." + day));
  return files;
}
std::vector<std::string> names(const std::vector<std::string>& days) {
  std::vector<std::string> result;
  for (const std::string& day : days) result.push_back("NODELIST." + day);
  return result;
}
// Steps by seven from the first day and includes the last where a step lands on it: weekly(302,
// 365) gives ten days, 302 to 365. The buffer holds three digits and the terminator, so days must
// stay below 1000.
std::vector<std::string> weekly(int from, int to) {
  std::vector<std::string> days;
  char ext[4];
  for (int day = from; day <= to; day += 7) {
    std::snprintf(ext, sizeof ext, "%03d", day);
    days.push_back(ext);
  }
  return days;
}
// Joins two lists with b after a, so that in the cases below a folder or an empty file can stand
// first in directory order.
template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The constructor gives defaults for a run that succeeds, so a row names an exit code, a location
// or a shell only where it matters.
struct run_case {
  run_case(const char* name_, std::vector<sim::file> files_, std::vector<std::string> left_,
           int exit_code_ = 0, platform::location where_ = 0,
           sim::interpreter shell_ = sim::interpreter::lists_dos3, std::string listing_ = "")
      : name(name_),
        files(std::move(files_)),
        left(std::move(left_)),
        exit_code(exit_code_),
        where(where_),
        shell(shell_),
        listing(std::move(listing_)) {}
  const char* name;
  std::vector<sim::file> files;  // in directory order
  // Compared as an ordered list: the names must stand in directory order, not in the order of
  // their days.
  std::vector<std::string> left;
  int exit_code;
  platform::location where;  // the report's, where the run fails
  sim::interpreter shell;
  std::string listing;  // written by the interpreter instead, where not empty
};

using WholeRun = SimTest;

// Runs one case on a fresh machine. A listing of the case's own takes the place of the
// interpreter's, and c.shell is then not used.
void expect_run(const run_case& c) {
  sim::reset();
  sim::machine().files = c.files;
  if (!c.listing.empty()) {
    sim::machine().shell = sim::interpreter::writes;
    sim::machine().output = c.listing;
  } else {
    sim::machine().shell = c.shell;
  }
  EXPECT_EQ(sim::run(), c.exit_code) << c.name;
  EXPECT_EQ(sim::file_names(), c.left) << c.name;
  // A run that succeeds ends with "Done." on row 9, as the cursor starts on the top row. A run
  // that fails leaves the cursor on the row of its report, wherever that is, so the row is taken
  // from the machine.
  if (c.exit_code == 0) {
    EXPECT_EQ(sim::row_text(9), "Done.") << c.name;
  } else {
    EXPECT_EQ(sim::row_text(sim::machine().row), report_text(c.exit_code, c.where)) << c.name;
  }
  // Even when several things go wrong in a run, there is one report.
  EXPECT_EQ(sim::calls("report").size(), c.exit_code == 0 ? 0u : 1u) << c.name;
}

TEST_F(WholeRun, KeepsTheNewestCopyOrDeletesNothing) {
  // Day 1 and day 204 are 203 apart, so the joined year cannot be ordered. The shorter case, 302
  // to 365 and then 1 to 36, just can: 302 and 36 are 266 apart.
  const std::vector<std::string> last_year = weekly(204, 365), this_year = weekly(1, 148);
  // Empty files and folders do not count as copies to keep or to measure by. The empty 100 is 201
  // from 301 and would stop the run with 80 if it counted. It also stays, because at 206 from the
  // kept 306 the lower day is the newer one. The empty 340 is 12 below the kept 352, so it goes.
  // With 098 beside 10 and 12, reading the short extensions as days would delete them, being 88
  // and 86 lower.
  const run_case cases[] = {
      {"one copy", copies({"318"}), names({"318"})},
      {"no copy", {}, {}},
      {"the higher day of two within 100", copies({"300", "310"}), names({"310"})},
      {"across the turn of the year", copies({"340", "350", "360", "002", "009"}), names({"009"})},
      {"366 and 001", copies({"366", "001"}), names({"001"})},
      {"99 apart", copies({"149", "050"}), names({"149"})},
      {"100 apart: nothing deleted", copies({"050", "150"}), names({"050", "150"}), 80,
       locations::order_copies},
      {"110 apart: nothing deleted", copies({"050", "160"}), names({"050", "160"}), 80,
       locations::order_copies},
      {"265 apart: nothing deleted", copies({"001", "266"}), names({"001", "266"}), 80,
       locations::order_copies},
      {"266 apart: 99 across the turn", copies({"267", "001"}), names({"001"})},
      {"050 120 190: nothing deleted", copies({"050", "120", "190"}), names({"050", "120", "190"}),
       80, locations::order_copies},
      {"a weekly year across New Year: nothing deleted", copies(last_year + this_year),
       names(last_year + this_year), 80, locations::order_copies},
      {"weekly from autumn to spring", copies(weekly(302, 365) + weekly(1, 36)), names({"036"})},
      {"an empty copy is passed over",
       {copy("NODELIST.352"), empty("NODELIST.359")},
       {"NODELIST.352", "NODELIST.359"}},
      {"an older empty copy goes with the older copies",
       {empty("NODELIST.340"), copy("NODELIST.352")},
       {"NODELIST.352"}},
      {"a newer empty copy is left without a word: a download may be under way",
       {copy("NODELIST.340"), empty("NODELIST.352")},
       {"NODELIST.340", "NODELIST.352"}},
      {"a newer folder named like a copy",
       std::vector<sim::file>{folder("NODELIST.310")} + copies({"301", "302", "306"}),
       {"NODELIST.310", "NODELIST.306"}},
      {"an older folder named like a copy",
       std::vector<sim::file>{folder("NODELIST.290")} + copies({"301", "306"}),
       {"NODELIST.290", "NODELIST.306"}},
      {"a far folder does not stop the run",
       std::vector<sim::file>{folder("NODELIST.100")} + copies({"301", "306"}),
       {"NODELIST.100", "NODELIST.306"}},
      {"an empty copy far away does not stop the run",
       std::vector<sim::file>{empty("NODELIST.100")} + copies({"301", "306"}),
       {"NODELIST.100", "NODELIST.306"}},
      {"names that are no day stay",
       copies({"BBS", "318", "A23", "999", "367", "000", "2ND", "1E2", "$$$", "325"}),
       names({"BBS", "A23", "999", "367", "000", "2ND", "1E2", "$$$", "325"})},
      {"short extensions are no day",
       {copy("NODELIST.098"), copy("NODELIST.10"), copy("NODELIST.12")},
       {"NODELIST.098", "NODELIST.10", "NODELIST.12"}},
      {"a read-only copy is left, the other older ones go, and the run ends 75",
       {copy("NODELIST.330"), read_only("NODELIST.320"), copy("NODELIST.300"),
        copy("NODELIST.310")},
       {"NODELIST.330", "NODELIST.320"},
       75,
       locations::delete_losing_copy},
      {"the oldest copy read-only: every other older one still goes",
       {copy("NODELIST.330"), copy("NODELIST.320"), read_only("NODELIST.300"),
        copy("NODELIST.310")},
       {"NODELIST.330", "NODELIST.300"},
       75,
       locations::delete_losing_copy},
      {"a read-only newest copy is kept",
       {read_only("NODELIST.330"), copy("NODELIST.300")},
       {"NODELIST.330"}},
      {"a copy listed twice is one copy", copies({"290", "300"}), names({"300"}), 0, 0,
       sim::interpreter::lists_dos3, sim::dos3_listing({"300", "290", "300", "300"})},
      {"a listed copy that is not there is passed over", copies({"300", "310"}), names({"310"}), 0,
       0, sim::interpreter::lists_dos3, sim::dos3_listing({"300", "310", "005"})},
      {"a listed far copy that is not there does not stop the run", copies({"300", "310"}),
       names({"310"}), 0, 0, sim::interpreter::lists_dos3,
       sim::dos3_listing({"300", "150", "310"})},
      {"the first line and the last are judged too", copies({"300", "310"}), names({"310"}), 0, 0,
       sim::interpreter::lists_dos3, "NODELIST 300\r\nNODELIST 310"},
  };
  for (const run_case& c : cases) expect_run(c);
}

// The newest copy is 005, since 300 is 295 above it. The folder 007 would be newer still, so a
// layout whose folder line were taken for a copy would lose 005.
TEST_F(WholeRun, EveryLayoutKeepsTheNewestAndAnEmptyFolderIsDone) {
  const sim::interpreter shells[] = {sim::interpreter::lists_dos3, sim::interpreter::lists_dos6,
                                     sim::interpreter::lists_freedos,
                                     sim::interpreter::lists_dosbox};
  for (sim::interpreter shell : shells) {
    const std::vector<sim::file> files =
        copies({"300", "310", "005", "360"}) + std::vector<sim::file>{folder("NODELIST.007")};
    expect_run({"copies and a folder", files, {"NODELIST.005", "NODELIST.007"}, 0, 0, shell});
    expect_run({"an empty folder", {}, {}, 0, 0, shell});
    expect_run({"other files only", {copy("README.TXT")}, {"README.TXT"}, 0, 0, shell});
    expect_run({"too far apart", copies({"300", "100"}), names({"300", "100"}), 80,
                locations::order_copies, shell});
  }
}

// Directory order is whatever the disk holds: every order of the same copies
// leaves the same files.
TEST_F(WholeRun, TheOrderOfTheListingDoesNotMatter) {
  const std::vector<std::vector<std::string>> sets = {
      {"340", "360", "005", "030"},        {"001", "050", "099", "366"},
      {"300", "310", "320", "330", "340"}, {"050", "120", "190"},
      {"100", "150", "199", "250"},
  };
  for (std::vector<std::string> set : sets) {
    // next_permutation visits every order only when it starts from the sorted one. The set of five
    // days gives 120 runs.
    std::sort(set.begin(), set.end());
    sim::reset();
    sim::machine().files = copies(set);
    const int first_code = sim::run();
    const std::vector<std::string> first_left = sim::file_names();
    std::vector<std::string> first_sorted = first_left;
    // What is left stands in directory order, which changes with each permutation, so both sides
    // are sorted before they are compared.
    std::sort(first_sorted.begin(), first_sorted.end());
    do {
      sim::reset();
      sim::machine().files = copies(set);
      EXPECT_EQ(sim::run(), first_code) << ::testing::PrintToString(set);
      std::vector<std::string> left = sim::file_names();
      std::sort(left.begin(), left.end());
      EXPECT_EQ(left, first_sorted) << ::testing::PrintToString(set);
    } while (std::next_permutation(set.begin(), set.end()));
  }
}

// By age the days run 340, 350, 360, 005, 010, as the turn of the year lies between 360 and 005.
// The listing file goes before any copy. A run that breaks off midway has then lost only its
// oldest copies.
TEST_F(WholeRun, TheOldestIsDeletedFirst) {
  sim::machine().files = copies({"005", "350", "360", "010", "340"});
  EXPECT_EQ(sim::run(), 0);
  EXPECT_EQ(pc().removed, (std::vector<std::string>{"NEWESTNL.$$$", "NODELIST.340", "NODELIST.350",
                                                    "NODELIST.360", "NODELIST.005"}));
  EXPECT_EQ(pc().kept, std::vector<std::string>{"nodelist.010"});
}

TEST_F(WholeRun, CopiesTooFarApartAreNamedAndNothingIsDeleted) {
  sim::machine().files = copies({"160", "100", "050"});
  EXPECT_EQ(sim::run(), 80);
  // Of the three days only 050 and 160 are unclear, at 110 apart; 100 lies 50 and 60 from them.
  // The last number is that distance.
  EXPECT_EQ(sim::calls("too far apart"),
            std::vector<std::string>{"too far apart nodelist.050 nodelist.160 110"});
  EXPECT_TRUE(pc().kept.empty());
  EXPECT_EQ(pc().removed, std::vector<std::string>{"NEWESTNL.$$$"});
}

// What the failure says of copies too far apart: the two groups of copies,
// each from its first to its last, so that one look tells what to delete;
// copies that chain from one end to the other in short steps, the pair.
TEST_F(WholeRun, CopiesTooFarApartAreNamedByTheirGroups) {
  struct row {
    const char* name;
    std::vector<std::string> days;
    std::string said;
  };
  // The numbers at the end are the shortest and the longest distance between the groups: 160 - 50
  // = 110 and 174 - 1 = 173. The longest may pass 265, as 290 - 10 = 280 does, since 200 and 230
  // are still unclear against 010. In the chain the steps are 98 and 99, so no gap parts two
  // groups and the pair gets one distance.
  const row rows[] = {
      {"two groups",
       {"001", "020", "050", "160", "170", "174"},
       "too far apart nodelist.001-nodelist.050 nodelist.160-nodelist.174 110-173"},
      {"a group of one and one of three",
       {"010", "200", "230", "290"},
       "too far apart nodelist.010 nodelist.200-nodelist.290 190-280"},
      {"a chain of short steps",
       {"001", "099", "198"},
       "too far apart nodelist.001 nodelist.198 197"},
  };
  for (const row& r : rows) {
    sim::reset();
    sim::machine().files = copies(r.days);
    EXPECT_EQ(sim::run(), 80) << r.name;
    EXPECT_EQ(sim::calls("too far apart"), std::vector<std::string>{r.said}) << r.name;
  }
}

// The look-ups follow the day numbers, not the listing: 310 is listed twice but looked up once,
// BBS is no day, and 005 is looked up although no such file exists.
TEST_F(WholeRun, EachListedDayIsLookedUpOnceAsACopy) {
  pc().shell = sim::interpreter::writes;
  pc().output = sim::dos3_listing({"310", "300", "310", "BBS", "005"});
  sim::machine().files = copies({"300", "310"});
  EXPECT_EQ(sim::run(), 0);
  EXPECT_EQ(pc().looked_up,
            (std::vector<std::string>{"nodelist.005", "nodelist.300", "nodelist.310"}));
}

TEST_F(WholeRun, AFailedLookUpEndsTheRunBeforeAnyDeletion) {
  struct row {
    const char* name;
    uint16_t dos_error;
    int device_error;
    int exit_code;
  };
  // A plain "no such file" only means that a listed copy is passed over. In the last row a device
  // error comes with it, and that must end the run, or a copy that is there would count as
  // missing.
  const row rows[] = {
      {"the drive is not ready", 0, 2, 71},
      {"a general failure", 31, 12, 57},
      {"access denied", 5, -1, 75},
      {"no such file, with a device error", 2, 2, 71},
  };
  for (const row& r : rows) {
    sim::reset();
    sim::machine().files = copies({"300", "310", "320"});
    // The second look-up fails, so one copy has already been found when the run ends; none may be
    // deleted on that half knowledge.
    pc().faults = {{"look_up", 2, r.dos_error, r.device_error}};
    EXPECT_EQ(sim::run(), r.exit_code) << r.name;
    EXPECT_EQ(sim::row_text(10), report_text(r.exit_code, locations::look_up_copy)) << r.name;
    EXPECT_EQ(sim::file_names(), names({"300", "310", "320"})) << r.name;
  }
}

TEST_F(WholeRun, AWriteProtectedDiskAtADeletionGives70WithoutAPrompt) {
  // No "Cannot delete" line comes before this report, so it stands on row 10, one row higher than
  // for a copy in use.
  for (const auto& [device, error_number] : {std::pair{0, 70}, std::pair{2, 71}}) {
    sim::reset();
    sim::machine().files = copies({"300", "310"});
    // The first removal is the listing's.
    pc().faults = {{"remove", 2, 0, device}};
    EXPECT_EQ(sim::run(), error_number);
    EXPECT_EQ(sim::row_text(10), report_text(error_number, locations::delete_losing_copy));
    EXPECT_EQ(sim::file_names(), names({"300", "310"}));
  }
}

// With SHARE loaded, DOS refuses to delete a copy that another program
// holds open (32) or has locked a part of (33): that copy is left and named,
// every other older one still goes, and the run ends with 70.
TEST_F(WholeRun, ACopyInUseByAnotherProgramGives70) {
  struct row {
    const char* name;
    int nth_removal;  // the first removal is the listing's
    uint16_t dos_error;
    std::vector<std::string> left;
  };
  // 320 is the newest, so 300 is the second removal and 310 the third. Each row leaves the refused
  // copy and the newest; in the first, 310 still goes after 300 was refused.
  const row rows[] = {
      {"a sharing violation at the first copy", 2, 32, names({"300", "320"})},
      {"a lock violation at the second copy", 3, 33, names({"310", "320"})},
  };
  for (const row& r : rows) {
    sim::reset();
    sim::machine().files = copies({"300", "310", "320"});
    pc().faults = {{"remove", r.nth_removal, r.dos_error, -1}};
    EXPECT_EQ(sim::run(), 70) << r.name;
    EXPECT_EQ(pc().ended_by, "4Ch") << r.name;
    // The refused copy is the first file left, and substr(9) cuts "NODELIST." from its name to
    // leave the day.
    EXPECT_EQ(sim::row_text(9), "Cannot delete nodelist." + sim::file_names()[0].substr(9))
        << r.name;
    EXPECT_EQ(sim::row_text(11), report_text(70, locations::delete_losing_copy)) << r.name;
    EXPECT_EQ(sim::file_names(), r.left) << r.name;
    EXPECT_EQ(pc().standard_output, "") << r.name;
    EXPECT_EQ(sim::calls("report").size(), 1u) << r.name;
  }
}

}  // namespace
