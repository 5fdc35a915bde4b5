// The lists the tests make, read back by the program's own check.
#include "tests/nodelist_maker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "prune/copy_check.h"
#include "tests/temp_folder.h"

namespace {

// What the check reports once it has been fed the last byte.
struct checked {
  copy_header header;
  header_date date;
  bool whole;
};

// Feeds the file in order in blocks of 128 bytes, the last one as short as it comes: 300 bytes go
// in as 128, 128 and 44.
checked check(const std::string& file) {
  copy_check copy;
  for (size_t at = 0; at < file.size(); at += 128) {
    const size_t n = std::min<size_t>(128, file.size() - at);
    copy.feed(file.data() + at, static_cast<uint16_t>(n));
  }
  return {copy.header(), copy.date(), copy.whole()};
}

// Stops at CR or LF, so it serves lists of both line ends; with neither in the file, the whole of
// it comes back.
std::string first_line(const std::string& file) {
  return file.substr(0, file.find_first_of("\r\n"));
}

TEST(NodelistMaker, StatesTheDateAsACalendarDoes) {
  EXPECT_EQ(stated_date(2024, 355), "Friday, December 20, 2024");
  EXPECT_EQ(stated_date(2024, 366), "Tuesday, December 31, 2024");
  EXPECT_EQ(stated_date(2025, 1), "Wednesday, January 1, 2025");
  // 31C3h is the well-known check value of CRC-16/XMODEM for these nine digits. It ties the CRC to
  // a value from outside, which the maker and the check agreeing with each other would not do.
  EXPECT_EQ(bitwise_crc16("123456789"), 0x31C3);
}

TEST(NodelistMaker, HeaderAndLines) {
  nodelist_recipe recipe;
  recipe.network = "SynthNet";
  recipe.systems = 3;
  const std::string list = make_nodelist(recipe);
  const std::string header = first_line(list);
  // The last five characters are the CRC, printed with %05u; they are left off so that the
  // expected text does not hang on the body.
  EXPECT_EQ(header.substr(0, header.size() - 5),
            ";A SynthNet Nodelist for Friday, December 20, 2024 -- Day number 355 : ");
  EXPECT_EQ(list.back(), '\x1A');
  EXPECT_NE(list.find(",3,Test_System_3,Nowhere,Test_Sysop_3,-Unpublished-,9600,"),
            std::string::npos);
  // Systems are numbered from 1, so a recipe of three must stop at 3.
  EXPECT_EQ(list.find(",4,Test_System_4"), std::string::npos);
  // Every line ends CR LF.
  for (size_t at = list.find('\n'); at != std::string::npos; at = list.find('\n', at + 1)) {
    // The header's text stands before the first LF, so at - 1 stays inside the list.
    EXPECT_EQ(list[at - 1], '\r') << at;
  }
}

// Every list the maker makes whole, the check finds whole and dated as made;
// every damage it does, the check finds.
TEST(NodelistMaker, TheCheckAgrees) {
  // The length of the header line with its CR LF, and below it that of the whole list. Both are
  // measured on the default recipe, so the rows that cut by them must leave everything else in the
  // recipe at its default.
  const size_t header_end = make_nodelist(nodelist_recipe{}).find('\n') + 1;
  const size_t full = make_nodelist(nodelist_recipe{}).size();
  struct row {
    const char* name;
    nodelist_recipe recipe;
    bool found, whole;
  };
  // Gives the default recipe with one change made to it, so that a row shows only what sets it
  // apart.
  auto recipe = [](auto change) {
    nodelist_recipe r;
    change(r);
    return r;
  };
  // The cuts count back from those lengths. full - 1 loses only the 1Ah, which the CRC does not
  // cover; full - 2 loses the last line's LF as well, which it does. header_end leaves a header
  // with no body. header_end - 10 takes off the CR LF, the five CRC digits and the " : " before
  // them, so the line ends after the day number and no longer counts as a header.
  const row rows[] = {
      {"as made", {}, true, true},
      {"another network", recipe([](auto& r) { r.network = "Othernet"; }), true, true},
      {"a leap day", recipe([](auto& r) {
         // January's 31 days and 29 of February make day 60.
         r.year = 2024;
         r.day = 60;
       }),
       true, true},
      {"day 366", recipe([](auto& r) {
         r.year = 2024;
         r.day = 366;
       }),
       true, true},
      {"day 1", recipe([](auto& r) {
         r.year = 2026;
         r.day = 1;
       }),
       true, true},
      {"no systems", recipe([](auto& r) { r.systems = 0; }), true, true},
      {"many systems", recipe([](auto& r) { r.systems = 2000; }), true, true},
      {"LF only", recipe([](auto& r) { r.lf_only = true; }), true, true},
      {"no 1Ah", recipe([](auto& r) { r.end_mark = false; }), true, true},
      {"LF only, no 1Ah", recipe([](auto& r) {
         r.lf_only = true;
         r.end_mark = false;
       }),
       true, true},
      {"only the 1Ah cut", recipe([&](auto& r) { r.cut_to = full - 1; }), true, true},
      {"cut in the body", recipe([&](auto& r) { r.cut_to = full / 2; }), true, false},
      {"cut before the last byte of the last line", recipe([&](auto& r) { r.cut_to = full - 2; }),
       true, false},
      {"cut right after the header", recipe([&](auto& r) { r.cut_to = header_end; }), true, false},
      {"cut in the header", recipe([&](auto& r) { r.cut_to = header_end - 10; }), false, false},
      {"first byte of the body changed", recipe([](auto& r) { r.change_at = 0; }), true, false},
      {"a byte in the middle changed", recipe([](auto& r) { r.change_at = 300; }), true, false},
      {"a byte changed, LF only", recipe([](auto& r) {
         // The change is made after the conversion, so the offset counts in the body without its
         // CRs.
         r.change_at = 300;
         r.lf_only = true;
       }),
       true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string list = make_nodelist(r.recipe);
    const checked result = check(list);
    EXPECT_EQ(result.header.found, r.found);
    EXPECT_EQ(result.whole, r.whole);
    // Where no header is to be found there is no date to expect, so only the other rows compare
    // it.
    if (r.found) {
      EXPECT_EQ(result.date.date, day_count(static_cast<uint16_t>(r.recipe.year),
                                            static_cast<uint16_t>(r.recipe.day)));
    }
  }
}

// A made list read on the simulated PC as the program reads a file: opened,
// then read in 128-byte blocks into a buffer of its own.
TEST(NodelistMaker, ReadOnTheSimulatedPc) {
  // This test does not use SimTest, whose SetUp would do this, so it resets the simulated PC
  // itself.
  sim::reset();
  nodelist_recipe recipe;
  recipe.systems = 100;
  recipe.lf_only = true;
  sim::add_file("NODELIST.355", make_nodelist(recipe));
  // The second list differs from the first in this one byte. Its header still says day 355
  // whatever its name, which does no harm here, as only wholeness is compared.
  recipe.change_at = 1000;
  sim::add_file("NODELIST.354", make_nodelist(recipe));
  bool whole[2] = {};
  const char* const names[2] = {"NODELIST.355", "NODELIST.354"};
  // The results go out through whole, captured by reference, and are compared after the run.
  sim::run_part([&] {
    for (int i = 0; i < 2; ++i) {
      uint32_t size = 0;
      const platform::file_handle handle = platform::open_input(names[i], &size, 1);
      copy_check copy;
      char block[128];
      // A read of zero bytes is the end of the file. Only the n bytes just read are fed, since
      // after a short read the rest of block is left from before.
      for (uint16_t n; (n = platform::read_bytes(handle, block, sizeof block, 2)) != 0;) {
        copy.feed(block, n);
      }
      platform::close_file(handle, 3);
      whole[i] = copy.whole();
    }
  });
  EXPECT_TRUE(whole[0]);
  EXPECT_FALSE(whole[1]);
}

// The command-line maker writes the bytes the function makes.
TEST(NodelistMaker, CommandLineProgram) {
  // Must come before the command: it makes a new folder the current one, and both the program and
  // the ifstream below name list.txt relative to it.
  temp_folder folder;
  const std::string command = std::string(MAKE_NODELIST_BIN) +
                              " list.txt --network CliNet --year 2025 --day 7 --systems 5"
                              " --lf-only --no-end-mark --change-at 20";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in("list.txt", std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The same choices as in the command line above; a value changed in one must be changed in the
  // other.
  nodelist_recipe recipe;
  recipe.network = "CliNet";
  recipe.year = 2025;
  recipe.day = 7;
  recipe.systems = 5;
  recipe.lf_only = true;
  recipe.end_mark = false;
  recipe.change_at = 20;
  EXPECT_EQ(written, make_nodelist(recipe));
  // An option left without its value must make the program fail, which system gives back as a
  // status other than 0.
  EXPECT_NE(std::system((std::string(MAKE_NODELIST_BIN) + " list.txt --year").c_str()), 0);
}

}  // namespace
