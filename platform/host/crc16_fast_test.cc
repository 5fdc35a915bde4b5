#include "platform/host/crc16_fast.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "prune/copy_check.h"
#include "prune/crc16.h"
#include "tests/bitwise_crc16.h"

namespace {

// The small CRC, a byte a step, as the DOS program takes it: the sum every
// faster one must give.
uint16_t small_crc(uint16_t crc, const char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) crc = crc16_step(crc, static_cast<uint8_t>(bytes[i]));
  return crc;
}

struct routine {
  const char* name;
  uint16_t (*crc)(uint16_t, const char*, size_t);
};

uint16_t update(uint16_t crc, const char* bytes, size_t length) {
  return crc16_update(crc, bytes, static_cast<uint16_t>(length));
}

std::vector<routine> fast_routines() {
  std::vector<routine> routines = {{"sliced", crc16_sliced}, {"crc16_update", update}};
  if (crc16_folding_available()) routines.push_back({"folded", crc16_folded});
  return routines;
}

TEST(Crc16Fast, CheckValue) {
  const std::string check = "123456789";
  for (const routine& r : fast_routines()) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.crc(0, check.data(), check.size()), 0x31C3);
    // The same nine bytes after 200 zero bytes: a CRC of 0 over zeros stays 0.
    const std::string padded = std::string(200, '\0') + check;
    EXPECT_EQ(r.crc(0, padded.data(), padded.size()), 0x31C3);
  }
}

// Random blocks at every alignment within 16 bytes, of every length up to
// beyond three folding rounds and a few long ones, from random start values:
// each fast routine gives the small one's sum.
TEST(Crc16Fast, AgreesWithTheSmallCrcOnRandomBlocks) {
  std::mt19937 random(20261225);
  std::string bytes(70000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 400; ++n) lengths.push_back(n);
  for (size_t n : {1023u, 4096u, 4097u, 65535u}) lengths.push_back(n);
  for (const routine& r : fast_routines()) {
    SCOPED_TRACE(r.name);
    for (size_t offset = 0; offset < 16; ++offset) {
      for (const size_t n : lengths) {
        const uint16_t start = static_cast<uint16_t>(random());
        const char* block = bytes.data() + offset;
        ASSERT_EQ(r.crc(start, block, n), small_crc(start, block, n))
            << "offset " << offset << ", length " << n << ", start " << start;
      }
    }
  }
}

// The copy check over the fast CRC: a body long enough to be folded, of
// CR LF lines with a few LF lines among them and a 1Ah near its end, cut
// in two at every place, gives the sums taken bit by bit.
TEST(Crc16Fast, BodyCutAtEveryPlace) {
  std::string body;
  for (int line = 0; line < 40; ++line) {
    body += "Host," + std::to_string(line) + ",A_System_Of_Its_Own,Somewhere,A_Sysop,1-2-3";
    body += line % 9 == 4 ? "\n" : "\r\n";
  }
  body += "\x1A";
  body += "after\n";
  const std::string counted = body.substr(0, body.find('\x1A'));
  for (size_t cut = 0; cut <= body.size(); ++cut) {
    body_crc crc;
    crc.feed(body.data(), static_cast<uint16_t>(cut));
    crc.feed(body.data() + cut, static_cast<uint16_t>(body.size() - cut));
    ASSERT_EQ(crc.as_stored(), bitwise_crc16(counted)) << "cut at " << cut;
    ASSERT_EQ(crc.with_cr_lf(), bitwise_crc16(with_cr_lf(counted))) << "cut at " << cut;
    ASSERT_TRUE(crc.ended()) << "cut at " << cut;
  }
}

}  // namespace
