#include "analysis/keywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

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
  static_assert(sizeof keywords / sizeof keywords[0] == 44);
  for (const char* k : keywords) EXPECT_TRUE(is_keyword(k)) << k;
}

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

struct MarkCase {
  const char* name;
  std::string line;
  int start_comment;  // comment depth at the start of the line
  std::string expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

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
  ASSERT_LT(c.line.size(), sizeof line.text);
  std::memcpy(line.text, c.line.data(), c.line.size());
  line.text[c.line.size()] = '\0';
  line.len = static_cast<int>(c.line.size());

  mark_keywords(t.run, line);
  EXPECT_EQ(line.len, static_cast<int>(c.line.size()));
  EXPECT_EQ(line.text[line.len], '\0');
  EXPECT_EQ(shown(line), c.expected);
  EXPECT_EQ(t.err(), "");
}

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
    EXPECT_TRUE(is_keyword(k, Dialect::kModern)) << k;
  }
}

TEST(IsModernKeyword, TheOldWordsOtherCasesAndNearMissesAreNot) {
  const std::string misses[] = {
      "near",  "far",   "huge",    "pascal",  "cdecl",       "interrupt",      "entry",   "_cs",
      "_ds",   "_es",   "_ss",     "INT",     "Int",         "_bool",          "BOOL",    "_static_assert",
      "",      "_",     "inlines", "typeof_", "_Decimal16",  "_Static_assert_", "defined", "include",
  };
  for (const std::string& m : misses) EXPECT_FALSE(is_modern_keyword(m)) << m;
  // The classic list is as it was.
  EXPECT_TRUE(is_keyword("near", Dialect::kClassic));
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
    {"hash_word", "#if X", 0, "#if X"},
    {"hash_word_after_blanks", "#  if X || defined(int)", 0, "#  if X || defined([i]nt)"},
    {"nothing_behind_include", "#include <float.h> /* int */", 0, "#include <float.h> /* int */"},
    {"nothing_behind_spaced_include", "# include <stdbool.h>", 0, "# include <stdbool.h>"},
    {"line_comment", "int a; // int b", 0, "[i]nt a; // int b"},
    {"in_block_comment", "/* int */ int", 0, "/* int */ [i]nt"},
    {"in_string", "s = \"int\"; int", 0, "s = \"int\"; [i]nt"},
};

class MarkModernKeywords : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkModernKeywords, MarksWholeIdentifiers) {
  const MarkCase& c = GetParam();
  TestRun t;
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

INSTANTIATE_TEST_SUITE_P(Keywords, MarkModernKeywords, ::testing::ValuesIn(kModernMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
