// The character classes of single bytes as the lister reads C source,
// configuration and file names: ASCII only, from one table made at compile
// time, whatever the process's locale (bytes of 128 and above belong to no
// class and are never changed by a case mapping). Every test is one load.
#pragma once

#include <array>
#include <cstdint>

namespace ascii {

// The classes, as bits of the table's entries.
enum Class : std::uint8_t {
  kSpace = 1,       // ' ', '\t', '\n', '\v', '\f', '\r'
  kUpper = 2,       // 'A'..'Z'
  kLower = 4,       // 'a'..'z'
  kDigit = 8,       // '0'..'9'
  kUnderscore = 16, // '_'
  kLetter = kUpper | kLower,
  kIdentStart = kLetter | kUnderscore,      // a C identifier begins with one
  kIdentPart = kIdentStart | kDigit,        // ... and goes on with these
};

inline constexpr std::array<std::uint8_t, 256> kTable = [] {
  std::array<std::uint8_t, 256> t{};
  for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[c] |= kSpace;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kUpper;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kLower;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit;
  t['_'] |= kUnderscore;
  return t;
}();

// Whether c is of any of the classes in mask.
constexpr bool is(char c, std::uint8_t mask) { return (kTable[static_cast<unsigned char>(c)] & mask) != 0; }

constexpr bool is_space(char c) { return is(c, kSpace); }
constexpr bool is_letter(char c) { return is(c, kLetter); }
constexpr bool is_digit(char c) { return is(c, kDigit); }

// The letter in the other case; any other byte as it is.
constexpr char to_upper(char c) { return is(c, kLower) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return is(c, kUpper) ? static_cast<char>(c - 'A' + 'a') : c; }
// The same for a character code as a reader gives it (0..255, or a
// negative end-of-file mark, which stays as it is).
constexpr int to_upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

static_assert(is_space('\v') && !is_space('\0') && is(static_cast<char>(0xC1), 0xFF) == false);
static_assert(to_upper('q') == 'Q' && to_lower('Q') == 'q' && to_upper(static_cast<char>(0xE1)) == static_cast<char>(0xE1));

}  // namespace ascii
