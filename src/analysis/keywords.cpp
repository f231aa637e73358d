#include "analysis/keywords.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "analysis/lexer.h"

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

// The modern dialect's keywords: those of C23, the spellings that C99 to C17
// gave some of them (_Bool, _Static_assert, _Alignas ...), and asm, the
// common extension. The memory-model and calling-convention words of the
// DOS compilers (near, far, huge, pascal, cdecl, interrupt, entry, _cs ..
// _ss) are ordinary identifiers here.
constexpr std::string_view kModernKeywords[] = {
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128",
    "_Decimal32", "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert",
    "_Thread_local",                                                                   // _
    "alignas", "alignof", "asm", "auto",                                               // a
    "bool", "break",                                                                   // b
    "case", "char", "const", "constexpr", "continue",                                  // c
    "default", "do", "double",                                                         // d
    "else", "enum", "extern",                                                          // e
    "false", "float", "for",                                                           // f
    "goto",                                                                            // g
    "if", "inline", "int",                                                             // i
    "long",                                                                            // l
    "nullptr",                                                                         // n
    "register", "restrict", "return",                                                  // r
    "short", "signed", "sizeof", "static", "static_assert", "struct", "switch",        // s
    "thread_local", "true", "typedef", "typeof", "typeof_unqual",                      // t
    "union", "unsigned",                                                               // u
    "void", "volatile",                                                                // v
    "while",                                                                           // w
};
constexpr int kModernKeywordCount = sizeof kModernKeywords / sizeof kModernKeywords[0];
static_assert(kModernKeywordCount == 60);

// "_Static_assert"; no longer identifier is a modern keyword.
constexpr int kLongestModernKeyword = 14;

// The keyword test is two table look-ups and at most a handful of
// comparisons: slot[first character] picks the group of that character
// (0: no keyword begins with it), bucket[group][length] the keywords of the
// group with that length, as a range of `order`. The largest bucket ("s",
// six letters) holds five words.
template <int Count, int Longest, int Groups>
struct KeywordIndex {
  struct Range {
    std::uint8_t begin = 0, count = 0;
  };
  static constexpr int kGroups = Groups;  // the first characters, and slot 0 for none

  std::array<std::uint8_t, 256> slot{};
  std::array<std::array<Range, Longest + 1>, kGroups> bucket{};
  std::array<std::uint8_t, Count> order{};
};

template <int Count, int Longest, int Groups>
constexpr KeywordIndex<Count, Longest, Groups> build_index(const std::string_view (&words)[Count]) {
  KeywordIndex<Count, Longest, Groups> ix;
  int groups = 0;
  for (const std::string_view k : words) {
    const auto first = static_cast<unsigned char>(k[0]);
    if (ix.slot[first] == 0) ix.slot[first] = static_cast<std::uint8_t>(++groups);
  }
  int next = 0;
  for (int g = 1; g <= groups; ++g) {
    for (int n = 1; n <= Longest; ++n) {
      ix.bucket[g][n].begin = static_cast<std::uint8_t>(next);
      for (int k = 0; k < Count; ++k) {
        const std::string_view w = words[k];
        if (ix.slot[static_cast<unsigned char>(w[0])] == g && static_cast<int>(w.size()) == n) {
          ix.order[next++] = static_cast<std::uint8_t>(k);
          ++ix.bucket[g][n].count;
        }
      }
    }
  }
  return ix;
}

// Evaluated by the compiler: one first character too many would overrun
// `bucket` and fail the build here. The classic list has 19 first
// characters, the modern one 17.
constexpr auto kIndex = build_index<kKeywordCount, kLongestKeyword, 20>(kKeywords);
constexpr auto kModernIndex = build_index<kModernKeywordCount, kLongestModernKeyword, 18>(kModernKeywords);

