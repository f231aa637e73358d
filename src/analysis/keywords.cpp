#include "analysis/keywords.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "analysis/directives.h"
#include "analysis/lexer.h"
#include "analysis/pp_number.h"
#include "platform/ascii.h"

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
static_assert(std::size(kKeywords) == 44);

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
static_assert(std::size(kModernKeywords) == 60);

// "_Static_assert"; no longer identifier is a modern keyword.
constexpr int kLongestModernKeyword = 14;

// --- Words as numbers ---------------------------------------------------
//
// A word of at most 16 bytes is looked up as two 64-bit numbers: its bytes
// 0..7 and 8..15, byte i in bits 8i..8i+7 (little-endian order on every
// host), the lanes past its end zero. Two words are equal when their
// numbers and lengths are.

// The eight bytes at p, byte 0 lowest.
inline std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = (swapped << 8) | ((w >> (8 * i)) & 0xFF);
    w = swapped;
  }
  return w;
}

// The bytes text[at..at+8) that lie before len, byte 0 lowest and the lanes
// from len on zero; at < len. Reads nothing outside text[0..len): near the
// end of a text of eight bytes or more the eight bytes that end at len are
// read and shifted down, and a shorter text is gathered byte by byte.
inline std::uint64_t load_upto8(const char* text, int at, int len) {
  if (at + 8 <= len) return load8(text + at);
  if (len >= 8) return load8(text + len - 8) >> (8 * (at + 8 - len));
  std::uint64_t w = 0;
  for (int k = at; k < len; ++k) w |= std::uint64_t{static_cast<unsigned char>(text[k])} << (8 * (k - at));
  return w;
}

// The lanes of the first n bytes (n >= 0; all eight from 8 on).
constexpr std::uint64_t lane_mask(int n) { return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1; }

// A keyword table's entry: the word as its two numbers, its length, and
// what it is.
enum class WordKind : std::uint8_t { kNone, kKeyword };
struct WordKey {
  std::uint64_t lo = 0, hi = 0;
  std::uint8_t len = 0;
  WordKind kind = WordKind::kNone;
};

constexpr WordKey key_of(std::string_view w, WordKind kind) {
  WordKey k;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const std::uint64_t b = static_cast<unsigned char>(w[i]);
    if (i < 8)
      k.lo |= b << (8 * i);
    else
      k.hi |= b << (8 * (i - 8));
  }
  k.len = static_cast<std::uint8_t>(w.size());
  k.kind = kind;
  return k;
}

// --- The perfect hash ---------------------------------------------------
//
// Each table maps a word's numbers to one of 512 slots by a multiplication
// whose top nine bits are the slot; the multiplier is searched for by the
// compiler among a fixed sequence of odd numbers, so that no two of the
// table's words share a slot. A look-up is then one multiplication, one
// slot and at most one comparison of numbers, whatever the word. With 44 or
// 60 words in 512 slots about one multiplier in ten to thirty serves (for
// both tables as they stand, the sixth); the build fails (static_assert
// below) if none of the first kAttempts does. The bound keeps the search
// well inside what compilers evaluate at compile time (clang stops a
// constant expression after about a million steps; an attempt is a few
// thousand), so such a failure says what it is.
constexpr int kSlotBits = 9;
constexpr int kSlots = 1 << kSlotBits;
constexpr int kAttempts = 200;

constexpr unsigned slot_of(std::uint64_t lo, std::uint64_t hi, std::uint64_t multiplier) {
  return static_cast<unsigned>(((lo ^ hi) * multiplier) >> (64 - kSlotBits));
}

template <std::size_t N>
struct PerfectTable {
  std::uint64_t multiplier = 0;                // 0: no multiplier was found
  std::array<std::uint8_t, kSlots> slot{};     // 0: no word; else 1 + the key's index
  std::array<WordKey, N> keys{};
  // Bit n of lengths[c]: a word of the table begins with the byte c and has
  // n bytes (n < 32). Most words fail this test, one load, before their
  // bytes are gathered.
  std::array<std::uint32_t, 256> lengths{};

