// The CRC of a copy over arbitrary bytes, fed in blocks whose sizes the
// input's first bytes choose. Checked against sums taken bit by bit over the
// whole input at once: the body's CRC as stored and with CR LF line ends,
// both ending at the first 1Ah, and the copy's first line and verdict,
// which no split of the blocks may change.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "prune/copy_check.h"
#include "prune/crc16.h"
#include "tests/bitwise_crc16.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

// The block sizes, 1 to 128 (the reader's block), from the seed bytes in turn.
std::vector<uint16_t> block_sizes(const std::string& seed, size_t total) {
  std::vector<uint16_t> sizes;
  uint32_t state = 0x2545F491;
  for (const char c : seed) state = state * 31 + static_cast<uint8_t>(c);
  for (size_t fed = 0; fed < total;) {
    state = state * 1103515245u + 12345u;
    const uint16_t n = static_cast<uint16_t>(1 + (state >> 16) % 128);
    sizes.push_back(n);
    fed += n;
  }
  return sizes;
}

std::string body_of(const std::string& bytes) {
  return bytes.substr(0, bytes.find('\x1A'));
}

// Hands bytes to feed in blocks of the sizes given, as a reader hands a copy
// on block by block.
template <typename feeder>
void in_blocks(const std::string& bytes, const std::vector<uint16_t>& sizes, feeder feed) {
  size_t at = 0;
  for (const uint16_t n : sizes) {
    const uint16_t take = static_cast<uint16_t>(std::min<size_t>(n, bytes.size() - at));
    feed(bytes.data() + at, take);
    at += take;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string seed(reinterpret_cast<const char*>(data), 2);
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (bytes.size() > 0xFFFF) return 0;
  const std::vector<uint16_t> sizes = block_sizes(seed, bytes.size());

  // The core's CRC over every byte, in blocks, against the bitwise one.
  uint16_t crc = 0;
  in_blocks(bytes, sizes, [&](const char* b, uint16_t n) { crc = crc16_update(crc, b, n); });
  FUZZ_CHECK(crc == bitwise_crc16(bytes), "core %04X, bitwise %04X", crc, bitwise_crc16(bytes));

  // The input as a body, in blocks.
  body_crc body;
  in_blocks(bytes, sizes, [&](const char* b, uint16_t n) { body.feed(b, n); });
  const std::string counted = body_of(bytes);
  FUZZ_CHECK(body.as_stored() == bitwise_crc16(counted), "as stored over %zu bytes",
             counted.size());
  FUZZ_CHECK(body.with_cr_lf() == bitwise_crc16(with_cr_lf(counted)), "with CR LF over %zu bytes",
             counted.size());
  FUZZ_CHECK(body.ended() == (counted.size() < bytes.size()), "end mark");

  // The input as a whole copy: in blocks as in one piece.
  copy_check split;
  in_blocks(bytes, sizes, [&](const char* b, uint16_t n) { split.feed(b, n); });
  copy_check whole;
  whole.feed(bytes.data(), static_cast<uint16_t>(bytes.size()));
  const copy_header a = split.header(), b = whole.header();
  FUZZ_CHECK(
      a.found == b.found && a.checked == b.checked && a.damaged == b.damaged && a.crc == b.crc,
      "first line");
  FUZZ_CHECK(split.date().date == whole.date().date, "date");
  FUZZ_CHECK(a.found || split.date().date == 0, "a date without a header");
  FUZZ_CHECK(split.whole() == whole.whole(), "verdict");
  const size_t line_feed = bytes.find('\n');
  if (line_feed != std::string::npos) {
    const std::string rest = body_of(bytes.substr(line_feed + 1));
    FUZZ_CHECK(split.body().as_stored() == bitwise_crc16(rest), "body after the first line");
    FUZZ_CHECK(split.whole() == (a.checked && (a.crc == bitwise_crc16(rest) ||
                                               a.crc == bitwise_crc16(with_cr_lf(rest)))),
               "whole");
  } else {
    FUZZ_CHECK(!a.found, "a header without LF");
  }
  return 0;
}