// Whether the word is one of the index's words, exactly.
template <class Index, int Longest>
bool in_index(const Index& ix, const std::string_view* words, std::string_view word) {
  const int n = static_cast<int>(word.size());
  if (n == 0 || n > Longest) return false;
  const int group = ix.slot[static_cast<unsigned char>(word[0])];
  if (group == 0) return false;
  // Every keyword of the bucket has the word's first character and length:
  // only the rest is compared.
  const auto r = ix.bucket[group][n];
  for (int i = r.begin; i < r.begin + r.count; ++i) {
    const char* k = words[ix.order[i]].data();
    int j = 1;
    while (j < n && k[j] == word[j]) ++j;
    if (j == n) return true;
  }
  return false;
}

// Letters are the ASCII letters only; bytes of 128 and above (marked
// characters among them) belong to no class. A table: the marking step asks
// for every byte of every line under -H.
constexpr std::array<bool, 256> kLetter = [] {
  std::array<bool, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  return t;
}();
constexpr bool is_letter(unsigned char c) { return kLetter[c]; }

}  // namespace

bool is_keyword(std::string_view word) {
  return in_index<decltype(kIndex), kLongestKeyword>(kIndex, kKeywords, word);
}

bool is_modern_keyword(std::string_view word) {
  return in_index<decltype(kModernIndex), kLongestModernKeyword>(kModernIndex, kModernKeywords, word);
}

bool is_keyword(std::string_view word, Dialect dialect) {
  return dialect == Dialect::kModern ? is_modern_keyword(word) : is_keyword(word);
}

