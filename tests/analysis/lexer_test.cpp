#include "analysis/lexer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "run/context.h"
#include "run/line_steps.h"
#include "run/state.h"
#include "support/test_run.h"

using namespace std::string_literals;

namespace {

void set_line(SourceLine& line, const std::string& s) {
  ASSERT_LT(s.size(), sizeof line.text);
  std::memcpy(line.text, s.data(), s.size());
  line.text[s.size()] = '\0';
  line.len = static_cast<int>(s.size());
}

const std::string kExtraClose =
    "\n** Uh-Oh! Apparent extra */ in source, listing line 7. Ignoring.\n";
const std::string kExtraBrace =
    "\n** Uh-Oh! Apparent extra } in source, listing line 7. Ignoring.\n";
const std::string kQuotes =
    "\n** Uh-Oh! Apparent mismatched quotes in source, listing line 7. Ignoring.\n";

// One source line through the tracker: the depths it starts from, the raw
// counters a scan of it gives, the depths after the repairs and the warnings.
struct LexCase {
  const char* name;
  std::string line;
  int brace_in, comment_in;
  int raw_brace, raw_comment, raw_quotes;
  int brace_out, comment_out;
  std::string err;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const LexCase& c, std::ostream* os) { *os << c.name; }

const LexCase kLexCases[] = {
    {"stray_close_then_quoted_brace", "x = 1; */ c = '{';", 0, 0, 0, -1, 0, 0, 0, kExtraClose},
    {"nested_open_and_close_on_one_line", "/* a /* b */ c */ {", 0, 0, 1, 0, 0, 1, 0, ""},
    {"two_opened_one_closed", "/* a /* b */ c", 0, 0, 0, 1, 0, 0, 1, ""},
    {"close_brace_in_comment", "/* } */", 1, 0, 1, 0, 0, 1, 0, ""},
    {"close_brace_in_string", "s = \"}\";", 1, 0, 1, 0, 0, 1, 0, ""},
    {"close_brace_as_character", "c = '}';", 1, 0, 1, 0, 0, 1, 0, ""},
    {"brace_counts_only_after_comment_end", "{ end */ {", 0, 1, 1, 0, 0, 1, 0, ""},
    {"escaped_quote_in_string", "s = \"a\\\"b\";", 0, 0, 0, 0, 0, 0, 0, ""},
    {"string_continued_by_backslash", "s = \"abc\\", 0, 0, 0, 0, 1, 0, 0, kQuotes},
    {"apostrophe_in_comment", "/* don't */", 0, 0, 0, 0, 0, 0, 0, ""},
    {"apostrophe_outside_comment", "don't", 0, 0, 0, 0, 1, 0, 0, kQuotes},
    {"apostrophe_after_line_comment", "x; // don't", 0, 0, 0, 0, 1, 0, 0, kQuotes},
    {"backslash_at_end_of_line", "x = 1; \\", 0, 0, 0, 0, 0, 0, 0, ""},
    {"two_closes_from_depth_one", "} }", 1, 0, -1, 0, 0, 0, 0, kExtraBrace},
    {"extra_close_and_extra_brace", "} */", 0, 0, -1, -1, 0, 0, 0, kExtraClose + kExtraBrace},
    {"extra_brace_and_open_quote", "} \"abc", 0, 0, -1, 0, 1, 0, 0, kExtraBrace + kQuotes},
    {"escaped_quote_outside_string", "c = \\\"x; d = \\'y;", 0, 0, 0, 0, 0, 0, 0, ""},
    {"escaped_backslash_then_quote", "\\\\\"abc", 0, 0, 0, 0, 1, 0, 0, kQuotes},
    {"open_slash_star_slash_only_opens", "/*/ x", 0, 0, 0, 1, 0, 0, 1, ""},
    {"close_star_slash_star_only_closes", "*/* x", 0, 1, 0, 0, 0, 0, 0, ""},
    {"quote_in_nested_comment", "/* /* \" */ */ {", 0, 0, 1, 0, 0, 1, 0, ""},
    {"comment_marks_in_string", "s = \"/*{\";", 0, 0, 0, 0, 0, 0, 0, ""},
    {"quote_after_stray_close_is_comment", "*/ \"x", 0, 0, 0, -1, 0, 0, 0, kExtraClose},
    {"nul_byte_is_data", "a\0{\0}{"s, 0, 0, 1, 0, 0, 1, 0, ""},
    {"nul_byte_inside_string", "\"a\0b\" {"s, 0, 0, 1, 0, 0, 1, 0, ""},
    // The depths are 16-bit counts: one more brace past 32767 wraps negative,
    // and the repair puts the depth back to 0 with a warning.
    {"brace_depth_wraps_at_16_bits", "{", 32767, 0, -32768, 0, 0, 0, 0, kExtraBrace},
};

class LexCaseTest : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexCaseTest, ScanRepairAndWarnings) {
  const LexCase& c = GetParam();

