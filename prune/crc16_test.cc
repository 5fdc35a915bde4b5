/*
 * Holds the CRC reckoned by shifts to fixed sums and to bitwise_crc16, with each single-shot sum
 * starting from 0.
 */
#include "prune/crc16.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/bitwise_crc16.h"

namespace {

uint16_t table_crc(const std::string& bytes) {
  return crc16_update(0, bytes.data(), static_cast<uint16_t>(bytes.size()));
}

TEST(Crc16, CheckValueAndKnownSums) {
  EXPECT_EQ(table_crc("123456789"), 0x31C3);
  EXPECT_EQ(table_crc(""), 0x0000);
  EXPECT_EQ(table_crc("A"), 0x58E5);
  // Fed in two parts, the CRC goes on where it stopped.
  EXPECT_EQ(crc16_update(table_crc("1234"), "56789", 5), 0x31C3);
}

TEST(Crc16, TableAgreesWithTheBitwiseSumForEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(table_crc(one), bitwise_crc16(one)) << byte;
    // The two bytes before it leave the CRC nonzero, so the step is tried with old CRC bits to
    // fold in too.
    EXPECT_EQ(table_crc("xy" + one), bitwise_crc16("xy" + one)) << byte;
  }
}

}  // namespace
