// The operations of platform.h over the simulated PC's raw DOS calls.
#include <gtest/gtest.h>

#include <functional>

#include "platform/platform.h"
#include "tests/sim_fixture.h"

namespace {

using names = std::vector<std::string>;

// One operation on a folder: the files before, in directory order; the call
// and what it gave, as text; then what the simulated PC saw done.
struct service_case {
  const char* name;
  names files;
  std::function<std::string()> call;
  // Compared with what call returns. A service that returns nothing has "" here, so its row rests
  // on the lists below.
  std::string gave;
  names left;
  names removed;
  names opened;
  names closed;
  names commands;  // the command tails the interpreter received
  // A row that leaves this out gets the default; the last row replaces it so that the command runs
  // but leaves no file to open.
  sim::interpreter shell = sim::interpreter::lists_dos3;
};

// Gives the service, which returns nothing, the string result that a row's call needs. A pattern
// with no match would return just as quietly, so only the removed and left lists show that files
// went.
std::string deletes(const char* name, uint16_t length) {
  platform::delete_if_present(name, length, 1);
  return "";
}

TEST(Services, EachOperationDoesWhatItsRowSays) {
  // Longer than the 124 bytes that a command may have, so the cut shows. The last row's lambda
  // holds it by reference, and it outlives the loop that makes the call.
  const std::string long_text(200, 'x');
  const service_case cases[] = {
      {"delete removes every match of a pattern",
       {"NODELIST.300", "NODELIST.310", "NODEDIFF.300", "NODELIST"},
       [] { return deletes("nodelist.3?0", 12); },
       "",
       {"NODEDIFF.300", "NODELIST"},
       {"NODELIST.300", "NODELIST.310"},
       {},
       {},
       {}},
      {"delete with *.* removes every file",
       {"NODEDIFF.300", "NODELIST"},
       [] { return deletes("*.*", 3); },
       "",
       {},
       {"NODEDIFF.300", "NODELIST"},
       {},
       {},
       {}},
      {"delete gives the found name the pattern's folder part",
       {"NODELIST.300"},
       [] { return deletes("C:\\NODES\\nodelist.300", 21); },
       "",
       {},
       {"C:\\NODES\\NODELIST.300"},
       {},
       {},
       {}},
      {"the name to delete is taken by its length, not by its terminator",
       {"NODELIST.300", "NODELIST.30"},
       [] { return deletes("nodelist.300", 11); },
       "",
       {"NODELIST.300"},
       {"NODELIST.30"},
       {},
       {},
       {}},
      {"open passes the name in capitals and gives the handle and the size",
       {"newestnl.$$$"},
       [] {
         // The size comes out as 3 because the loop below fills each file with "abc". Closing goes
         // through close_open_files, which is given no handle, so the closed list also shows that
         // open_input recorded the one it opened.
         uint32_t size = 0;
         const platform::file_handle h = platform::open_input("newestnl.$$$", &size, 1);
         platform::close_open_files();
         return "handle " + std::to_string(h) + " size " + std::to_string(size);
       },
       "handle 5 size 3",
       {"newestnl.$$$"},
       {},
       {"NEWESTNL.$$$"},
       {"newestnl.$$$"},
       {}},
      {"the command tail is cut to 124 bytes",
       {},
       [&long_text] {
         uint32_t size = 0;
         // The interpreter writes nothing, so the listing's opening ends the run.
         sim::run_part(
             [&] { platform::capture_listing(long_text.c_str(), "newestnl.$$$", &size, 1, 2); });
         // Reached although the run ended inside run_part. The failed opening still stands in the
         // opened list, while closed stays empty because no handle was recorded.
         return "";
       },
       "",
       {},
       {},
       {"NEWESTNL.$$$"},
       {},
       {"/C " + std::string(124, 'x')},
       sim::interpreter::writes_nothing},
  };
  // The rows share one simulated machine, so it is reset for each; otherwise one row's removals
  // would show up in the next row's lists.
  for (const service_case& c : cases) {
    sim::reset();
    for (const std::string& f : c.files) sim::add_file(f, "abc");
    sim::machine().shell = c.shell;
    // The call has to come first, since the checks after it read what it left on the machine.
    EXPECT_EQ(c.call(), c.gave) << c.name;
    EXPECT_EQ(sim::file_names(), c.left) << c.name;
    EXPECT_EQ(sim::machine().removed, c.removed) << c.name;
    EXPECT_EQ(sim::machine().opened, c.opened) << c.name;
    EXPECT_EQ(sim::machine().closed, c.closed) << c.name;
    EXPECT_EQ(sim::machine().commands, c.commands) << c.name;
  }
}

}  // namespace
