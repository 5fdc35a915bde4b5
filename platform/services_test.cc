// The operations of platform.h over the simulated PC's raw DOS calls.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/sim_fixture.h"

namespace {

using Services = SimTest;

TEST_F(Services, DeleteRemovesEveryMatchOfAPattern) {
  for (const char* name : {"NODELIST.300", "NODELIST.310", "NODEDIFF.300", "NODELIST"}) {
    sim::add_file(name);
  }
  platform::delete_file("nodelist.3?0", 12, 1);
  EXPECT_EQ(sim::file_names(), (std::vector<std::string>{"NODEDIFF.300", "NODELIST"}));
  platform::delete_file("*.*", 3, 1);
  EXPECT_TRUE(sim::file_names().empty());
}

TEST_F(Services, DeleteGivesTheNameItsFolderPart) {
  sim::add_file("NODELIST.300");
  platform::delete_file("C:\\NODES\\nodelist.300", 21, 1);
  EXPECT_EQ(sim::calls("remove"), std::vector<std::string>{"remove C:\\NODES\\NODELIST.300"});
}

TEST_F(Services, TheNameToDeleteIsTakenByLengthNotByTerminator) {
  sim::add_file("NODELIST.300");
  sim::add_file("NODELIST.30");
  platform::delete_file("nodelist.300", 11, 1);
  EXPECT_EQ(sim::file_names(), std::vector<std::string>{"NODELIST.300"});
}

TEST_F(Services, OpenInputPassesTheNameInCapitals) {
  sim::add_file("newestnl.$$$", "abc");
  uint32_t size = 0;
  platform::open_input("newestnl.$$$", &size, 1);
  EXPECT_EQ(sim::calls("open"), std::vector<std::string>{"open NEWESTNL.$$$ -> handle 5"});
  EXPECT_EQ(size, 3u);
  platform::close_open_files();
  EXPECT_EQ(sim::calls("close"), std::vector<std::string>{"close 5"});
}

TEST_F(Services, TheCommandTailIsCutTo124Bytes) {
  pc().shell = sim::interpreter::writes_nothing;
  const std::string text(200, 'x');
  platform::run_command(text.c_str(), 1);
  ASSERT_EQ(pc().commands.size(), 1u);
  EXPECT_EQ(pc().commands[0], "/C " + std::string(124, 'x'));
}

}  // namespace
