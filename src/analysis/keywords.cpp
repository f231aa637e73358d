#include "analysis/keywords.h"

#include <array>
#include <cstdint>

#include "analysis/lexer.h"
#include "run/context.h"
#include "run/state.h"

namespace {

// The 44 keywords, grouped by first character. "_cs" .. "_ss" are here for
// the identifier scan; marking never sees them, since a marked word begins
// with a letter.
constexpr std::string_view kKeywords[] = {
    "_cs",    "_ds",      "_es",     "_ss",                                        // _
    "auto",   "asm",                                                               // a
    "break",                                                                       // b
    "char",   "const",    "cdecl",   "continue", "case",                           // c
    "double", "do",       "default",                                             // d
    "extern", "else",     "entry",   "enum",                                       // e
    "float",  "far",      "for",                                                   // f
    "goto",                                                                        // g
    "huge",                                                                        // h
    "int",    "interrupt", "if",                                                   // i
    "long",                                                                        // l
    "near",                                                                        // n
    "pascal",                                                                      // p
    "return", "register",                                                          // r
    "struct", "short",    "static",  "signed",   "sizeof", "switch",               // s
    "typedef",                                                                     // t
    "union",  "unsigned",                                                          // u
    "void",   "volatile",                                                          // v
    "while",                                                                       // w
};
constexpr int kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];
static_assert(kKeywordCount == 44);

// "interrupt"; no word longer than this can be a keyword.
constexpr int kLongestKeyword = 9;

// The keyword test is two table look-ups and at most a handful of
// comparisons: slot[first character] picks the group of that character
// (0: no keyword begins with it), bucket[group][length] the keywords of the
// group with that length, as a range of `order`. The largest bucket ("s",
// six letters) holds five words.
struct KeywordIndex {
  struct Range {
    std::uint8_t begin = 0, count = 0;
  };
  static constexpr int kGroups = 20;  // 19 first characters, and slot 0 for none

  std::array<std::uint8_t, 256> slot{};
  std::array<std::array<Range, kLongestKeyword + 1>, kGroups> bucket{};
  std::array<std::uint8_t, kKeywordCount> order{};
};

constexpr KeywordIndex build_index() {
  KeywordIndex ix;
  int groups = 0;
  for (const std::string_view k : kKeywords) {
    const auto first = static_cast<unsigned char>(k[0]);
    if (ix.slot[first] == 0) ix.slot[first] = static_cast<std::uint8_t>(++groups);
  }
  int next = 0;
  for (int g = 1; g <= groups; ++g) {
    for (int n = 1; n <= kLongestKeyword; ++n) {
      ix.bucket[g][n].begin = static_cast<std::uint8_t>(next);
      for (int k = 0; k < kKeywordCount; ++k) {
        const std::string_view w = kKeywords[k];
        if (ix.slot[static_cast<unsigned char>(w[0])] == g && static_cast<int>(w.size()) == n) {
          ix.order[next++] = static_cast<std::uint8_t>(k);
          ++ix.bucket[g][n].count;
        }
      }
    }
  }
  return ix;
}

// Evaluated by the compiler: a 20th first character would overrun `bucket`
// and fail the build here.
constexpr KeywordIndex kIndex = build_index();

// Letters are the ASCII letters only; bytes of 128 and above (marked
// characters among them) belong to no class.
constexpr bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char lower(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

}  // namespace

bool is_keyword(std::string_view word) {
  const int n = static_cast<int>(word.size());
  if (n == 0 || n > kLongestKeyword) return false;
  const int group = kIndex.slot[static_cast<unsigned char>(word[0])];
  if (group == 0) return false;
  // Every keyword of the bucket has the word's first character and length:
  // only the rest is compared.
  const KeywordIndex::Range r = kIndex.bucket[group][n];
  for (int i = r.begin; i < r.begin + r.count; ++i) {
    const char* k = kKeywords[kIndex.order[i]].data();
    int j = 1;
    while (j < n && k[j] == word[j]) ++j;
    if (j == n) return true;
  }
  return false;
}

void mark_keywords(Run& run, SourceLine& line) {
  char* const text = line.text;
  const int len = line.len;
  // Built at the first keyword only: most lines of prose or data hold none.
  LineLexMap map;
  bool map_built = false;

  int i = 0;
  while (i < len) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!is_letter(c) || (i > 0 && text[i - 1] == '#')) {
      ++i;
      continue;
    }
    // The word: this letter and the letters right behind it, whatever their
    // number; a digit, an underscore or any other character ends it.
    const int start = i;
    while (i < len && is_letter(static_cast<unsigned char>(text[i]))) ++i;
    const int n = i - start;
    if (n > kLongestKeyword) continue;

    char word[kLongestKeyword];
    for (int k = 0; k < n; ++k) word[k] = lower(static_cast<unsigned char>(text[start + k]));
    if (!is_keyword(std::string_view(word, n))) continue;

    if (!map_built) {
      // Marking changes letters only, which mean nothing to the lexer, so
      // the map stays true while the line is being marked.
      map.build(run, text, len);
      map_built = true;
    }
    const LexCounters at = map.at(start);
    if (at.comment == 0 && at.quotes == 0)
      text[start] = static_cast<char>(static_cast<unsigned char>(text[start]) | 0x80);
  }
}