  // False when no word of the table begins with first and has len bytes;
  // true otherwise, and also for some longer words (len is taken modulo
  // 32), which find then turns down by their length.
  bool may_hold(unsigned char first, int len) const { return (lengths[first] >> (len & 31)) & 1; }

  // The kind of the word with these numbers and length, kNone for a word
  // that is not in the table.
  WordKind find(std::uint64_t lo, std::uint64_t hi, int len) const {
    const unsigned s = slot[slot_of(lo, hi, multiplier)];
    if (s == 0) return WordKind::kNone;
    const WordKey& k = keys[s - 1];
    return k.lo == lo && k.hi == hi && k.len == len ? k.kind : WordKind::kNone;
  }
};

// The next number of the splitmix64 sequence: well-mixed odd candidates
// for the multiplier, the same at every build.
constexpr std::uint64_t next_candidate(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return (z ^ (z >> 31)) | 1;
}

template <std::size_t N>
constexpr PerfectTable<N> build_table(const std::array<WordKey, N>& keys) {
  static_assert(N < 255, "one byte per slot: the key's index + 1, 0 for none");
  static_assert(N > 0);
  PerfectTable<N> t;
  t.keys = keys;
  for (const WordKey& k : keys) {
    if (k.len == 0 || k.len > 16) return t;  // two numbers and `lengths` hold no more: the build fails
    t.lengths[k.lo & 0xFF] |= std::uint32_t{1} << k.len;
  }
  std::uint64_t state = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::uint64_t m = next_candidate(state);
    std::array<std::uint8_t, kSlots> slot{};
    bool clash = false;
    for (std::size_t i = 0; i < N && !clash; ++i) {
      const unsigned s = slot_of(keys[i].lo, keys[i].hi, m);
      clash = slot[s] != 0;
      slot[s] = static_cast<std::uint8_t>(i + 1);
    }
    if (!clash) {
      t.multiplier = m;
      t.slot = slot;
      return t;
    }
  }
  return t;
}

template <std::size_t N>
constexpr std::array<WordKey, N> keys_of(const std::string_view (&words)[N]) {
  std::array<WordKey, N> k{};
  for (std::size_t i = 0; i < N; ++i) k[i] = key_of(words[i], WordKind::kKeyword);
  return k;
}

constexpr auto kClassicTable = build_table(keys_of(kKeywords));
constexpr auto kModernTable = build_table(keys_of(kModernKeywords));
static_assert(kClassicTable.multiplier != 0, "the classic keywords need a collision-free multiplier");
static_assert(kModernTable.multiplier != 0, "the modern keywords need a collision-free multiplier");

// The marking lowers a word by setting bit 5 of each of its bytes, which is
// right only because every word it looks up is made of letters and every
// keyword it can match is in lower case; and it takes a word's bytes from
// the ninth on as one byte, which holds all of a keyword's.
constexpr bool classic_words_lower_case() {
  for (const std::string_view k : kKeywords) {
    if (static_cast<int>(k.size()) > kLongestKeyword || kLongestKeyword > 9) return false;
    for (const char c : k)
      if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}
static_assert(classic_words_lower_case());

// The kind of a word of any bytes, compared exactly; longest is the
// table's longest word.
template <class Table>
WordKind find_exact(const Table& t, std::string_view word, int longest) {
  const int n = static_cast<int>(word.size());
  if (n == 0 || n > longest || !t.may_hold(static_cast<unsigned char>(word[0]), n)) return WordKind::kNone;
  std::uint64_t lo = 0, hi = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t b = static_cast<unsigned char>(word[i]);
    if (i < 8)
      lo |= b << (8 * i);
    else
      hi |= b << (8 * (i - 8));
  }
  return t.find(lo, hi, n);
}

}  // namespace

bool is_keyword(std::string_view word) {
  return find_exact(kClassicTable, word, kLongestKeyword) == WordKind::kKeyword;
}

bool is_modern_keyword(std::string_view word) {
  return find_exact(kModernTable, word, kLongestModernKeyword) == WordKind::kKeyword;
}

bool is_keyword(std::string_view word, Dialect dialect) {
  return dialect == Dialect::kModern ? is_modern_keyword(word) : is_keyword(word);
}

