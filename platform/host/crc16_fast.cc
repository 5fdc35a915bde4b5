// The hosts' crc16_update. The sum is the same as the DOS program's, byte by
// byte through crc16_step; here a block goes eight bytes a step through
// tables, and on an x86 processor that multiplies without carries, sixty-
// four bytes a step by folding. Which of the two serves is chosen once, as
// the program starts.
#include "platform/host/crc16_fast.h"

#include <array>

#include "prune/crc16.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define TARNSWEEP_CRC16_FOLDING 1
#endif

namespace {

constexpr int slices = 8;
using crc_tables = std::array<std::array<uint16_t, 256>, slices>;

// Table k holds, for each byte, the CRC of that byte followed by k zero
// bytes, from a start of 0: the part one byte contributes to a sum taken k
// bytes further on.
constexpr crc_tables make_tables() {
  crc_tables t{};
  for (int byte = 0; byte < 256; ++byte) t[0][byte] = crc16_step(0, static_cast<uint8_t>(byte));
  for (int k = 1; k < slices; ++k) {
    for (int byte = 0; byte < 256; ++byte) t[k][byte] = crc16_step(t[k - 1][byte], 0);
  }
  return t;
}

constexpr crc_tables tables = make_tables();

// The CRC of crc followed by the n bytes at p, n from 2 to 8: the CRC so far
// stands in front of the first two bytes, most significant byte first, and
// each byte then adds its own part, looked up in the table of its distance
// from the end.
inline uint16_t slice(uint16_t crc, const uint8_t* p, int n) {
  uint16_t sum = static_cast<uint16_t>(tables[n - 1][static_cast<uint8_t>(p[0] ^ (crc >> 8))] ^
                                       tables[n - 2][static_cast<uint8_t>(p[1] ^ crc)]);
  for (int i = 2; i < n; ++i) sum = static_cast<uint16_t>(sum ^ tables[n - 1 - i][p[i]]);
  return sum;
}

uint16_t sliced(uint16_t crc, const uint8_t* p, size_t length) {
  for (; length >= slices; length -= slices, p += slices) crc = slice(crc, p, slices);
  // The last bytes in slices of 4 and 2, so that at most one goes alone.
  if (length >= 4) {
    crc = slice(crc, p, 4);
    p += 4;
    length -= 4;
  }
  if (length >= 2) {
    crc = slice(crc, p, 2);
    p += 2;
    length -= 2;
  }
  return length > 0 ? crc16_step(crc, *p) : crc;
}

#ifdef TARNSWEEP_CRC16_FOLDING

// x to the power n, modulo the polynomial: a constant that carries a part of
// the sum n bits further on.
constexpr uint64_t x_power_mod(int n) {
  uint32_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r & 0x10000) r ^= 0x11021;
  }
  return r;
}

// Below this many bytes the tables are as fast.
constexpr size_t least_to_fold = 128;

// A block of 16 bytes as one number of 128 bits, the first byte's top bit
// its top bit: the message's order, in which the CRC is a remainder.
__attribute__((target("pclmul,ssse3"))) inline __m128i load_block(const uint8_t* p) {
  const __m128i reversed = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reversed);
}

// The 128 bits v carried the distance the constants k stand for (x to the
// distance plus 64 in the high half, x to the distance in the low one): a
// number of at most 80 bits with the same remainder. Its halves are each
// carried by a multiplication, so that nothing needs reducing until the end.
__attribute__((target("pclmul,ssse3"))) inline __m128i carry(__m128i v, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(v, k, 0x11), _mm_clmulepi64_si128(v, k, 0x00));
}

__attribute__((target("pclmul,ssse3"))) uint16_t folded(uint16_t crc, const uint8_t* p,
                                                        size_t length) {
  if (length < least_to_fold) return sliced(crc, p, length);
  const __m128i by_64 = _mm_set_epi64x(x_power_mod(512 + 64), x_power_mod(512));
  const __m128i by_16 = _mm_set_epi64x(x_power_mod(128 + 64), x_power_mod(128));
  // Four sums side by side, a block of 16 bytes each, so that the
  // multiplications overlap; the CRC so far stands over the first two bytes.
  __m128i sum[4];
  for (int i = 0; i < 4; ++i) sum[i] = load_block(p + 16 * i);
  sum[0] = _mm_xor_si128(sum[0], _mm_slli_si128(_mm_cvtsi32_si128(crc), 14));
  p += 64;
  length -= 64;
  for (; length >= 64; length -= 64, p += 64) {
    for (int i = 0; i < 4; ++i)
      sum[i] = _mm_xor_si128(carry(sum[i], by_64), load_block(p + 16 * i));
  }
  __m128i v = sum[0];
  for (int i = 1; i < 4; ++i) v = _mm_xor_si128(carry(v, by_16), sum[i]);
  for (; length >= 16; length -= 16, p += 16) v = _mm_xor_si128(carry(v, by_16), load_block(p));
  // What is left has the remainder of the message so far: its 16 bytes, in
  // the message's order, summed from 0, give the CRC.
  uint8_t rest[16];
  const __m128i reversed = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), _mm_shuffle_epi8(v, reversed));
  return sliced(sliced(0, rest, sizeof rest), p, length);
}

bool folding_available() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_PCLMUL) != 0 && (c & bit_SSSE3) != 0;
}

#else

bool folding_available() {
  return false;
}

uint16_t folded(uint16_t crc, const uint8_t* p, size_t length) {
  return sliced(crc, p, length);
}

#endif

using crc_routine = uint16_t (*)(uint16_t, const uint8_t*, size_t);
const crc_routine chosen = folding_available() ? folded : sliced;

const uint8_t* as_bytes(const char* bytes) {
  return reinterpret_cast<const uint8_t*>(bytes);
}

}  // namespace

uint16_t crc16_sliced(uint16_t crc, const char* bytes, size_t length) {
  return sliced(crc, as_bytes(bytes), length);
}

bool crc16_folding_available() {
  return folding_available();
}

uint16_t crc16_folded(uint16_t crc, const char* bytes, size_t length) {
  return folded(crc, as_bytes(bytes), length);
}

uint16_t crc16_update(uint16_t crc, const char* bytes, uint16_t length) {
  return chosen(crc, as_bytes(bytes), length);
}
