// Reading an extension as a number, exactly, with integer arithmetic only: the
// DOS program must run without a maths coprocessor.
#pragma once

#include <stdint.h>

#include "run/text.h"

constexpr int max_digits = 18;

// The value sign * digits * 10^power, digits read as one integer, most
// significant first. No digits at all is zero.
struct exact_number {
  bool negative = false;
  uint8_t digit_count = 0;
  uint8_t digits[max_digits] = {};
  int16_t power = 0;
};

// The numeric reading of a field: blanks, tabs and line feeds skipped, then a
// radix form (&B, &H, &O, &Q, or & and octal digits) or a decimal form with an
// optional point and exponent. What is not a number reads as 0.
exact_number ext_value(text field);

// True when |a - b| >= limit, computed exactly.
bool distance_at_least(const exact_number& a, const exact_number& b, uint16_t limit);

exact_number exact_integer(int32_t value);