namespace {

// --- Byte classes, many at a time -------------------------------------
//
// The marking looks at every byte of the code on a line, so the classes
// are reckoned for eight bytes at once (w, byte 0 lowest): the result has
// the top bit of each lane whose byte is of the class. Each lane is
// reckoned on its own seven bits (no sum passes 0xFF), so nothing carries
// between lanes; a byte with its top bit set (a marked letter among them)
// is of no class. Where the compiler offers vectors, sixteen bytes are
// classed at once, a lane of the result all ones where the byte is of the
// class.
constexpr std::uint64_t kSeven = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kTop = 0x8080808080808080ull;
constexpr std::uint64_t kEach = 0x0101010101010101ull;

#if defined(__GNUC__)
using Block = unsigned char __attribute__((vector_size(16)));
#endif

// ASCII letters: with bit 5 set, a letter lies in 0x61..0x7A.
struct Letters {
  static std::uint64_t lanes(std::uint64_t w) {
    const std::uint64_t x = (w | 0x20 * kEach) & kSeven;
    const std::uint64_t from_a = x + 0x1F * kEach;  // top bit: x >= 0x61
    const std::uint64_t past_z = x + 0x05 * kEach;  // top bit: x >= 0x7B
    return from_a & ~(past_z | w) & kTop;
  }
#if defined(__GNUC__)
  static Block lanes(Block b) { return (Block)((Block)((b | 0x20) - 'a') < 26); }
#endif
};

// The identifier bytes of the modern marking: letters, digits, '_'.
struct IdentifierBytes {
  static std::uint64_t lanes(std::uint64_t w) {
    const std::uint64_t x7 = w & kSeven;
    const std::uint64_t x = x7 | 0x20 * kEach;
    const std::uint64_t letters = (x + 0x1F * kEach) & ~(x + 0x05 * kEach);
    const std::uint64_t digits = (x7 + 0x50 * kEach) & ~(x7 + 0x46 * kEach);  // 0x30 <= x7 < 0x3A
    const std::uint64_t under = ~((x7 ^ 0x5F * kEach) + kSeven);                // x7 == 0x5F
    return (letters | digits | under) & ~w & kTop;
  }
#if defined(__GNUC__)
  static Block lanes(Block b) {
    return (Block)(((Block)((b | 0x20) - 'a') < 26) | ((Block)(b - '0') < 10) | (b == '_'));
  }
#endif
};

// The top bits of the eight lanes as eight bits, byte 0 lowest: the
// multiplication gathers lane i's bit into bit 56 + i, and no other
// product reaches those bits.
inline std::uint64_t lane_bits(std::uint64_t lanes) { return ((lanes >> 7) * 0x0102040810204080ull) >> 56; }

// One bit per byte of text[base..base+n) (n <= 64), bit j for byte base+j,
// set where the byte is of the Class; the bits from n on are clear. Reads
// nothing outside text[0..len).
template <class Class>
inline std::uint64_t class_bits(const char* text, int base, int n, int len) {
  std::uint64_t bits = 0;
  int k = 0;
  // Whole blocks of sixteen bytes and words of eight (base + n <= len),
  // then what is left.
#if defined(__GNUC__)
  if constexpr (std::endian::native == std::endian::little) {
    for (; k + 16 <= n; k += 16) {
      Block b;
      std::memcpy(&b, text + base + k, sizeof b);
      std::uint64_t half[2];
      const Block lanes = Class::lanes(b);
      std::memcpy(half, &lanes, sizeof half);
      bits |= (lane_bits(half[0] & kTop) | lane_bits(half[1] & kTop) << 8) << k;
    }
  }
#endif
  for (; k + 8 <= n; k += 8) bits |= lane_bits(Class::lanes(load8(text + base + k))) << k;
  if (k < n) bits |= lane_bits(Class::lanes(load_upto8(text, base + k, len))) << k;
  return n < 64 ? bits & ((std::uint64_t{1} << n) - 1) : bits;
}

// The end of the run of letters at text[i]: the first position from i on
// that holds no letter, or len.
int end_of_letters(const char* text, int i, int len) {
  while (i < len && ascii::is_letter(text[i])) ++i;
  return i;
}

int end_of_identifier(const char* text, int i, int len) {
  while (i < len && ascii::is(text[i], ascii::kIdentPart)) ++i;
  return i;
}

// Puts the mark of a keyword that begins at text[start]: bit 7 in the text,
// or a place in marks when they are given.
inline void put_mark(char* text, int start, KeywordMarks* marks) {
  if (!marks)
    text[start] = static_cast<char>(static_cast<unsigned char>(text[start]) | 0x80);
  else
    marks->add(start);
}

// The classic marking of text[from..to), a stretch outside comments and
// strings: each run of letters not directly after '#' is a word; a letter
// right after '#' is passed over by itself, so the letter after it begins
// a word. The stretch is taken 64 bytes at a time, as a bit mask of its
// letters: the words begin where a letter follows a non-letter, and end at
// the mask's next clear bit (a word that reaches the end of the 64 bytes
// is followed in the text). No word starts inside the stretch at a letter
// that a letter precedes outside it: a stretch begins at the line's start
// or right after a byte the lexer acts on, none of which is a letter.
void mark_stretch(char* text, int from, int to, int len, KeywordMarks* marks) {
  std::uint64_t before = 0;  // bit 0: the byte before the window is a letter
  std::uint64_t moved = 0;   // bit 0: a word begins at the window's first letter after a '#' word
  for (int base = from; base < to; base += 64) {
    const int n = to - base < 64 ? to - base : 64;
    const std::uint64_t letters = class_bits<Letters>(text, base, n, len);
    std::uint64_t starts = (letters & ~((letters << 1) | before)) | (letters & moved);
    before = letters >> 63;
    moved = 0;
    while (starts) {
      const int j = std::countr_zero(starts);
      starts &= starts - 1;
      const int start = base + j;
      if (start > 0 && text[start - 1] == '#') {
        if (j == 63)
          moved = 1;
        else
          starts |= letters & (std::uint64_t{2} << j);
        continue;
      }
      int end = start + std::countr_zero(~letters >> j);
      if (end >= base + n) end = end_of_letters(text, base + n, len);
      const int n_letters = end - start;
      // One test turns down most words, by first letter and length; a word
      // of more than 31 letters may pass it (and then fails the look-up).
      if (!kClassicTable.may_hold(static_cast<unsigned char>(text[start] | 0x20), n_letters)) continue;
      // The word lowered: all its bytes are letters.
      const std::uint64_t lo = (load_upto8(text, start, len) | 0x20 * kEach) & lane_mask(n_letters);
      const std::uint64_t hi =
          n_letters > 8 ? static_cast<unsigned char>(text[start + 8] | 0x20) : std::uint64_t{0};
      if (kClassicTable.find(lo, hi, n_letters) == WordKind::kKeyword) put_mark(text, start, marks);
    }
  }
}

// Whether the word at text[start] is the word of a '#' (the '#' and blanks
// before it).
bool after_hash(const char* text, int start) {
  int k = start;
  while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\t')) --k;
  return k > 0 && text[k - 1] == '#';
}

// The modern marking of text[from..to), a stretch outside comments and
// strings: a keyword is a whole identifier in its own case (so neither the
// int of task_struct nor the if of x2if), and no part of a number is one.
// A preprocessor word (#if, # define) is no keyword. Taken 64 bytes at a
// time as the classic marking is, with a mask of the identifier bytes.
void mark_stretch_modern(char* text, int from, int to, int len, KeywordMarks* marks) {
  std::uint64_t before = 0;
  for (int base = from; base < to; base += 64) {
    const int n = to - base < 64 ? to - base : 64;
    const std::uint64_t ident = class_bits<IdentifierBytes>(text, base, n, len);
    std::uint64_t starts = ident & ~((ident << 1) | before);
    before = ident >> 63;
    while (starts) {
      const int j = std::countr_zero(starts);
      starts &= starts - 1;
      const int start = base + j;
      if (ascii::is_digit(text[start])) continue;  // a number, not an identifier
      int end = start + std::countr_zero(~ident >> j);
      if (end >= base + n) end = end_of_identifier(text, base + n, len);
      const int n_bytes = end - start;
      if (!kModernTable.may_hold(static_cast<unsigned char>(text[start]), n_bytes)) continue;
      const std::uint64_t lo = load_upto8(text, start, len) & lane_mask(n_bytes);
      const std::uint64_t hi = n_bytes > 8 ? load_upto8(text, start + 8, len) & lane_mask(n_bytes - 8) : 0;
      if (kModernTable.find(lo, hi, n_bytes) != WordKind::kKeyword) continue;
      // The letters of a number are no word (1.if, 1e+int, 1'int): only a
      // word right behind a byte that a number may hold before letters is
      // asked about.
      if (start > from && pp_number::is_joint(text[start - 1]) && pp_number::reaches(text, from, start)) continue;
      if (after_hash(text, start)) continue;
      put_mark(text, start, marks);
    }
  }
}

// Modern dialect: where the first "#include" of the line, as the directive
// scan reads it, stands outside comments and strings; len when there is
// none. Asked only of a line whose map holds a '#' that may begin a
// directive.
[[gnu::noinline]] int include_at(const char* text, int len, const LineLexMap& map) {
  for (const void* h = std::memchr(text, '#', static_cast<std::size_t>(len)); h;) {
    const int at = static_cast<int>(static_cast<const char*>(h) - text);
    const LexCounters c = map.at(at);
    int end = 0;
    if (c.comment == 0 && c.quotes == 0 &&
        hash_directive_at(text, len, at, Dialect::kModern, end) == kDirectiveHashInclude)
      return at;
    h = at + 1 < len ? std::memchr(text + at + 1, '#', static_cast<std::size_t>(len - at - 1)) : nullptr;
  }
  return len;
}

// The marking of a line in one dialect. Two copies: the classic one
// carries none of the modern tests (the include that ends the marking, a
// stretch cut short by it), which would otherwise cost every line of -H.
template <Dialect kDialect>
void mark_line(char* text, int len, const LineLexMap& map, KeywordMarks* marks, bool continued_directive) {
  constexpr bool modern = kDialect == Dialect::kModern;
  if (marks) marks->clear();
  // Modern dialect: behind an "#include" as the directive scan reads it
  // (#include, # include, #INCLUDE, #inc) nothing is a keyword: the
  // header's name is not C, nor is the rest of its line. Only a line whose
  // map holds a '#' that may begin a directive can hold one; on a line that
  // goes on with a preprocessor line a '#' is the macro's own and begins
  // none.
  if (modern && !continued_directive && map.has_directive_start()) len = include_at(text, len, map);
  // Only the parts of the line outside comments and strings can hold a
  // keyword to mark: the map's changes cut the line into parts of one
  // state each. Comments and string bodies are passed over whole; the parts
  // between them are joined into stretches (a brace changes the state but
  // not the marking), and each stretch is marked in one go.
  const int parts = map.change_count();
  int k = 0;
  while (k < parts) {
    const auto outside = [&map](int part) {
      const LexCounters c = map.change_counters(part);
      return c.comment == 0 && c.quotes == 0;
    };
    if (!outside(k)) {
      ++k;
      continue;
    }
    const int from = map.change_position(k);
    int past = k + 1;
    while (past < parts && outside(past)) ++past;
    if constexpr (modern) {
      if (from >= len) return;  // behind an include
      const int to = past < parts && map.change_position(past) < len ? map.change_position(past) : len;
      mark_stretch_modern(text, from, to, len, marks);
    } else {
      mark_stretch(text, from, past < parts ? map.change_position(past) : len, len, marks);
    }
    k = past + 1;
  }
}

}  // namespace

void mark_keywords(char* text, int len, const LineLexMap& map, KeywordMarks* marks, Dialect dialect,
                   bool continued_directive) {
  if (dialect == Dialect::kModern)
    mark_line<Dialect::kModern>(text, len, map, marks, continued_directive);
  else
    mark_line<Dialect::kClassic>(text, len, map, marks, false);
}