  LexCounters raw;
  raw.brace = static_cast<std::int16_t>(c.brace_in);
  raw.comment = static_cast<std::int16_t>(c.comment_in);
  lex_scan(c.line.data(), static_cast<int>(c.line.size()), raw);
  EXPECT_EQ(raw.brace, c.raw_brace);
  EXPECT_EQ(raw.comment, c.raw_comment);
  EXPECT_EQ(raw.quotes, c.raw_quotes);

  TestRun t;
  t.run.st.listing_line = 7;
  t.run.st.brace_depth = static_cast<std::int16_t>(c.brace_in);
  t.run.st.comment_depth = static_cast<std::int16_t>(c.comment_in);
  SourceLine line;
  set_line(line, c.line);
  update_lexical_state(t.run, line);
  EXPECT_EQ(t.run.st.line_start_brace_depth, c.brace_in);
  EXPECT_EQ(t.run.st.line_start_comment_depth, c.comment_in);
  EXPECT_EQ(t.run.st.brace_depth, c.brace_out);
  EXPECT_EQ(t.run.st.comment_depth, c.comment_out);
  EXPECT_EQ(t.err(), c.err);
  EXPECT_EQ(t.out(), "");
  EXPECT_EQ(t.run.st.diag.signed_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lexer, LexCaseTest, ::testing::ValuesIn(kLexCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lexer, DepthsCarryFromLineToLine) {
  TestRun t;
  SourceLine line;
  set_line(line, "int f() { /* start");
  update_lexical_state(t.run, line);
  set_line(line, "   still in comment { */ if (x) {");
  update_lexical_state(t.run, line);
  EXPECT_EQ(t.run.st.line_start_brace_depth, 1);
  EXPECT_EQ(t.run.st.line_start_comment_depth, 1);
  EXPECT_EQ(t.run.st.brace_depth, 2);
  EXPECT_EQ(t.run.st.comment_depth, 0);
  // A string never continues: the next line starts outside it.
  set_line(line, "s = \"open");
  update_lexical_state(t.run, line);
  set_line(line, "} }");
  t.clear();
  update_lexical_state(t.run, line);
  EXPECT_EQ(t.run.st.brace_depth, 0);
  EXPECT_EQ(t.err(), "");
}

// Counters just before a position: the prefix is scanned alone, so the
// second character of a pair sees the first one alone.
struct AtCase {
  const char* line;
  int comment_in;
  int position;
  int brace, comment, quotes;
};

TEST(Lexer, StateAtPositions) {
  const AtCase cases[] = {
      {"a { b", 0, 4, 1, 0, 0},
      {"a { b", 0, 2, 0, 0, 0},
      {"/* x", 0, 3, 0, 1, 0},
      {"/* x", 0, 1, 0, 0, 0},      // the '*' of "/*": "/" alone opens nothing
      {"x */ y", 1, 3, 0, 1, 0},    // the '/' of "*/": still inside
      {"x */ y", 1, 4, 0, 0, 0},
      {"s = \"ab\" c", 0, 6, 0, 0, 1},  // inside the string
      {"s = \"ab\" c", 0, 7, 0, 0, 1},  // at its closing quote
      {"s = \"ab\" c", 0, 8, 0, 0, 0},  // behind it
      {"\"a\\\"b\" {", 0, 3, 0, 0, 1},  // at the escaped quote
      {"\\{", 0, 1, 0, 0, 0},
      {"{{", 0, 2, 2, 0, 0},           // the end of the line
  };
  TestRun t;
  for (const AtCase& c : cases) {
    t.run.st.line_start_brace_depth = 0;
    t.run.st.line_start_comment_depth = static_cast<std::int16_t>(c.comment_in);
    const LexCounters got = lexical_state_at(line_start(t.run), c.line, c.position);
    EXPECT_EQ(got.brace, c.brace) << c.line << " @" << c.position;
    EXPECT_EQ(got.comment, c.comment) << c.line << " @" << c.position;
    EXPECT_EQ(got.quotes, c.quotes) << c.line << " @" << c.position;
  }
}

TEST(Lexer, StateAtStartsFromLineStartSnapshots) {
  TestRun t;
  t.run.st.line_start_brace_depth = 3;
  t.run.st.line_start_comment_depth = 2;
  t.run.st.brace_depth = 9;  // the depths after the line do not matter
  t.run.st.comment_depth = 0;
  const char* text = "x */ y */ {";
  EXPECT_EQ(lexical_state_at(line_start(t.run), text, 0).comment, 2);
  EXPECT_EQ(lexical_state_at(line_start(t.run), text, 5).comment, 1);
  const LexCounters end = lexical_state_at(line_start(t.run), text, 11);
  EXPECT_EQ(end.comment, 0);
  EXPECT_EQ(end.brace, 4);
}

struct DirectiveStartCase {
  const char* line;
  int comment_in;
  char at;  // the first occurrence of this character is asked
  bool expected;
};

TEST(Lexer, DirectiveStarts) {
  const DirectiveStartCase cases[] = {
      {"/* .title x */", 0, '.', true},
      {"/* /* .page */ */", 0, '.', false},       // comment depth 2
      {"x.y = 1;", 0, '.', false},                // outside comments
      {"  .page", 1, '.', true},                  // inside a comment from an earlier line
      {"s = \"#include\";", 0, '#', false},       // inside a string
      {"/* #include */", 0, '#', false},          // after a "/*" of the same line
      {"/* x */ #include <a.h>", 0, '#', true},   // after a comment that closed
      {"#define X 1", 0, '#', true},
      {"#define X 1", 1, '#', false},
      {"*/ #if", 0, '#', false},                  // a stray close: depth -1 counts as comment
      {"c = '#';", 0, '#', false},
      {"/* x */ y", 0, 'y', false},               // neither '#' nor '.'
  };
  TestRun t;
  for (const DirectiveStartCase& c : cases) {
    t.run.st.line_start_brace_depth = 0;
    t.run.st.line_start_comment_depth = static_cast<std::int16_t>(c.comment_in);
    const int pos = static_cast<int>(std::strchr(c.line, c.at) - c.line);
    EXPECT_EQ(is_directive_start(line_start(t.run), c.line, pos), c.expected) << c.line;
  }
}

// The map must answer exactly what lexical_state_at answers, at every
// position of every line, from any snapshots; and it holds a possible
// directive start exactly when a rescan finds a '#' that starts one, or a
// '.' that starts one with a letter behind it.
void expect_map_matches(Run& run, const std::string& s) {
  LineLexMap map;
  const int len = static_cast<int>(s.size());
  map.build(line_start(run), s.data(), len, run.set.dialect);
  bool may_start = false;
  for (int p = 0; p < len; ++p)
    if (is_directive_start(line_start(run), s.data(), p, run.set.dialect) &&
        (s[static_cast<std::size_t>(p)] == '#' || (p + 1 < len && std::isalpha(static_cast<unsigned char>(s[static_cast<std::size_t>(p) + 1])))))
      may_start = true;
  EXPECT_EQ(map.has_directive_start(), may_start)
      << "line [" << s << "] start comment " << run.st.line_start_comment_depth;
  for (int p = 0; p <= len; ++p) {
    const LexCounters want = lexical_state_at(line_start(run), s.data(), p, run.set.dialect);
    const LexCounters got = map.at(p);
    ASSERT_TRUE(got.brace == want.brace && got.comment == want.comment &&
                got.quotes == want.quotes)
        << "line [" << s << "] position " << p << " start comment "
        << run.st.line_start_comment_depth;
  }
}

TEST(LineLexMap, MatchesRescanOnHandWrittenLines) {
  std::vector<std::string> lines = {
      "",
      "int main(void) { return 0; }",
      "s = \"a\\\"b{\" ; c = '\\'' ; d = '\"'; {",
      "/* a /* b */ c */ { */ } /*",
      "x = 1; */ c = '{'; \"",
      "*/*/*//**/",
      "\\\\\"abc\\",
      "\"unclosed \\",
      "don't /* don't */ '",
      "#define X { /* .page */ \"#\" . #",
      "a\0\"\0\"{\0/\0*"s,
  };
  for (const LexCase& c : kLexCases) lines.push_back(c.line);
  TestRun t;
  for (int start_comment : {0, 1, 2, 3}) {
    for (int start_brace : {0, 5}) {
      t.run.st.line_start_comment_depth = static_cast<std::int16_t>(start_comment);
      t.run.st.line_start_brace_depth = static_cast<std::int16_t>(start_brace);
      for (const std::string& s : lines) expect_map_matches(t.run, s);
    }
  }
}

// count lines of up to max_len characters drawn from the alphabet with a
// fixed seed (so every run checks the same lines), each from line-start
// depths that vary with it, checked against the rescan in the dialect.
void expect_generated_lines_match(std::string_view alphabet, unsigned seed, int count, int max_len,
                                  Dialect dialect) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
  std::uniform_int_distribution<int> length(0, max_len);
  TestRun t;
  t.run.set.dialect = dialect;
  // The modern dialect also begins lines inside what the line before
  // carried into them, which it can only do outside block comments.
  static const int kCarries[] = {kCarryNone, kCarryLineComment, kCarryString, kCarryCharacter,
                                 kCarryString | kCarryEscape, kCarryCharacter | kCarryEscape};
  for (int n = 0; n < count; ++n) {
    std::string s;
    const int len = length(gen);
    for (int i = 0; i < len; ++i) s.push_back(alphabet[static_cast<std::size_t>(pick(gen))]);
    t.run.st.line_start_comment_depth = static_cast<std::int16_t>(n % 3);
    t.run.st.line_start_brace_depth = static_cast<std::int16_t>(n % 2);
    const bool carried = dialect == Dialect::kModern && n % 3 == 0;
    t.run.st.line_start_carry = static_cast<std::int16_t>(carried ? kCarries[n / 3 % 6] : kCarryNone);
    expect_map_matches(t.run, s);
  }
}

TEST(LineLexMap, MatchesRescanOnGeneratedLines) {
  // Lines drawn from the characters that mean something to the scanner.
  static const char kAlphabet[] = {'/', '*', '"', '\'', '\\', '{', '}', 'a', ' ', '#', '.', '\0'};
  expect_generated_lines_match(std::string_view(kAlphabet, sizeof kAlphabet), 20240611, 4000, 60,
                               Dialect::kClassic);
}

TEST(LineLexMap, MatchesRescanInTheModernDialect) {
  // The same property with line comments: the map and the rescan agree on
  // every position, and both hold the line comment's depth to the end.
  static const char kAlphabet[] = {'/', '/', '*', '"', '\'', '\\', '{', '}', 'a', ' ', '.', '1', 'e', '-'};
  expect_generated_lines_match(std::string_view(kAlphabet, sizeof kAlphabet), 20261223, 3000, 40,
                               Dialect::kModern);
}

TEST(Lexer, LineCommentsInTheModernDialect) {
  struct Case {
    const char* line;
    int comment_in;
    int brace_after, comment_after;
    const char* warnings;
  };
  const Case cases[] = {
      {"x; // { don't", 0, 0, 0, ""},
      {"{ // /* no comment", 0, 1, 0, ""},
      {"// */ no close", 0, 0, 0, ""},
      {"/* a // b */ {", 0, 1, 0, ""},           // text inside a block comment
      {"still // inside */ {", 1, 1, 0, ""},     // the block comment ends at */
      {"\"//\" {", 0, 1, 0, ""},                 // in a string
      {"x // a\\", 0, 0, 0, ""},                 // the comment goes on in the next line's carry
  };
  {
    // Inside a line comment the depth is that of a comment: 1.
    EXPECT_EQ(lexical_state_at(LexCounters{}, "x; // {", 6, Dialect::kModern).comment, 1);
    EXPECT_EQ(lexical_state_at(LexCounters{}, "x; // {", 4, Dialect::kModern).comment, 0);
  }
  for (const Case& c : cases) {
    TestRun t;
    t.run.set.dialect = Dialect::kModern;
    t.run.st.comment_depth = static_cast<std::int16_t>(c.comment_in);
    SourceLine line;
    set_line(line, c.line);
    update_lexical_state(t.run, line);
    EXPECT_EQ(t.run.st.brace_depth, c.brace_after) << c.line;
    EXPECT_EQ(t.run.st.comment_depth, c.comment_after) << c.line;
    EXPECT_EQ(t.err(), c.warnings) << c.line;
  }
}

// C23 digit separators: in the modern dialect a quote right behind a
// number's bytes goes on with the number and opens no character constant;
// any other quote still opens one.
TEST(Lexer, DigitSeparatorsInTheModernDialect) {
  const struct {
    const char* line;
    bool classic_open, modern_open;  // a quote left open at the end of the line
  } cases[] = {
      {"n = 1'000'000'000;", true, false},
      {"m = 0x7fff'ffff;", true, false},
      {"f = 1.5e+3'0f;", true, false},
      {"e - 1'0", true, false},  // the '-' is no exponent's sign: 1'0 is a number
      {"x = 'a' + 1'0;", true, false},
      {"c = u8'a', d = L'b', e = x1'y';", false, false},  // prefixes and names: constants
      {"q = 1';", true, false},  // right behind a number a quote always goes on with it
      {"r = x';", true, true},   // behind a name it opens a constant
      {"s = 1 ';", true, true},
  };
  for (const auto& c : cases) {
    const int len = static_cast<int>(std::strlen(c.line));
    EXPECT_EQ(lex_line(LexCounters{}, c.line, len, nullptr, Dialect::kClassic).open_quote, c.classic_open) << c.line;
    EXPECT_EQ(lex_line(LexCounters{}, c.line, len, nullptr, Dialect::kModern).open_quote, c.modern_open) << c.line;
  }
  // The brace behind the separators counts, and the map agrees.
  const char* line = "n = 1'000'000; {";
  EXPECT_EQ(lex_line(LexCounters{}, line, 16, nullptr, Dialect::kModern).end.brace, 1);
  LineLexMap map;
  map.build(LexCounters{}, line, 16, Dialect::kModern);
  EXPECT_EQ(map.at(9).quotes, 0);
  EXPECT_EQ(map.at_end().brace, 1);
}

// Backslash-newline in the modern dialect: a line that ends in a backslash
// goes on into the next, inside its "//" comment, string or character
// constant. Each case is a run of lines; for each line, the depths after it
// and its warnings (on listing line 7 each, the line's number left as is).
TEST(Lexer, BackslashNewlineJoinsLinesInTheModernDialect) {
  struct After {
    int brace, comment;
    std::string err;
  };
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<After> modern, classic;
  } cases[] = {
      {"line comment",
       {"x; // see \\", "   /* not opened { \"", "y; {"},
       {{0, 0, ""}, {0, 0, ""}, {1, 0, ""}},
       {{0, 0, ""}, {0, 1, ""}, {0, 1, ""}}},
      {"line comment over three lines, blanks after the backslash",
       {"// a \\  ", "b \\", "c {", "{"},
       {{0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {1, 0, ""}},
       {{0, 0, ""}, {0, 0, ""}, {1, 0, ""}, {2, 0, ""}}},
      {"two backslashes end a line comment as well", {"// a \\\\", "{"},
       {{0, 0, ""}, {0, 0, ""}}, {{0, 0, ""}, {1, 0, ""}}},
      {"string", {"s = \"abc\\", "def\"; {"},
       {{0, 0, ""}, {1, 0, ""}}, {{0, 0, kQuotes}, {0, 0, kQuotes}}},
      {"character constant", {"c = '\\", "n'; {"},
       {{0, 0, ""}, {1, 0, ""}}, {{0, 0, kQuotes}, {0, 0, kQuotes}}},
      // The last backslash is the join; the one before it escapes the
      // next line's quote, so the string goes on to the second quote.
      {"escape pending", {"s = \"a\\\\", "\"b\"; {"},
       {{0, 0, ""}, {1, 0, ""}}, {{0, 0, kQuotes}, {1, 0, ""}}},
      {"an escaped backslash is no join", {"s = \"a\\\\\"; {"}, {{1, 0, ""}}, {{1, 0, ""}}},
      {"a string not continued still warns", {"s = \"abc", "{"},
       {{0, 0, kQuotes}, {1, 0, ""}}, {{0, 0, kQuotes}, {1, 0, ""}}},
      {"a string continued and then left open", {"s = \"abc\\", "def", "{"},
       {{0, 0, ""}, {0, 0, kQuotes}, {1, 0, ""}}, {{0, 0, kQuotes}, {0, 0, ""}, {1, 0, ""}}},
      {"code goes on as code", {"x = 1 + \\", "2; {"}, {{0, 0, ""}, {1, 0, ""}}, {{0, 0, ""}, {1, 0, ""}}},
      {"a block comment needs no join", {"/* a \\", "b */ {"}, {{0, 1, ""}, {1, 0, ""}}, {{0, 1, ""}, {1, 0, ""}}},
  };
  for (const auto& c : cases) {
    for (const Dialect d : {Dialect::kModern, Dialect::kClassic}) {
      const std::vector<After>& want = d == Dialect::kModern ? c.modern : c.classic;
      TestRun t;
      t.run.set.dialect = d;
      t.run.st.listing_line = 7;
      for (std::size_t k = 0; k < c.lines.size(); ++k) {
        SourceLine line;
        set_line(line, c.lines[k]);
        LineLexMap map;
        t.clear();
        update_lexical_state(t.run, line, &map);
        const std::string where = std::string(c.name) + (d == Dialect::kModern ? " (modern)" : " (classic)") +
                                  ", line " + std::to_string(k + 1);
        EXPECT_EQ(t.run.st.brace_depth, want[k].brace) << where;
        EXPECT_EQ(t.run.st.comment_depth, want[k].comment) << where;
        EXPECT_EQ(t.err(), want[k].err) << where;
        // The line's map from the carry agrees with the rescan everywhere.
        for (int p = 0; p <= line.len; ++p) {
          const LexCounters a = map.at(p);
          const LexCounters b = lexical_state_at(line_start(t.run), line.text, p, d);
          ASSERT_TRUE(a.brace == b.brace && a.comment == b.comment && a.quotes == b.quotes) << where << " at " << p;
        }
      }
    }
  }
}

// What a continued line looks like from inside: the whole line is comment,
// or the string runs from its start to its quote.
TEST(Lexer, ACarriedLineBeginsInsideTheCommentOrString) {
  LexCounters comment;
  comment.carry = kCarryLineComment;
  EXPECT_EQ(lexical_state_at(comment, "a /* b", 0, Dialect::kModern).comment, 1);
  EXPECT_EQ(lexical_state_at(comment, "a /* b", 6, Dialect::kModern).comment, 1);
  LexCounters string;
  string.carry = kCarryString;
  EXPECT_EQ(lexical_state_at(string, "ab\" x", 1, Dialect::kModern).quotes, 1);
  EXPECT_EQ(lexical_state_at(string, "ab\" x", 4, Dialect::kModern).quotes, 0);
  LexCounters escaped;
  escaped.carry = kCarryString | kCarryEscape;
  EXPECT_EQ(lexical_state_at(escaped, "\"b\" x", 2, Dialect::kModern).quotes, 1);  // the first quote is escaped
  EXPECT_EQ(lexical_state_at(escaped, "\"b\" x", 4, Dialect::kModern).quotes, 0);
  // The classic dialect carries nothing.
  EXPECT_EQ(lexical_state_at(comment, "a /* b", 6, Dialect::kClassic).comment, 1);
  EXPECT_EQ(lexical_state_at(comment, "a b", 3, Dialect::kClassic).comment, 0);
  // And a map built from a carry is that carry's map only.
  LineLexMap map;
  map.build(string, "ab\" x", 5, Dialect::kModern);
  EXPECT_TRUE(map.built_from(string, 5));
  EXPECT_FALSE(map.built_from(LexCounters{}, 5));
}

TEST(LineLexMap, AnswersAFullLineBufferAndBeyond) {
  TestRun t;
  std::string s;
  while (static_cast<int>(s.size()) < LineLexMap::kCapacity + 300) s += "{ \"}\" /* } */ '{' ";
  expect_map_matches(t.run, s);
  s.resize(kLineBufferSize - 1);
  expect_map_matches(t.run, s);
}

}  // namespace

