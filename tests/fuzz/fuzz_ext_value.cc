// ext_value over arbitrary byte strings, against a reading of its own in
// double precision for fields of at most three bytes.
#include <cmath>
#include <cstdint>
#include <string>

#include "prune/ext_value.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

bool digit(const std::string& s, size_t i) {
  return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

int radix_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// The same reading, written independently, in double precision. Only for
// short fields, where none of the 18-digit or exponent limits applies.
double reference(const std::string& s) {
  size_t i = s.find_first_not_of(" \t\n");
  if (i == std::string::npos) return 0;
  if (s[i] == '&') {
    ++i;
    int base = 8;
    const char c = i < s.size() ? static_cast<char>(s[i] & ~0x20) : 0;
    if (c == 'B' || c == 'H' || c == 'O' || c == 'Q') {
      base = c == 'B' ? 2 : c == 'H' ? 16 : 8;
      ++i;
    }
    double v = 0;
    bool any = false;
    for (; i < s.size() && radix_digit(s[i]) < base; ++i, any = true)
      v = v * base + radix_digit(s[i]);
    if (!any || v > 65535) return 0;
    return v >= 32768 ? v - 65536 : v;
  }
  double sign = 1;
  if (s[i] == '+' || s[i] == '-') sign = s[i++] == '-' ? -1 : 1;
  double v = 0;
  int scale = 0;
  bool any = false;
  for (; digit(s, i); ++i, any = true) v = v * 10 + (s[i] - '0');
  if (i < s.size() && s[i] == '.') {
    for (++i; digit(s, i); ++i, any = true, --scale) v = v * 10 + (s[i] - '0');
  }
  if (!any) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    int exponent_sign = 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_sign = s[i++] == '-' ? -1 : 1;
    if (!digit(s, i)) return 0;
    int exponent = 0;
    for (; digit(s, i); ++i) exponent = exponent * 10 + (s[i] - '0');
    scale += exponent_sign * exponent;
  }
  return sign * v * std::pow(10.0, scale);
}

double as_double(const exact_number& n) {
  double v = 0;
  for (int i = 0; i < n.digit_count; ++i) v = v * 10 + n.digits[i];
  v *= std::pow(10.0, n.power);
  return n.negative ? -v : v;
}

text field(const std::string& s) {
  return text{s.data(), static_cast<uint16_t>(s.size())};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Any field at all: the reading never fails.
  const exact_number whole = ext_value(field(input.substr(0, 255)));
  (void)distance_at_least(whole, whole, 100);

  // Two fields of at most three bytes each; the first byte gives their lengths.
  if (size < 1) return 0;
  const size_t a_length = data[0] % 4;
  const size_t b_length = (data[0] / 4) % 4;
  const std::string a = input.substr(1, a_length);
  const std::string b = input.substr(1 + a.size(), b_length);
  const double ra = reference(a), rb = reference(b);
  const double va = as_double(ext_value(field(a)));
  FUZZ_CHECK(va == ra || std::fabs(va - ra) <= 1e-12 * std::fabs(ra),
             "\"%s\": %.17g, reference %.17g", a.c_str(), va, ra);
  const bool turn = distance_at_least(ext_value(field(a)), ext_value(field(b)), 100);
  FUZZ_CHECK(turn == (std::fabs(ra - rb) >= 100), "\"%s\" against \"%s\": %d, reference %.17g",
             a.c_str(), b.c_str(), turn, ra - rb);
  return 0;
}
