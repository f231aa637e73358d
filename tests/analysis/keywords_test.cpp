#include "analysis/keywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "analysis/lexer.h"

#include "run/context.h"
#include "run/line_steps.h"
#include "run/state.h"
#include "support/test_run.h"

using namespace std::string_literals;

namespace {

TEST(IsKeyword, AllFortyFourWords) {
  const char* keywords[] = {
      "_cs",    "_ds",    "_es",      "_ss",    "auto",   "asm",       "break",  "char",
      "const",  "cdecl",  "continue", "case",   "double", "do",        "default", "extern",
      "else",   "entry",  "enum",     "float",  "far",    "for",       "goto",   "huge",
      "int",    "interrupt", "if",    "long",   "near",   "pascal",    "return", "register",
      "struct", "short",  "static",   "signed", "sizeof", "switch",    "typedef", "union",
      "unsigned", "void", "volatile", "while",
  };
  // Stops the build when a word is dropped from the table or added to it, so the loop cannot
  // quietly cover a different set.
  static_assert(sizeof keywords / sizeof keywords[0] == 44);
  for (const char* k : keywords) EXPECT_TRUE(is_keyword(k)) << k;
}

// The lookup itself is exact in case, so "INT" fails here although the classic marking accepts INT
// in a line. The entries are std::string because "int\0"s must keep its NUL: it is a word of four
// characters, and as a plain C string it would shrink to "int" and match.
TEST(IsKeyword, NearMissesAreNotKeywords) {
  const std::string misses[] = {
      "",        "i",     "in",      "Int",       "INT",    "integer", "interrup", "interrupts",
      "_CS",     "cs",    "_c",      "_xs",       "doubles", "dou",    "sizeof_",  "whilE",
      "near2",   "asm ",  "int\0"s,  "define",    "include", "main",   "bool",     "inline",
      "ssigned", "x",     "_",       "sizeofx",   "returns", "unsign",
  };
  for (const std::string& m : misses) EXPECT_FALSE(is_keyword(m)) << m;
}

// Shows the marks of a line: a marked character is written as [c] with its
// mark taken off.
std::string shown(const SourceLine& line) {
  // Walks by len and not to the first NUL, because NUL bytes are ordinary data in these lines. An
  // 'i' (0x69) that was marked is stored as 0xE9 and comes out as "[i]". A source byte from 0x80
  // up would look marked as well, so lines shown this way have to be plain ASCII.
  std::string s;
  for (int i = 0; i < line.len; ++i) {
    const auto c = static_cast<unsigned char>(line.text[i]);
    if (c & 0x80) {
      s += '[';
      s += static_cast<char>(c & 0x7f);
      s += ']';
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

// One line and the marks expected on it. The line is a std::string so that it can hold NUL bytes
// and be put together from repeated pieces. The name also becomes part of the test's name, so it
// may use only letters, digits and underscores and must be unique within its table.
struct MarkCase {
  const char* name;
  std::string line;
  int start_comment;  // comment depth at the start of the line
  std::string expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

// Classic rules: a word is a run of letters, compared without regard to case, and a digit or
// underscore ends it. So my_int is marked at its 'i', while _cs gives only the run "cs", which is
// no keyword. After '#', "#xif" skips x and finds "if", but "#ifdo" skips i and reads "fdo". In
// the 64-byte cases "while" starts at offset 62 and runs over the edge, "goto" starts exactly at
// 128, and "#xdo" has its '#' at 62 and its 'd' at 64.
const MarkCase kMarkCases[] = {
    {"declaration", "int x;", 0, "[i]nt x;"},
    {"keyword_at_line_start", "return 0;", 0, "[r]eturn 0;"},
    {"ends_at_digit", "int2 = 1;", 0, "[i]nt2 = 1;"},
    {"after_underscore", "my_int = 0;", 0, "my_[i]nt = 0;"},
    {"after_digit", "x2if", 0, "x2[i]f"},
    {"longer_run_of_letters", "integer format doubles", 0, "integer format doubles"},
    {"ends_at_underscore", "double_ d;", 0, "[d]ouble_ d;"},
    {"any_case", "INT X; Int y;", 0, "[I]NT X; [I]nt y;"},
    {"directly_after_hash", "#if X", 0, "#if X"},
    {"blank_after_hash", "# if X", 0, "# [i]f X"},
    {"hash_words", "#else #ifdef #include #define", 0, "#else #ifdef #include #define"},
    {"in_comment", "/* int x; */", 0, "/* int x; */"},
    {"in_string", "s = \"int\";", 0, "s = \"int\";"},
    {"around_comment", "x /* if */ while", 0, "x /* if */ [w]hile"},
    {"after_multi_line_comment_closes", "int a; */ int b;", 1, "int a; */ [i]nt b;"},
    {"inside_multi_line_comment", "int a; /* */ int b;", 1, "int a; /* */ int b;"},
    {"after_char_holding_double_quote", "c = '\"'; return c;", 0, "c = '\"'; [r]eturn c;"},
    {"after_escaped_quote_in_string", "s = \"a\\\"if\"; if (x)", 0, "s = \"a\\\"if\"; [i]f (x)"},
    {"in_unclosed_string", "s = \"abc int", 0, "s = \"abc int"},
    {"after_stray_comment_end", "*/ int x;", 0, "*/ int x;"},
    {"underscore_words_never", "_cs _ds x _es", 0, "_cs _ds x _es"},
    {"long_run_read_whole", "aaaaaaaaaaaaaaaaaaaaaaaaaint if", 0, "aaaaaaaaaaaaaaaaaaaaaaaaaint [i]f"},
    {"nul_bytes_are_data", "int\0int"s, 0, "[i]nt\0[i]nt"s},
    {"several", "static unsigned long f(void)", 0, "[s]tatic [u]nsigned [l]ong f([v]oid)"},
    // The letter right after '#' is passed over by itself: the next one
    // begins a word.
    {"hash_passes_one_letter", "#xif #xdo #ifdo", 0, "#x[i]f #x[d]o #ifdo"},
    {"shorter_than_eight_bytes", "} else", 0, "} [e]lse"},
    {"nine_letters_at_the_end", "x interrupt", 0, "x [i]nterrupt"},
    // The line is looked at 64 bytes at a time: words that cross from one
    // such piece to the next, and a '#' word at the edge.
    {"keyword_across_64_bytes", std::string(62, ';') + "while " + std::string(60, ';') + "goto", 0,
     std::string(62, ';') + "[w]hile " + std::string(60, ';') + "[g]oto"},
    {"run_across_64_bytes_read_whole", std::string(60, ';') + "intxxxxxx if", 0,
     std::string(60, ';') + "intxxxxxx [i]f"},
    {"hash_word_at_64_bytes", std::string(62, ';') + "#xdo", 0, std::string(62, ';') + "#x[d]o"},
    {"code_after_a_long_comment", "/*" + std::string(150, ' ') + "*/ if", 0,
     "/*" + std::string(150, ' ') + "*/ [i]f"},
};

class MarkKeywords : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkKeywords, MarksFirstLetters) {
  const MarkCase& c = GetParam();
  TestRun t;
  t.run.st.line_start_comment_depth = static_cast<std::int16_t>(c.start_comment);
  t.run.st.line_start_brace_depth = 0;
  // The depths after the line must not matter: marking asks from the line start.
  t.run.st.comment_depth = 0;
  SourceLine line;
  // Strictly less, because the terminating NUL written below needs one byte beyond the text.
  ASSERT_LT(c.line.size(), sizeof line.text);
  std::memcpy(line.text, c.line.data(), c.line.size());
  line.text[c.line.size()] = '\0';
  line.len = static_cast<int>(c.line.size());

  mark_keywords(t.run, line);
  // Marks only change bits in bytes that are already there, so the length and the terminator must
  // come through untouched.
  EXPECT_EQ(line.len, static_cast<int>(c.line.size()));
  EXPECT_EQ(line.text[line.len], '\0');
  EXPECT_EQ(shown(line), c.expected);
  EXPECT_EQ(t.err(), "");
}

// Turns each case's name into the test's suffix, so a failure can be found and rerun by name
// instead of by index.
INSTANTIATE_TEST_SUITE_P(Keywords, MarkKeywords, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IsModernKeyword, TheKeywordsOfC23AndTheirOlderSpellings) {
  const char* keywords[] = {
      "alignas",  "alignof",      "auto",          "bool",      "break",       "case",       "char",
      "const",    "constexpr",    "continue",      "default",   "do",          "double",     "else",
      "enum",     "extern",       "false",         "float",     "for",         "goto",       "if",
      "inline",   "int",          "long",          "nullptr",   "register",    "restrict",   "return",
      "short",    "signed",       "sizeof",        "static",    "static_assert", "struct",   "switch",
      "thread_local", "true",     "typedef",       "typeof",    "typeof_unqual", "union",    "unsigned",
      "void",     "volatile",     "while",         "_Atomic",   "_BitInt",     "_Complex",   "_Decimal128",
      "_Decimal32", "_Decimal64", "_Generic",      "_Imaginary", "_Noreturn",
      // C11 to C17 spellings that C23 keeps, and the common extension
      "_Alignas", "_Alignof",     "_Bool",         "_Static_assert", "_Thread_local", "asm",
  };
  static_assert(sizeof keywords / sizeof keywords[0] == 60);
  for (const char* k : keywords) {
    EXPECT_TRUE(is_modern_keyword(k)) << k;
    // The lookup that takes a dialect must give the same answer as the direct modern one.
    EXPECT_TRUE(is_keyword(k, Dialect::kModern)) << k;
  }
}

// Modern words too are matched in their own case only: "_bool" and "BOOL" fail where "_Bool"
// passes. "defined" and "include" belong to the preprocessor and are not keywords either.
TEST(IsModernKeyword, TheOldWordsOtherCasesAndNearMissesAreNot) {
  const std::string misses[] = {
      "near",  "far",   "huge",    "pascal",  "cdecl",       "interrupt",      "entry",   "_cs",
      "_ds",   "_es",   "_ss",     "INT",     "Int",         "_bool",          "BOOL",    "_static_assert",
      "",      "_",     "inlines", "typeof_", "_Decimal16",  "_Static_assert_", "defined", "include",
  };
  for (const std::string& m : misses) EXPECT_FALSE(is_modern_keyword(m)) << m;
  // The classic list is as it was.
  EXPECT_TRUE(is_keyword("near", Dialect::kClassic));
  // "near" and "bool" swap roles between the dialects, so this pair shows that the argument really
  // selects the list.
  EXPECT_FALSE(is_keyword("bool", Dialect::kClassic));
}

const MarkCase kModernMarkCases[] = {
    {"declaration", "int x;", 0, "[i]nt x;"},
    {"inside_identifiers_never", "task_struct my_int x2if int2 LONG_MIN", 0,
     "task_struct my_int x2if int2 LONG_MIN"},
    {"own_case_only", "INT X; Int y; int z;", 0, "INT X; Int y; [i]nt z;"},
    {"underscore_keywords", "_Bool b; _Static_assert(1);", 0, "[_]Bool b; [_]Static_assert(1);"},
    {"old_words_are_identifiers", "int far *near p;", 0, "[i]nt far *near p;"},
    {"c23_words", "constexpr bool t = true;", 0, "[c]onstexpr [b]ool t = [t]rue;"},
    {"number_is_no_identifier", "0x1Fint 1if", 0, "0x1Fint 1if"},
    // A number runs on over '.', exponent signs and digit separators.
    {"numbers_hold_no_keyword", "1.if 1e+int 0x1p-double 1'int .5else 1'000'000 int", 0,
     "1.if 1e+int 0x1p-double 1'int .5else 1'000'000 [i]nt"},
    {"keywords_beside_numbers", "x.int e-int a+if 1 +int 1-int", 0, "x.[i]nt e-[i]nt a+[i]f 1 +[i]nt 1-[i]nt"},
    {"hash_word", "#if X", 0, "#if X"},
    {"hash_word_after_blanks", "#  if X || defined(int)", 0, "#  if X || defined([i]nt)"},
    {"nothing_behind_include", "#include <float.h> /* int */", 0, "#include <float.h> /* int */"},
    {"nothing_behind_spaced_include", "# include <stdbool.h>", 0, "# include <stdbool.h>"},
    // An include is one as the directive scan reads it: any case, any
    // beginning of the word, blanks after the '#'.
    {"nothing_behind_include_in_capitals", "#INCLUDE <float.h> int", 0, "#INCLUDE <float.h> int"},
    {"nothing_behind_spaced_capitals", "# Include <float.h> int", 0, "# Include <float.h> int"},
    {"nothing_behind_an_abbreviation", "int a; #inc <float.h> int", 0, "[i]nt a; #inc <float.h> int"},
    {"a_longer_word_is_no_include", "#includes <float.h> int", 0, "#includes <[f]loat.h> [i]nt"},
    {"an_include_in_a_comment_is_text", "/* #include */ int", 0, "/* #include */ [i]nt"},
    {"line_comment", "int a; // int b", 0, "[i]nt a; // int b"},
    {"in_block_comment", "/* int */ int", 0, "/* int */ [i]nt"},
    {"in_string", "s = \"int\"; int", 0, "s = \"int\"; [i]nt"},
    {"longest_keyword", "_Static_assert _Static_asserts", 0, "[_]Static_assert _Static_asserts"},
    {"sizes_beside_each_other", "_Decimal32 _Decimal64 _Decimal128 _Decimal16", 0,
     "[_]Decimal32 [_]Decimal64 [_]Decimal128 _Decimal16"},
    {"include_not_after_hash_is_an_identifier", "include; int", 0, "include; [i]nt"},
    {"identifier_across_64_bytes", std::string(58, ';') + "typeof_unqual(x) " + std::string(60, ' ') + "int", 0,
     std::string(58, ';') + "[t]ypeof_unqual(x) " + std::string(60, ' ') + "[i]nt"},
};

class MarkModernKeywords : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkModernKeywords, MarksWholeIdentifiers) {
  const MarkCase& c = GetParam();
  TestRun t;
  // The marking takes its dialect from the run's settings. The classic test above leaves this at
  // its default.
  t.run.set.dialect = Dialect::kModern;
  t.run.st.line_start_comment_depth = static_cast<std::int16_t>(c.start_comment);
  SourceLine line;
  std::memcpy(line.text, c.line.data(), c.line.size());
  line.text[c.line.size()] = '\0';
  line.len = static_cast<int>(c.line.size());
  mark_keywords(t.run, line);
  EXPECT_EQ(shown(line), c.expected);
  EXPECT_EQ(t.err(), "");
}

// Case names such as "declaration" and "in_string" occur in both tables. They do not collide,
// because the fixture's name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Keywords, MarkModernKeywords, ::testing::ValuesIn(kModernMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// On a line that goes on with a preprocessor line a '#' is the macro's own
// (#x, a ## b): it begins no include, and the marking goes on behind it.
TEST(MarkModernKeywords, AContinuedPreprocessorLineHoldsNoInclude) {
  TestRun t;
  t.run.set.dialect = Dialect::kModern;
  const std::string text = "  #include x; int y; #if";
  for (const bool continued : {false, true}) {
    t.run.st.directive_continued = continued;
    SourceLine line;
    std::memcpy(line.text, text.data(), text.size() + 1);
    line.len = static_cast<int>(text.size());
    mark_keywords(t.run, line);
    EXPECT_EQ(shown(line), continued ? "  #include x; [i]nt y; #if" : text);
  }
}

// Whether the '#' at text[i] begins an "#include" as the directive scan
// reads it: the letters right behind it, lowered, begin the word include;
// or after blanks the letters, lowered, are include.
bool is_include_at(const std::string& text, std::size_t i) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::size_t j = i + 1;
  const bool spaced = j < text.size() && (text[j] == ' ' || text[j] == '\t');
  while (spaced && j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
  std::string word;
  while (j < text.size() && letter(text[j])) word += static_cast<char>(text[j++] | 0x20);
  if (spaced) return word == "include";
  return !word.empty() && std::string("include").starts_with(word);
}

// The rules of the marking written out plainly, one position at a time,
// with the lexical state asked afresh for every word: what the fast marking
// must agree with on any line. Gives the positions to mark.
std::vector<int> marked_by_the_rules(const std::string& text, const LexCounters& start, Dialect dialect) {
  std::vector<int> at;
  const int len = static_cast<int>(text.size());
  const auto outside = [&](int i) {
    const LexCounters c = lexical_state_at(start, text.data(), i, dialect);
    return c.comment == 0 && c.quotes == 0;
  };
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto ident = [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; };
  int i = 0;
  if (dialect == Dialect::kClassic) {
    while (i < len) {
      if (!letter(text[i]) || (i > 0 && text[i - 1] == '#')) {
        ++i;
        continue;
      }
      std::string word;
      const int begin = i;
      while (i < len && letter(text[i])) word += static_cast<char>(text[i++] | 0x20);
      if (is_keyword(word) && outside(begin)) at.push_back(begin);
    }
    return at;
  }
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < len) {
    // Nothing behind an include outside comments and strings is marked.
    if (text[i] == '#' && outside(i) && is_include_at(text, static_cast<std::size_t>(i))) break;
    // A number, outside comments and strings: a digit or '.' and a digit,
    // then letters, digits, '_', '.', quotes, and a sign behind e E p P.
    if ((digit(text[i]) || (text[i] == '.' && i + 1 < len && digit(text[i + 1]))) && outside(i)) {
      ++i;
      while (i < len && (ident(text[i]) || text[i] == '.' || text[i] == '\'')) {
        const char c = text[i++];
        if ((c == 'e' || c == 'E' || c == 'p' || c == 'P') && i < len && (text[i] == '+' || text[i] == '-')) ++i;
      }
      continue;
    }
    if (!ident(text[i])) {
      ++i;
      continue;
    }
    const int begin = i;
    while (i < len && ident(text[i])) ++i;
    if (digit(text[begin])) continue;
    if (!outside(begin)) continue;
    const std::string word = text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin));
    int k = begin;
    while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\t')) --k;
    if (k > 0 && text[k - 1] == '#') continue;  // a preprocessor word
    if (is_modern_keyword(word)) at.push_back(begin);
  }
  return at;
}


