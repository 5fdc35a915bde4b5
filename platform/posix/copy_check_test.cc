// The host program end to end on folders of nodelists of the tests' own
// making: the lines of -v and -n for a copy passed over, the plain line on
// standard error that names it and the copy kept, and --no-check.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/bitwise_crc16.h"
#include "tests/nodelist_maker.h"
#include "tests/process.h"
#include "tests/temp_folder.h"

namespace {

// The words a damaged copy is named with: the CRC its header gives and that
// of its bytes after the first line, up to an end mark.
std::string damaged_words(const std::string& name, const std::string& bytes) {
  const size_t line_feed = bytes.find('\n');
  const std::string header = bytes.substr(0, line_feed - 1);
  const std::string stated = std::to_string(std::stoi(header.substr(header.rfind(':') + 1)));
  const std::string body = bytes.substr(line_feed + 1, bytes.find('\x1a') - line_feed - 1);
  char crc[8];
  std::snprintf(crc, sizeof crc, "%05u", static_cast<unsigned>(bitwise_crc16(body)));
  return name + " is damaged (its header gives CRC " + stated + ", its bytes " + crc + ")";
}

struct file {
  std::string name, bytes;
};

struct host_case {
  const char* name;
  std::vector<file> files;
  std::vector<std::string> args;
  int exit_code;
  std::string out;  // standard output, whole
  std::string err;  // the plain line on standard error; "" for none
  std::set<std::string> left;
};

TEST(HostCopyCheck, PassedOverCopiesAreNamed) {
  const std::string cut = cut_short_nodelist(359);
  const std::string html = "<html><body>404 Not Found</body></html>\r\n";
  const std::string damaged =
      "tarnsweep: " + damaged_words("nodelist.359", cut) + ": left it and kept nodelist.352\n";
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
       "tarnsweep: NODELIST.359 is no nodelist (its first line is no nodelist header): left it "
       "and kept nodelist.352\n",
       {"nodelist.352", "NODELIST.359"}},
      {"no copy whole: nothing is deleted",
       {{"nodelist.352", cut_short_nodelist(352)}, {"nodelist.359", cut}},
       {"-q"},
       82,
       "",
       "tarnsweep: " + damaged_words("nodelist.359", cut) + ", " +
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
       "tarnsweep: " + damaged_words("NODELIST.359", cut) + ": left it and kept nodelist.359\n",
       {"nodelist.359", "NODELIST.359"}},
      {"case twins the other way round",
       {{"nodelist.352", made_nodelist(352)},
        {"nodelist.359", cut},
        {"NODELIST.359", made_nodelist(359)}},
       {"-qv"},
       82,
       "passed over nodelist.359: damaged\ndeleted nodelist.352\nkept NODELIST.359\n",
       "tarnsweep: " + damaged_words("nodelist.359", cut) + ": left it and kept NODELIST.359\n",
       {"nodelist.359", "NODELIST.359"}},
      {"dated copies 110 apart: the newer is kept",
       {{"nodelist.050", made_nodelist(50)}, {"nodelist.160", made_nodelist(160)}},
       {"-qv"},
       0,
       "deleted nodelist.050\nkept nodelist.160\n",
       "",
       {"nodelist.160"}},
  };
  for (const host_case& c : cases) {
    temp_folder t;
    for (const file& f : c.files) t.write(f.name, f.bytes);
    std::vector<std::string> argv = {TARNSWEEP_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const process_result r = run_process(argv, {});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.name;
    // The report comes first on standard error where there is no terminal;
    // the plain line is the last line.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.name;
    } else {
      ASSERT_GE(r.err.size(), c.err.size()) << c.name << "\n" << r.err;
      EXPECT_EQ(r.err.substr(r.err.size() - c.err.size()), c.err) << c.name;
    }
    EXPECT_EQ(t.names(), c.left) << c.name;
  }
}

}  // namespace
