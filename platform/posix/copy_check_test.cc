// The host program end to end on folders of nodelists of the tests' own
// making: the lines of -v and -n for a copy passed over, the plain line on
// standard error that names it and the copy kept, and --no-check.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/bitwise_crc16.h"
#include "tests/nightly.h"
#include "tests/nodelist_maker.h"
#include "tests/process.h"
#include "tests/temp_folder.h"

namespace {

// The words a damaged copy is named with: the CRC its header gives and that
// of its bytes after the first line, up to an end mark.
std::string damaged_words(const std::string& name, const std::string& bytes) {
  // The text needs a header line ended by CR LF: the positions below are counted from this first
  // line feed.
  const size_t line_feed = bytes.find('\n');
  // Stopping one byte short of the line feed drops the CR as well, so the header ends with its
  // CRC.
  const std::string header = bytes.substr(0, line_feed - 1);
  // The number is read after the last colon, since the header may hold others before it. Going
  // through an integer drops blanks and leading zeros: " 00123" becomes "123". A header without a
  // number there makes stoi throw.
  const std::string stated = std::to_string(std::stoi(header.substr(header.rfind(':') + 1)));
  // With the line feed at 70 and the end mark at 500 the count is 429: bytes 71 to 499, the mark
  // left out. A copy cut before its end mark makes find return npos; the count is then still far
  // larger than the text, and substr stops at the end of the bytes.
  const std::string body = bytes.substr(line_feed + 1, bytes.find('\x1a') - line_feed - 1);
  char crc[8];
  // This CRC is padded to five digits where the stated one is not: a value of 123 is expected as
  // "00123" here and as "123" from the header.
  std::snprintf(crc, sizeof crc, "%05u", static_cast<unsigned>(bitwise_crc16(body)));
  return name + " is damaged (its header gives CRC " + stated + ", its bytes " + crc + ")";
}

struct file {
  std::string name, bytes;
};

// A whole diff that makes the list of a day from the one before it.
std::string diff_to(int day) {
  // The earlier list is found by plain subtraction, so day must be above 7 to stay within the
  // year. The cases go up to 366, which 2024 has as a leap year.
  const std::string from = made_nodelist(day - 7), to = made_nodelist(day);
  // For day 359 this gives the header of 352 as the first line, D1 to drop one line, A1 to add the
  // one line that follows it (the header of 359), and the end mark. The count after A must agree
  // with the lines that follow it.
  return from.substr(0, from.find('\n') + 1) + "D1\r\nA1\r\n" + to.substr(0, to.find('\n') + 1) +
         "\x1a";
}

// A whole list of a day of 2024 whose header states no date: the CRC,
// which covers the lines after the header, still holds.
std::string undated_nodelist(int day) {
  std::string list = made_nodelist(day);
  // The date must be spelled as made_nodelist writes it. Were it not found, replace would throw
  // std::out_of_range, so a list that still has its date cannot slip into a case.
  const std::string date = stated_date(2024, day);
  return list.replace(list.find(date), date.size(), "no date");
}

// One run of the program in a folder of its own: what stands there before, the arguments, and what
// must be seen afterwards. Names that differ only in case are separate files here, so the cases
// with twins need a file system that tells case apart.
struct host_case {
  const char* name;
  std::vector<file> files;
  std::vector<std::string> args;
  // In the cases below this is 82 where a file was passed over and left, 83 where headers and
  // names disagree on the newest copy, and 0 otherwise, even where an older web page was deleted.
  int exit_code;
  std::string out;  // standard output, whole
  // Goes through temp_folder::placed before it is compared, which is why the texts can say {here}
  // before the folder exists.
  std::string err;  // the plain line on standard error; "" for none
  std::set<std::string> left;
};

TEST(HostCopyCheck, PassedOverCopiesAreNamed) {
  // Shared by the cases and by the expected message, so that the CRCs in the message are worked
  // out from the very bytes written to the folder.
  const std::string cut = cut_short_nodelist(359);
  const std::string html = "<html><body>404 Not Found</body></html>\r\n";
  const std::string damaged = "tarnsweep: in {here}: " + damaged_words("nodelist.359", cut) +
                              ": left it and kept nodelist.352\n";
  // In the first case 359 is the highest number but is cut short, so 352 is kept, 345 goes as
  // older, and 359 stays for the user to see; --no-check lets 359 win by its number. In the case
  // that ends with 83, the names put 096 above 003, while the headers put day 3 of 2025 after day
  // 96 of 2024. The undated 050 is what keeps the headers from deciding alone, as they do for 050
  // and 330.
  const host_case cases[] = {
      {"-v names the copy passed over, the deleted and the kept",
       {{"nodelist.345", made_nodelist(345)},
        {"nodelist.352", made_nodelist(352)},
        {"nodelist.359", cut}},
       {"-qv"},
       82,
       "passed over nodelist.359: damaged\ndeleted nodelist.345\nkept nodelist.352\n",
       damaged,
       {"nodelist.352", "nodelist.359"}},
      {"-n predicts the same and stops with the same code",
       {{"nodelist.345", made_nodelist(345)},
        {"nodelist.352", made_nodelist(352)},
        {"nodelist.359", cut}},
       {"-qn"},
       82,
       "would pass over nodelist.359: damaged\nwould delete nodelist.345\n"
       "would keep nodelist.352\n",
       damaged,
       {"nodelist.345", "nodelist.352", "nodelist.359"}},
      {"a plain run writes nothing on standard output, and the line on standard error",
       {{"nodelist.352", made_nodelist(352)}, {"nodelist.359", cut}},
       {"-q"},
       82,
       "",
       damaged,
       {"nodelist.352", "nodelist.359"}},
      {"the copy is named as it stands in the folder",
       {{"nodelist.352", made_nodelist(352)}, {"NODELIST.359", html}},
       {"-qv"},
       82,
       "passed over NODELIST.359: no nodelist\nkept nodelist.352\n",
       "tarnsweep: in {here}: NODELIST.359 is no nodelist (its first line is no nodelist header): "
       "left it "
       "and kept nodelist.352\n",
       {"nodelist.352", "NODELIST.359"}},
      {"no copy whole: nothing is deleted",
       {{"nodelist.352", cut_short_nodelist(352)}, {"nodelist.359", cut}},
       {"-q"},
       82,
       "",
       "tarnsweep: in {here}: " + damaged_words("nodelist.359", cut) + ", " +
           damaged_words("nodelist.352", cut_short_nodelist(352)) +
           ": left them; no copy is whole, so nothing was deleted\n",
       {"nodelist.352", "nodelist.359"}},
      {"--no-check judges by the names alone",
       {{"nodelist.352", made_nodelist(352)}, {"nodelist.359", cut}},
       {"-qv", "--no-check"},
       0,
       "deleted nodelist.352\nkept nodelist.359\n",
       "",
       {"nodelist.359"}},
      {"where every copy is dated the headers decide, whatever the names say",
       {{"nodelist.050", made_nodelist(50)}, {"nodelist.330", made_nodelist(330)}},
       {"-qv"},
       0,
       "deleted nodelist.050\nkept nodelist.330\n",
       "",
       {"nodelist.330"}},
      {"case twins: the day is whole where one of them is, the damaged one is left",
       {{"nodelist.352", made_nodelist(352)},
        {"nodelist.359", made_nodelist(359)},
        {"NODELIST.359", cut}},
       {"-qv"},
       82,
       "passed over NODELIST.359: damaged\ndeleted nodelist.352\nkept nodelist.359\n",
       "tarnsweep: in {here}: " + damaged_words("NODELIST.359", cut) +
           ": left it and kept nodelist.359\n",
       {"nodelist.359", "NODELIST.359"}},
      {"case twins the other way round",
       {{"nodelist.352", made_nodelist(352)},
        {"nodelist.359", cut},
        {"NODELIST.359", made_nodelist(359)}},
       {"-qv"},
       82,
       "passed over nodelist.359: damaged\ndeleted nodelist.352\nkept NODELIST.359\n",
       "tarnsweep: in {here}: " + damaged_words("nodelist.359", cut) +
           ": left it and kept NODELIST.359\n",
       {"nodelist.359", "NODELIST.359"}},
      {"dated copies 110 apart: the newer is kept",
       {{"nodelist.050", made_nodelist(50)}, {"nodelist.160", made_nodelist(160)}},
       {"-qv"},
       0,
       "deleted nodelist.050\nkept nodelist.160\n",
       "",
       {"nodelist.160"}},
      {"a web page beside a whole list of the same day hides it not",
       {{"nodelist.093", made_nodelist(93)},
        {"NODELIST.100", html},
        {"nodelist.100", made_nodelist(100)}},
       {"-qv"},
       82,
       "passed over NODELIST.100: no nodelist\ndeleted nodelist.093\nkept nodelist.100\n",
       "tarnsweep: in {here}: NODELIST.100 is no nodelist (its first line is no nodelist header): "
       "left it "
       "and kept nodelist.100\n",
       {"NODELIST.100", "nodelist.100"}},
      {"an undated copy beside dated ones whose order the names contradict: nothing deleted",
       {{"nodelist.096", made_nodelist(96, 2024)},
        {"nodelist.003", made_nodelist(3, 2025)},
        {"nodelist.050", undated_nodelist(50)}},
       {"-qv"},
       83,
       "",
       "tarnsweep: in {here}: nodelist.003 by the headers, nodelist.096 by the names: the "
       "headers and the names disagree on the newest copy: nothing was deleted; delete by hand "
       "the one you do not want\n",
       {"nodelist.003", "nodelist.050", "nodelist.096"}},
      {"an older web page goes with the older copies, and says why",
       {{"nodelist.345", html}, {"nodelist.352", made_nodelist(352)}},
       {"-qv"},
       0,
       "deleted nodelist.345 (no list)\nkept nodelist.352\n",
       "",
       {"nodelist.352"}},
      {"the diffs of the list: the applied go, the one the next list is made from stays",
       {{"nodelist.352", made_nodelist(352)},
        {"nodelist.359", made_nodelist(359)},
        {"nodediff.352", diff_to(352)},
        {"nodediff.359", diff_to(359)},
        {"nodediff.366", diff_to(366)}},
       {"-qv", "-d", "nodediff"},
       0,
       "deleted nodelist.352\nkept nodelist.359\ndeleted nodediff.352 (applied)\n"
       "deleted nodediff.359 (applied)\nkept nodediff.366 (not yet applied)\n",
       "",
       {"nodelist.359", "nodediff.366"}},
      {"a list and its diffs both pass over a file: one line names both",
       {{"nodelist.352", made_nodelist(352)}, {"nodelist.359", html}, {"nodediff.359", "x\r\n"}},
       {"-q", "-d", "nodediff"},
       82,
       "",
       "tarnsweep: in {here}: nodelist.359 is no nodelist (its first line is no nodelist header), "
       "nodediff.359 is a damaged diff (its commands do not read through to its end): left them "
       "and kept nodelist.352\n",
       {"nodelist.352", "nodelist.359", "nodediff.359"}},
      {"without -d the diffs are never touched",
       {{"nodelist.352", made_nodelist(352)},
        {"nodelist.359", made_nodelist(359)},
        {"nodediff.352", diff_to(352)}},
       {"-qv"},
       0,
       "deleted nodelist.352\nkept nodelist.359\n",
       "",
       {"nodelist.359", "nodediff.352"}},
      {"diffs named as a list are left, with one line that says how to name them",
       {{"nodediff.352", diff_to(352)}, {"nodediff.359", diff_to(359)}},
       {"-q", "-l", "nodediff"},
       0,
       "tarnsweep: nodediff.352 and its like are diffs, pruned only with their list: name them "
       "with -d after the list's -l\n",
       "",
       {"nodediff.352", "nodediff.359"}},
  };
  for (const host_case& c : cases) {
    // Made anew in each round and before anything is written, so no file of one case is seen by
    // the next. The program is given no folder and works in the current one.
    temp_folder t;
    SCOPED_TRACE(c.name);
    for (const file& f : c.files) t.write(f.name, f.bytes);
    std::vector<std::string> argv = {TARNSWEEP_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const process_result r = run_process(argv, {});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.name;
    // The report comes first on standard error where there is no terminal;
    // the plain line is the last line, and names the folder.
    const std::string err = temp_folder::placed(c.err);
    // An empty text is compared with the whole of standard error: as an ending it would match
    // anything.
    if (err.empty()) {
      EXPECT_EQ(r.err, "") << c.name;
    } else {
      // Without this check a shorter output would make the subtraction below wrap round and substr
      // throw. Being an ASSERT, it ends the test, and the cases after this one do not run.
      ASSERT_GE(r.err.size(), err.size()) << c.name << "\n" << r.err;
      // Only the end is compared: with 160 bytes written and 100 expected, the text from byte 60
      // on. What the report says before that is not checked.
      EXPECT_EQ(r.err.substr(r.err.size() - err.size()), err) << c.name;
    }
    // The whole folder is compared, so a file deleted wrongly and a stray file left behind both
    // show. For -n it proves that nothing was touched.
    EXPECT_EQ(t.names(), c.left) << c.name;
  }
}

}  // namespace

namespace {

// A few months of nights across a turn of the year, as cron runs
// "tarnsweep -q -d nodediff" in the folder (tests/nightly.h), with
// COMSPEC unset, as a sysop's cron has it.
TEST(HostNightly, AFewMonthsOfDailyListsAcrossATurnOfTheYear) {
  temp_folder t;
  // A model of the folder kept in step with the real one: it says which files arrive, which should
  // be left, and the exit code to expect.
  nightly::folder folder("nodelist", "nodediff", 7);
  int nights = 0;
  // The year is tested first, so day 300 and later pass while it is 2024; in 2025 the loop stops
  // at day 30. Taken a day at a time that is 67 nights (300 to 366) and 29 more, 96 in all.
  for (nightly::date night{2024, 300}; night.year < 2025 || night.day < 30;
       night = nightly::next(night), ++nights) {
    folder.arrive(night);
    for (const auto& [name, file] : folder.files()) {
      // Files left by earlier nights are not written again, so the program meets them as it left
      // them. The name is relative, and so looked for in the current folder.
      if (!std::filesystem::exists(name)) t.write(name, file.bytes());
    }
    const process_result r = run_process({TARNSWEEP_BIN, "-q", "-d", "nodediff"}, {});
    const std::set<std::string> left_set = t.names();
    // The set gives the names in byte order, so the model's list must be in that order too.
    const std::vector<std::string> left(left_set.begin(), left_set.end());
    // The test stops at the first wrong night, since each night starts from what the one before
    // left and later differences would only follow from it.
    ASSERT_EQ(left, folder.expected_left()) << "night " << night.year << "/" << night.day;
    ASSERT_EQ(r.exit_code, folder.expected_code())
        << "night " << night.year << "/" << night.day << "\n"
        << r.err;
    // The model drops what the program deleted; otherwise files() would still offer those files
    // and the next night would write them back.
    folder.keep_only(left);
  }
  // Guards the loop itself: with no nights, or only a few, the checks inside it would pass without
  // having crossed the turn of the year.
  EXPECT_GT(nights, 90);
}

}  // namespace