// Lines made of the pieces that matter to the marking: keywords and near
// misses, the bytes the lexer acts on, '#', blanks, digits, '_', bytes from
// 0x80; up to 300 bytes, so that many cross the 64-byte pieces.
std::string generated_line(std::mt19937& rng) {
  static const char* const pieces[] = {
      "int",  "if",  "do",  "while", "interrupt", "INT",  "Int",    "_Static_assert", "_Decimal64",
      "typeof_unqual", "include", "define", "x",  "ab", "integer", "e1000", "_", "2", "#", "# ", "/*",
      "*/",   "//",  "\"", "'",   "\\",       "{",    "}",      " ",              "\t",  "(",  ";",
      "\x80", "\xe9", "struct_page", "near", "bool", "\0", "1.5e+3f", "0x1p-", "1'0", "e-", ".5", "1e",
      "+",    "-",   ".",   "0x7fff'ffff", "INCLUDE", "inc", "Include",
  };
  std::uniform_int_distribution<int> count(0, 60), pick(0, static_cast<int>(std::size(pieces)) - 1);
  std::string line;
  for (int n = count(rng); n > 0; --n) {
    const char* p = pieces[pick(rng)];
    line += *p ? std::string(p) : std::string(1, '\0');
  }
  if (line.size() > 300) line.resize(300);
  return line;
}