namespace {

// lex_line as a function: the line and its start depths in, the end depths
// and the faults out, nothing else touched.
TEST(LexLine, EndDepthsAndFaultsFromTheLineAndItsStart) {
  const struct {
    std::int16_t brace, comment;  // at the start
    const char* line;
    std::int16_t end_brace, end_comment;
    bool extra_comment_end, extra_brace, open_quote;
  } cases[] = {
      {0, 0, "int f(void) {", 1, 0, false, false, false},
      {2, 0, "}}", 0, 0, false, false, false},
      {0, 0, "}", 0, 0, false, true, false},            // repaired to 0
      {0, 1, "end */ x */", 0, 0, true, false, false},  // one */ too many
      {0, 0, "/* { */ \"{\" '}'", 0, 0, false, false, false},
      {1, 0, "s = \"open;", 1, 0, false, false, true},
      {0, 0, "} */", 0, 0, true, true, false},          // both (warned */ first)
      {3, 2, "/* nested */", 3, 2, false, false, false},
  };
  for (const auto& c : cases) {
    LexCounters start;
    start.brace = c.brace;
    start.comment = c.comment;
    start.quotes = 5;  // not used: a line starts outside every string
    LineLexMap map;
    for (LineLexMap* m : {static_cast<LineLexMap*>(nullptr), &map}) {
      const LexOutcome o = lex_line(start, c.line, static_cast<int>(std::strlen(c.line)), m);
      EXPECT_EQ(o.end.brace, c.end_brace) << c.line;
      EXPECT_EQ(o.end.comment, c.end_comment) << c.line;
      EXPECT_EQ(o.extra_comment_end, c.extra_comment_end) << c.line;
      EXPECT_EQ(o.extra_brace, c.extra_brace) << c.line;
      EXPECT_EQ(o.open_quote, c.open_quote) << c.line;
    }
    // The map built on the way is the map of the line from that start.
    EXPECT_EQ(map.change_counters(0).brace, c.brace) << c.line;
    EXPECT_EQ(map.change_counters(0).comment, c.comment) << c.line;
    EXPECT_EQ(map.length(), static_cast<int>(std::strlen(c.line)));
  }
}

}  // namespace
