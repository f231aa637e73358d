// Unsigned numbers written in decimal, two digits at a step: the line
// numbers before every source line and in every cross-reference line are
// formatted by hand, since a printf call per number costs more than the
// rest of the line.
#pragma once

#include <cstring>

namespace decimal {

// The digit pairs 00 to 99, each pair at twice its value.
inline constexpr struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int v = 0; v < 100; ++v) {
      text[2 * v] = static_cast<char>('0' + v / 10);
      text[2 * v + 1] = static_cast<char>('0' + v % 10);
    }
  }
} kPairs;

// How many decimal digits v has (1 for 0).
inline int length(unsigned v) {
  int n = 1;
  for (; v >= 100; v /= 100) n += 2;
  return v >= 10 ? n + 1 : n;
}

// Writes the n decimal digits of v (n from length(v)) at p; nothing else.
inline void put(char* p, unsigned v, int n) {
  char* q = p + n;
  for (; v >= 100; v /= 100) {
    q -= 2;
    std::memcpy(q, kPairs.text + 2 * (v % 100), 2);
  }
  if (v >= 10) {
    std::memcpy(q - 2, kPairs.text + 2 * v, 2);
  } else {
    q[-1] = static_cast<char>('0' + v);
  }
}

// The digits of v at p ("%u"); gives their count.
inline int format(char* p, unsigned v) {
  const int n = length(v);
  put(p, v, n);
  return n;
}

}  // namespace decimal