TEST(MarkKeywordsRules, AgreeWithThePlainWalkOnGeneratedLines) {
  std::mt19937 rng(1988);
  for (int n = 0; n < 4000; ++n) {
    const std::string line = generated_line(rng);
    LexCounters start;
    start.comment = static_cast<std::int16_t>(n % 3 == 0 ? 1 : 0);
    for (const Dialect dialect : {Dialect::kClassic, Dialect::kModern}) {
      const std::vector<int> expected = marked_by_the_rules(line, start, dialect);
      LineLexMap map;
      map.build(start, line.data(), static_cast<int>(line.size()), dialect);

      // Marks in the text: bit 7 on exactly the expected first letters.
      std::string text = line;
      mark_keywords(text.data(), static_cast<int>(text.size()), map, nullptr, dialect);
      std::string want = line;
      for (const int at : expected) want[static_cast<std::size_t>(at)] = static_cast<char>(want[static_cast<std::size_t>(at)] | 0x80);
      ASSERT_EQ(text, want) << "line " << n << (dialect == Dialect::kModern ? " (modern)" : "");

      // Marks beside the text: the same places, the text as it was.
      KeywordMarks marks;
      std::string kept = line;
      mark_keywords(kept.data(), static_cast<int>(kept.size()), map, &marks, dialect);
      ASSERT_EQ(kept, line);
      ASSERT_EQ(std::vector<int>(marks.at.begin(), marks.at.begin() + marks.count), expected) << "line " << n;
    }
  }
}

}  // namespace
