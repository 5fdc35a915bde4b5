#include "prune/ext_value.h"

#include "run/ascii.h"

namespace {

constexpr uint8_t not_a_digit = 0xFF;
constexpr uint32_t radix_limit = 0xFFFF;
constexpr int32_t largest_exponent = 324;
constexpr int32_t largest_power = 306;

// Digits 0-9, then letters in either case from 10 on.
uint8_t digit_value(uint8_t c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 10);
  return not_a_digit;
}

bool is_decimal_digit(text f, uint16_t i) {
  return i < f.length && f.at(i) >= '0' && f.at(i) <= '9';
}

// Blanks, tabs and line feeds stand before a number without changing it.
bool skipped_before_number(uint8_t c) {
  return c == ascii::blank || c == ascii::tab || c == ascii::line_feed;
}

uint8_t upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

exact_number read_radix(text f, uint16_t i) {
  uint16_t base = 8;
  if (i < f.length) {
    switch (upper(f.at(i))) {
      case 'B':
        base = 2, ++i;
        break;
      case 'H':
        base = 16, ++i;
        break;
      case 'O':
      case 'Q':
        ++i;
        break;
      default:
        break;  // base 8, and this byte is the first digit
    }
  }
  uint32_t value = 0;
  bool any = false;
  bool overflow = false;
  for (; i < f.length; ++i) {
    const uint8_t d = digit_value(f.at(i));
    if (d >= base) break;
    any = true;
    if (!overflow) {
      value = value * base + d;
      overflow = value > radix_limit;
    }
  }
  if (!any || overflow) return exact_number{};
  return exact_integer(static_cast<int16_t>(static_cast<uint16_t>(value)));
}

// Takes the decimal digits from *i on into n, as many as it holds; gives how
// many there were.
int take_digits(text f, uint16_t* i, exact_number* n) {
  int count = 0;
  for (; is_decimal_digit(f, *i); ++*i, ++count) {
    if (n->digit_count < max_digits) {
      n->digits[n->digit_count++] = static_cast<uint8_t>(f.at(*i) - '0');
    }
  }
  return count;
}

exact_number read_decimal(text f, uint16_t i) {
  exact_number n;
  if (i < f.length && (f.at(i) == '+' || f.at(i) == '-')) n.negative = f.at(i++) == '-';
  int total = take_digits(f, &i, &n);
  int after_point = 0;
  if (i < f.length && f.at(i) == '.') {
    ++i;
    after_point = take_digits(f, &i, &n);
    total += after_point;
  }
  if (total == 0) return exact_number{};

  int32_t exponent = 0;
  if (i < f.length) {
    const uint8_t letter = upper(f.at(i));
    if (letter == 'E' || letter == 'D') {
      ++i;
      bool exponent_negative = false;
      if (i < f.length && (f.at(i) == '+' || f.at(i) == '-')) exponent_negative = f.at(i++) == '-';
      // An exponent letter without digits makes the whole field 0.
      if (!is_decimal_digit(f, i)) return exact_number{};
      for (; is_decimal_digit(f, i); ++i) {
        if (exponent <= largest_exponent) exponent = exponent * 10 + (f.at(i) - '0');
      }
      if (exponent > largest_exponent) return exact_number{};
      if (exponent_negative) exponent = -exponent;
    }
  }
  if (total > max_digits) return exact_number{};
  const int32_t power = exponent - after_point;
  if (power < -largest_power || power > largest_power) return exact_number{};
  n.power = static_cast<int16_t>(power);
  return n;
}

// The value as an integer when it is one below 10^9, which is every field of
// three bytes but the few with an exponent or a point.
bool small_integer(const exact_number& n, int32_t* value) {
  if (n.power < 0 || n.digit_count + n.power > 9) return false;
  int32_t v = 0;
  for (int i = 0; i < n.digit_count; ++i) v = v * 10 + n.digits[i];
  for (int i = 0; i < n.power; ++i) v *= 10;
  *value = n.negative ? -v : v;
  return true;
}

// Fixed-point decimal digits, least significant first, wide enough for any
// two numbers ext_value gives and their sum.
constexpr int lowest_power = -largest_power;
constexpr int span = 2 * largest_power + max_digits + 2;

struct wide_number {
  uint8_t digit[span] = {};
};

// The digit of n that stands at index k of a wide number.
uint8_t digit_at(const exact_number& n, int k) {
  const int i = n.digit_count - 1 - (k + lowest_power - n.power);
  return i >= 0 && i < n.digit_count ? n.digits[i] : 0;
}

void place(const exact_number& n, wide_number* w) {
  for (int k = 0; k < span; ++k) w->digit[k] = digit_at(n, k);
}

int compare(const wide_number& a, const exact_number& b) {
  for (int k = span - 1; k >= 0; --k) {
    const uint8_t d = digit_at(b, k);
    if (a.digit[k] != d) return a.digit[k] < d ? -1 : 1;
  }
  return 0;
}

// a += b, or a -= b where a >= b: one loop for both, the carry or borrow
// going up as -1, 0 or 1.
void add(wide_number* a, const exact_number& b, int sign) {
  int carry = 0;
  for (int k = 0; k < span; ++k) {
    const int s = a->digit[k] + sign * digit_at(b, k) + carry;
    carry = (s > 9) - (s < 0);
    a->digit[k] = static_cast<uint8_t>(s - carry * 10);
  }
}

}  // namespace

exact_number exact_integer(int32_t value) {
  exact_number n;
  n.negative = value < 0;
  uint32_t magnitude =
      n.negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  uint8_t reversed[10];
  int count = 0;
  while (magnitude != 0) {
    reversed[count++] = static_cast<uint8_t>(magnitude % 10);
    magnitude /= 10;
  }
  while (count > 0) n.digits[n.digit_count++] = reversed[--count];
  return n;
}

exact_number ext_value(text field) {
  uint16_t i = 0;
  while (i < field.length && skipped_before_number(field.at(i))) ++i;
  if (i < field.length && field.at(i) == '&')
    return read_radix(field, static_cast<uint16_t>(i + 1));
  return read_decimal(field, i);
}

bool distance_at_least(const exact_number& a, const exact_number& b, uint16_t limit) {
  int32_t x, y;
  if (small_integer(a, &x) && small_integer(b, &y)) {
    const int32_t d = x - y;
    return (d < 0 ? -d : d) >= limit;
  }
  // One wide number, kept off the stack: the DOS program's stack is small.
  // The other numbers are read digit by digit where they stand.
  static wide_number d;
  if (a.negative != b.negative) {
    place(a, &d);
    add(&d, b, 1);
  } else {
    place(a, &d);
    if (compare(d, b) >= 0) {
      add(&d, b, -1);
    } else {
      place(b, &d);
      add(&d, a, -1);
    }
  }
  return compare(d, exact_integer(limit)) >= 0;
}
