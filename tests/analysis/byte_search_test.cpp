// find_any_of: the first byte of a set, found sixteen bytes at a time with a
// byte-by-byte rest. Every answer must be the plain search's, wherever the
// match stands against the blocks: in a first block, in the last partial
// block (read as the block that ends at the text's end), or nowhere.
#include "analysis/byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kBraceBytes[] = {'{', '}', '"'};
constexpr ByteSet<3> kBraces(kBraceBytes);

int plain_search(const std::string& s, int from) {
  for (int i = from; i < static_cast<int>(s.size()); ++i)
    if (s[i] == '{' || s[i] == '}' || s[i] == '"') return i;
  return static_cast<int>(s.size());
}

TEST(FindAnyOf, HandPlacedMatches) {
  const struct {
    std::string text;
    int from;
    int expected;
  } cases[] = {
      {"", 0, 0},
      {"abc", 0, 3},                                 // none, shorter than a block
      {"ab{", 0, 2},                                 // short text, byte by byte
      {std::string(15, 'x') + "}", 0, 15},           // last byte of the first block
      {std::string(16, 'x') + "\"", 0, 16},          // first byte after a block
      {std::string(20, 'x') + "{", 0, 20},           // in the block that ends the text
      {"{" + std::string(20, 'x'), 1, 21},           // a match before from is not seen
      {std::string(10, 'x') + "{" + std::string(10, 'x'), 12, 21},  // behind the rest's start
      {std::string(31, 'x') + "}", 17, 31},          // the last byte, rest of one block
      {std::string(40, 'x'), 40, 40},                // from at the end
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_any_of(c.text.data(), c.from, static_cast<int>(c.text.size()), kBraces),
              c.expected)
        << c.text << " from " << c.from;
}

TEST(FindAnyOf, AgreesWithThePlainSearchOnGeneratedText) {
  // Sparse matches in texts of every length up to a few blocks, searched
  // from every position, with a fixed seed.
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> length(0, 70);
  std::uniform_int_distribution<int> pick(0, 40);
  const char alphabet[] = "{}\"abcdefghijklmnopqrstuvwxyz0123456789 \x80\xff";
  for (int n = 0; n < 2000; ++n) {
    std::string s(static_cast<std::size_t>(length(gen)), ' ');
    for (char& ch : s) ch = alphabet[pick(gen) % (sizeof alphabet - 1)];
    for (int from = 0; from <= static_cast<int>(s.size()); ++from)
      ASSERT_EQ(find_any_of(s.data(), from, static_cast<int>(s.size()), kBraces),
                plain_search(s, from))
          << "[" << s << "] from " << from;
  }
}

TEST(FindAnyOf, ReadsNothingBeyondTheText) {
  // Texts held in blocks of exactly their own size (an address sanitizer
  // build sees any read past them), and a text inside a larger buffer whose
  // bytes past its end would match: none of them may be taken.
  for (int n = 0; n <= 40; ++n) {
    std::vector<char> exact(static_cast<std::size_t>(n), 'x');
    for (int from = 0; from <= n; ++from)
      ASSERT_EQ(find_any_of(exact.data(), from, n, kBraces), n) << n << " from " << from;
  }
  std::string buffer(64, '{');
  buffer.replace(0, 23, std::string(23, 'x'));
  EXPECT_EQ(find_any_of(buffer.data(), 0, 23, kBraces), 23);
  EXPECT_EQ(find_any_of(buffer.data(), 9, 23, kBraces), 23);
}

}  // namespace