namespace {

// Whether the n letters at w, in any case, are a keyword. Keywords are lower
// case, so setting bit 5 lowers a letter for the comparison.
bool is_keyword_any_case(const char* w, int n) {
  const int group = kIndex.slot[static_cast<unsigned char>(w[0] | 0x20)];
  if (group == 0) return false;
  const auto r = kIndex.bucket[group][n];
  for (int i = r.begin; i < r.begin + r.count; ++i) {
    const char* k = kKeywords[kIndex.order[i]].data();
    int j = 1;
    while (j < n && k[j] == (w[j] | 0x20)) ++j;
    if (j == n) return true;
  }
  return false;
}

// The letters among eight bytes of text (little-endian in w): the top bit
// of each byte lane that holds an ASCII letter. Each lane is reckoned on its
// own seven bits, so nothing carries between lanes: with bit 5 set, a letter
// lies in 0x61..0x7A, and a byte with its top bit set is none.
std::uint64_t letter_lanes(std::uint64_t w) {
  constexpr std::uint64_t kSeven = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t kTop = 0x8080808080808080ull;
  const std::uint64_t x = (w | 0x2020202020202020ull) & kSeven;
  const std::uint64_t from_a = x + 0x1F1F1F1F1F1F1F1Full;  // top bit: x >= 0x61
  const std::uint64_t past_z = x + 0x0505050505050505ull;  // top bit: x >= 0x7B
  return from_a & ~past_z & ~w & kTop;
}

// The end of the run of letters at text[i]: the first position from i on
// that holds no letter, or len.
int end_of_letters(const char* text, int i, int len) {
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= len) {
      std::uint64_t w;
      std::memcpy(&w, text + i, sizeof w);
      const std::uint64_t others = ~letter_lanes(w) & 0x8080808080808080ull;
      if (others) return i + std::countr_zero(others) / 8;
      i += 8;
    }
  }
  while (i < len && is_letter(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// The first position from i on, before to, that holds a letter; to when
// there is none. Reads no further than len.
int next_letter(const char* text, int i, int to, int len) {
  if constexpr (std::endian::native == std::endian::little) {
    while (i < to && i + 8 <= len) {
      std::uint64_t w;
      std::memcpy(&w, text + i, sizeof w);
      if (const std::uint64_t letters = letter_lanes(w)) {
        const int at = i + std::countr_zero(letters) / 8;
        return at < to ? at : to;
      }
      i += 8;
    }
  }
  while (i < to && !is_letter(static_cast<unsigned char>(text[i]))) ++i;
  return i < to ? i : to;
}

// Marks the keywords among the words that begin in text[from..to): a part
// of the line outside comments and strings: in the text, or in marks when
// they are given.
void mark_words(char* text, int from, int to, int len, KeywordMarks* marks) {
  int i = from;
  while ((i = next_letter(text, i, to, len)) < to) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (i > 0 && text[i - 1] == '#') {
      ++i;
      continue;
    }
    // The word: this letter and the letters right behind it, whatever their
    // number; a digit, an underscore or any other character ends it.
    const int start = i;
    i = end_of_letters(text, i + 1, len);
    const int n = i - start;
    if (n <= kLongestKeyword && is_keyword_any_case(text + start, n)) {
      if (!marks)
        text[start] = static_cast<char>(c | 0x80);
      else if (marks->count < KeywordMarks::kCapacity)
        marks->at[marks->count++] = static_cast<std::uint16_t>(start);
    }
  }
}

// Identifier characters of the modern marking (ASCII only, as everywhere).
constexpr std::array<bool, 256> kIdentChar = [] {
  std::array<bool, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  t['_'] = true;
  return t;
}();
bool is_ident_char(char c) { return kIdentChar[static_cast<unsigned char>(c)]; }

// Whether the word at text[start] is the word of a '#' (the '#' and blanks
// before it).
bool after_hash(const char* text, int start) {
  int k = start;
  while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\t')) --k;
  return k > 0 && text[k - 1] == '#';
}

// The modern marking of the identifiers that begin in text[from..to): a
// keyword is a whole identifier in its own case (so neither the int of
// task_struct nor the if of x2if). A preprocessor word (#if, # define) is
// no keyword, and behind "#include" nothing is: the header's name is not C.
// Gives false when an "#include" ends the line's marking.
bool mark_identifiers(char* text, int from, int to, int len, KeywordMarks* marks) {
  int i = from;
  while (i < to) {
    if (!is_ident_char(text[i])) {
      ++i;
      continue;
    }
    const int start = i;
    while (i < len && is_ident_char(text[i])) ++i;
    const char first = text[start];
    if (first >= '0' && first <= '9') continue;  // a number, not an identifier
    const std::string_view word(text + start, static_cast<std::size_t>(i - start));
    if (after_hash(text, start)) {
      if (word == "include") return false;
      continue;
    }
    if (!is_modern_keyword(word)) continue;
    if (!marks)
      text[start] = static_cast<char>(static_cast<unsigned char>(first) | 0x80);
    else if (marks->count < KeywordMarks::kCapacity && start <= 0xFFFF)
      marks->at[marks->count++] = static_cast<std::uint16_t>(start);
  }
  return true;
}

// The modern marking of every part of the line outside comments and
// strings; out of line, so that the classic loop keeps the code it has
// always had.
[[gnu::noinline]] void mark_parts_modern(char* text, int len, const LineLexMap& map, KeywordMarks* marks) {
  const int parts = map.change_count();
  for (int k = 0; k < parts; ++k) {
    const LexCounters c = map.change_counters(k);
    if (c.comment != 0 || c.quotes != 0) continue;
    const int to = k + 1 < parts ? map.change_position(k + 1) : len;
    if (!mark_identifiers(text, map.change_position(k), to, len, marks)) break;
  }
}

}  // namespace

void mark_keywords(char* text, int len, const LineLexMap& map, KeywordMarks* marks, Dialect dialect) {
  if (marks) marks->count = 0;
  if (dialect == Dialect::kModern) {
    mark_parts_modern(text, len, map, marks);
    return;
  }
  // Only the parts of the line outside comments and strings can hold a
  // keyword to mark: the map's changes cut the line into parts of one
  // state each, and a word never spans two (a change falls only behind a
  // byte the lexer acts on, which is no letter). Comments and string bodies
  // are passed over whole.
  const int parts = map.change_count();
  for (int k = 0; k < parts; ++k) {
    const LexCounters c = map.change_counters(k);
    if (c.comment != 0 || c.quotes != 0) continue;
    const int to = k + 1 < parts ? map.change_position(k + 1) : len;
    mark_words(text, map.change_position(k), to, len, marks);
  }
}
