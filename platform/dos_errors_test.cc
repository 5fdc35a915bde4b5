#include "platform/dos_errors.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorTables, DosErrorCodes) {
  // 19 to 31 stay 51; 32 and 33, a copy in use under SHARE, give 70; 34 on 51 again.
  const uint16_t expected[] = {51, 51, 53, 76, 67, 75, 51, 51, 7,  51, 51, 51,
                               51, 51, 51, 53, 75, 74, 53, 51, 51, 51, 51, 51,
                               51, 51, 51, 51, 51, 51, 51, 51, 70, 70, 51, 51};
  for (uint16_t code = 0; code < sizeof expected / sizeof expected[0]; ++code) {
    EXPECT_EQ(os_error_number(code), expected[code]) << "DOS code " << code;
  }
  EXPECT_EQ(os_error_number(0xFFFF), 51);
}

TEST(ErrorTables, DeviceErrorCodes) {
  const uint16_t expected[] = {70, 57, 71, 51, 72, 51, 72, 72, 72, 27, 72, 72, 57, 51, 51, 51};
  for (uint8_t code = 0; code < 16; ++code) {
    EXPECT_EQ(device_error_number(code), expected[code]) << "device code " << int(code);
  }
}

}  // namespace
