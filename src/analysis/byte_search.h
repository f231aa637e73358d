// Finding the next byte of a small set in a line. The lexer and the
// directive search pass over long stretches of text that hold none of the
// bytes they act on; where the compiler offers vectors, sixteen bytes are
// tested at once (on x86-64 with SSE2, which every such processor has, the
// matches of a block come out as a bit mask in one instruction), and the
// rest byte by byte through a table.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A set of N bytes, with its membership table for the byte-by-byte part.
template <int N>
struct ByteSet {
  unsigned char bytes[N];
  std::array<bool, 256> member;

  constexpr explicit ByteSet(const unsigned char (&b)[N]) : bytes(), member() {
    for (int k = 0; k < N; ++k) {
      bytes[k] = b[k];
      member[b[k]] = true;
    }
  }
};

// The first position p in from..len-1 with text[p] in the set, or len when
// there is none. Reads text[from..len) only.
template <int N>
inline int find_any_of(const char* text, int from, int len, const ByteSet<N>& set) {
  int i = from;
#if defined(__SSE2__)
  // The same with the matches of a block as a bit mask in one instruction.
  if (len >= 16 && i < len) {
    __m128i wanted[N];
    for (int k = 0; k < N; ++k) wanted[k] = _mm_set1_epi8(static_cast<char>(set.bytes[k]));
    const auto hits = [&](int at) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      __m128i hit = _mm_cmpeq_epi8(b, wanted[0]);
      for (int k = 1; k < N; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(b, wanted[k]));
      return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
    };
    for (; i + 16 <= len; i += 16)
      if (const std::uint32_t m = hits(i)) return i + std::countr_zero(m);
    if (i == len) return len;
    // The block that ends at len, its lanes before i (searched already)
    // cleared.
    const int at = len - 16;
    const std::uint32_t m = hits(at) & (~std::uint32_t{0} << (i - at));
    return m ? at + std::countr_zero(m) : len;
  }
#elif defined(__GNUC__)
  if constexpr (std::endian::native == std::endian::little) {
    using Block = unsigned char __attribute__((vector_size(16)));
    if (len >= 16 && i < len) {
      Block wanted[N];
      for (int k = 0; k < N; ++k) wanted[k] = Block{} + set.bytes[k];  // the byte in every lane
      // The lanes that match, as two halves; the lowest set byte of the low
      // half stands first in the text.
      const auto hits = [&](int at, std::uint64_t (&half)[2]) {
        Block b;
        std::memcpy(&b, text + at, sizeof b);
        auto hit = b == wanted[0];  // a lane is all ones where it matches
        for (int k = 1; k < N; ++k) hit |= b == wanted[k];
        std::memcpy(half, &hit, sizeof half);
      };
      const auto first = [](int at, const std::uint64_t (&half)[2]) {
        return at + (half[0] ? std::countr_zero(half[0]) / 8 : 8 + std::countr_zero(half[1]) / 8);
      };
      std::uint64_t half[2];
      for (; i + 16 <= len; i += 16) {
        hits(i, half);
        if (half[0] | half[1]) return first(i, half);
      }
      if (i == len) return len;
      // The rest is shorter than a block: the block that ends at len, with
      // the lanes before i (searched already) cleared.
      const int at = len - 16;
      const int done = i - at;  // 1..15
      hits(at, half);
      if (done >= 8) {
        half[0] = 0;
        half[1] &= ~std::uint64_t{0} << ((done - 8) * 8);
      } else {
        half[0] &= ~std::uint64_t{0} << (done * 8);
      }
      return (half[0] | half[1]) ? first(at, half) : len;
    }
  }
#endif
  while (i < len && !set.member[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}
