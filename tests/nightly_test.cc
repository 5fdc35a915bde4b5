// Night after night on the simulated PC, as a sysop runs the program from a
// batch file: "TARNSWEP NODELIST NODEDIFF" over a year and a half of daily
// lists across a leap day and two turns of the year (tests/nightly.h). After
// each night the folder holds the newest whole list, what arrived after it,
// and the diffs not yet applied; the run ends 0 on every night where nothing
// newer than the list kept is amiss, and 82 on the others.
#include "tests/nightly.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/sim_fixture.h"

namespace {

class Nightly : public SimTest {};

TEST_F(Nightly, AYearAndAHalfOfDailyListsAcrossALeapDayAndATurnOfTheYear) {
  nightly::folder folder("NODELIST", "NODEDIFF", 31);
  int nights = 0, nights_82 = 0;
  for (nightly::date night{2023, 300}; night.year < 2025 || night.day < 120;
       night = nightly::next(night), ++nights) {
    folder.arrive(night);
    sim::reset();
    pc().command_tail = " NODELIST NODEDIFF";
    for (const auto& [name, file] : folder.files()) sim::add_file(name, file.bytes());
    const int code = sim::run();
    std::vector<std::string> left = sim::file_names();
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left, folder.expected_left()) << "night " << night.year << "/" << night.day;
    ASSERT_EQ(code, folder.expected_code()) << "night " << night.year << "/" << night.day;
    nights_82 += code == 82;
    folder.keep_only(left);
  }
  // A healthy folder ends 0: only the nights a download failed after the
  // last whole list end 82.
  EXPECT_GT(nights, 500);
  EXPECT_LT(nights_82, nights / 5);
}

}  // namespace
