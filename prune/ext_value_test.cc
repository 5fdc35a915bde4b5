/*
 * Runs fields through ext_value and distance_at_least and compares what comes out with tables of
 * expected results. Readings are turned into doubles first, which is close enough for single
 * values. Distances are checked as plain yes or no answers, since there the last digit can decide.
 */
#include "prune/ext_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

text field(const std::string& s) {
  return text{s.data(), static_cast<uint16_t>(s.size())};
}

// The value in double precision, for comparing with readings written as decimals.
double as_double(const exact_number& n) {
  // "1.5" arrives as the digits 1 and 5 with power -1, so v reaches 15 and is then scaled to 1.5.
  // The scaling may round, which EXPECT_DOUBLE_EQ tolerates.
  double v = 0;
  for (int i = 0; i < n.digit_count; ++i) v = v * 10 + n.digits[i];
  v *= std::pow(10.0, n.power);
  return n.negative ? -v : v;
}

struct value_case {
  const char* bytes;
  double value;
};

TEST(ExtValue, ReadsFieldsAsNumbers) {
  // Reading stops at the first byte that does not fit: "2AB" keeps its 2, and "12 E2" stays 12
  // because the blank parts the exponent from its number. An exponent letter without digits is
  // harsher and turns "12E" into 0.
  const value_case cases[] = {
      {"310", 310},   {"007", 7},   {"12 ", 12}, {" 12", 12},   {"12.", 12},    {"1 2", 1},
      {"-5", -5},     {"+5", 5},    {".5", 0.5}, {"1.5", 1.5},  {"1E2", 100},   {"1e2", 100},
      {"1D2", 100},   {"1d2", 100}, {"1E", 0},   {"12E", 0},    {"1E+", 0},     {"1E-", 0},
      {"- 5", 0},     {"   ", 0},   {"", 0},     {"$$$", 0},    {"2AB", 2},     {"&H7", 7},
      {"&HF", 15},    {"&hf", 15},  {"&17", 15}, {"&77", 63},   {"&8", 0},      {"&", 0},
      {"&B1", 1},     {"&B2", 0},   {"&O7", 7},  {"&Q7", 7},    {"&Z", 0},      {"\t\n5", 5},
      {"1E9", 1e9},   {"9D9", 9e9}, {".", 0},    {"-.5", -0.5}, {"5E-2", 0.05}, {"1.E1", 10},
      {"\r5", 0},     {"BBS", 0},   {"A23", 0},  {"-", 0},      {"+-5", 0},     {"12 E2", 12},
      {"1.2.3", 1.2}, {"0", 0},
  };
  for (const value_case& c : cases) {
    EXPECT_DOUBLE_EQ(as_double(ext_value(field(c.bytes))), c.value) << '"' << c.bytes << '"';
  }
}

TEST(ExtValue, LimitsOfTheLongerForms) {
  // Radix forms wrap as signed 16-bit values, so &HFFFF is -1. The power limit of 306 applies
  // after the point is counted: "1.5E307" has power 307 - 1 = 306 and passes, while "1E307" does
  // not.
  const value_case cases[] = {
      {"&HFFFF", -1},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&H10000", 0},  // overflows 16 bits
      {"&B1111111111111111", -1},
      {"123456789012345678", 123456789012345678.0},
      {"1234567890123456789", 0},  // 19 digits
      {"1.23456789012345678", 1.23456789012345678},
      {"1E306", 1e306},
      {"1E307", 0},
      {"1E-306", 1e-306},
      {"1E-307", 0},
      {"1E325", 0},          // exponent above 324
      {"1.5E307", 1.5e307},  // 15 times 10 to the 306th
      {"1E99999999999", 0},
  };
  for (const value_case& c : cases) {
    EXPECT_DOUBLE_EQ(as_double(ext_value(field(c.bytes))), c.value) << '"' << c.bytes << '"';
  }
}

struct distance_case {
  const char* a;
  const char* b;
  // The limit itself counts: 150 against 50 is true, 149 against 50 false.
  bool at_least_100;
};

TEST(DistanceAtLeast, ExactAgainstTheLimit) {
  // "1E-306" and "-1E-306" against 100 lie just under and just over the limit; doubles would round
  // both distances to 100.
  const distance_case cases[] = {
      {"150", "050", true},
      {"149", "050", false},
      {"100", "000", true},
      {"099", "000", false},
      {"001", "366", true},
      {"-50", "50", true},
      {"-49", "50", false},
      {"1E2", "0", true},
      {"99.", "0", false},
      {"9.9", "1E2", false},
      {".5", "100", false},
      {"1E2", ".5", false},
      {"&77", "163", true},
      {"&77", "162", false},
      {"1E9", "1E9", false},
      {"1E306", "1E306", false},
      {"1E306", "0", true},
      {"1E-306", "100", false},
      {"-1E-306", "100", true},
      {"1E20", "99999999999999999.9", true},
      {"100000000000000000", "99999999999999999.9", false},
      {"10000000000000001E2", "1E18", true},
      {"-1E306", "1E306", true},
      {"1.5", "101.5", true},
      {"1.51", "101.5", false},
  };
  for (const distance_case& c : cases) {
    EXPECT_EQ(distance_at_least(ext_value(field(c.a)), ext_value(field(c.b)), 100), c.at_least_100)
        << c.a << " against " << c.b;
    // Swapped, the answer must hold: for long numbers of equal sign, one order subtracts b from a,
    // the other a from b.
    EXPECT_EQ(distance_at_least(ext_value(field(c.b)), ext_value(field(c.a)), 100), c.at_least_100)
        << c.b << " against " << c.a;
  }
}

}  // namespace
