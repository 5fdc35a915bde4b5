// The run copy sixteen bytes at a time, for the Linux host on x86-64, where
// SSE2 is always there: one load finds any CR or end mark among sixteen
// bytes, and the same sixteen bytes are stored into the line whole. Only
// compiler intrinsics are used, no library.
#include <emmintrin.h>

#include "prune/line_stop.h"
#include "prune/listing.h"

namespace {

using ascii::carriage_return;
constexpr uint16_t piece = 16;
static_assert(block_size >= piece, "the last piece of a block is loaded whole");

__m128i load(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void store(char* p, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes);
}

// A bit for each of the sixteen bytes that is a line stop, the first byte lowest.
unsigned stops(__m128i bytes) {
  const __m128i cr = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(carriage_return)));
  const __m128i mark = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(end_mark)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(cr, mark)));
}

// Copies n bytes, fewer than sixteen, with at most two overlapping moves.
void copy_short(char* to, const char* from, unsigned n) {
  if (n >= 8) {
    uint64_t a, b;
    __builtin_memcpy(&a, from, 8);
    __builtin_memcpy(&b, from + n - 8, 8);
    __builtin_memcpy(to, &a, 8);
    __builtin_memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    __builtin_memcpy(&a, from, 4);
    __builtin_memcpy(&b, from + n - 4, 4);
    __builtin_memcpy(to, &a, 4);
    __builtin_memcpy(to + n - 4, &b, 4);
  } else {
    for (unsigned i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

uint16_t copy_run(const char* block, uint16_t start, uint16_t limit, char* line,
                  const char* line_end) {
  const char* from = block + start;
  const char* const end = block + limit;
  char* to = line;
  // Whole pieces, each stored before it is looked at: where it holds a stop,
  // what it stored after the stop is not part of the line.
  while (end - from >= piece) {
    const __m128i bytes = load(from);
    store(to, bytes);
    const unsigned found = stops(bytes);
    if (found != 0) return static_cast<uint16_t>(from - block + __builtin_ctz(found));
    from += piece;
    to += piece;
  }
  const unsigned left = static_cast<unsigned>(end - from);
  if (left == 0) return limit;
  // Fewer than sixteen bytes before the limit. They are looked at through a
  // piece that ends at the block's end where one starting here would pass it.
  const char* const last = block + block_size - piece;
  const char* const at = from < last ? from : last;
  const __m128i bytes = load(at);
  const unsigned found = (stops(bytes) >> (from - at)) & ((1u << left) - 1);
  const unsigned n = found != 0 ? static_cast<unsigned>(__builtin_ctz(found)) : left;
  if (at == from && to + piece <= line_end) {
    store(to, bytes);
  } else {
    copy_short(to, from, n);
  }
  return static_cast<uint16_t>(from - block + n);
}
