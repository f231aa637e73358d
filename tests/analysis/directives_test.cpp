#include "analysis/directives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/lexer.h"
#include "run/context.h"
#include "run/line_steps.h"
#include "run/state.h"
#include "support/test_run.h"

using namespace std::string_literals;

namespace {

// A Run at the start of a listing as far as directives care: the settings as
// held during listing (WIDTH 130, MARGIN 5), the listing's starting flags,
// and line 12 being read.
class Directives : public ::testing::Test {
 protected:
  Directives() {
    t.run.set.WIDTH = 130;
    t.run.set.MARGIN = 5;
    ListingState& st = t.run.st;
    st.listing_line = 12;
    t.run.output.lzero = 1;
    st.list_includes = 1;
    st.list_source = 1;
    st.show_function = 0;
  }

  // The length must stay below the buffer size because a NUL goes behind the text. The copy goes
  // by the string's size, so a NUL inside the text reaches the passes and counts in len.
  void set_line(const std::string& s) {
    ASSERT_LT(s.size(), sizeof line.text);
    std::memcpy(line.text, s.data(), s.size());
    line.text[s.size()] = '\0';
    line.len = static_cast<int>(s.size());
  }

  // The lexical update, as the pipeline makes it before pass 1.
  void read(const std::string& s) {
    // The order matters: the lexer works on the line set here and moves the run's depths, so by
    // the time a pass runs, the depths are those of the line's end.
    set_line(s);
    update_lexical_state(t.run, line);
  }
  // The nullptr stands where a ready lexical map could be given; without one the pass fills
  // scratch.
  void pass(int n) { directive_pass(t.run, line, n, nullptr, scratch); }
  // One line through the lexer and both passes.
  void both(const std::string& s) {
    read(s);
    pass(1);
    pass(2);
  }

  // The word is expected with its leading dot and in lower case. The 12 is the listing_line set in
  // the constructor, so a test that changes that line can't use this text.
  static std::string unknown(const std::string& word) {
    return "\n** What? Unknown directive: " + word + " - line 12. Ignoring.\n";
  }

  TestRun t;
  LineLexMap scratch;  // the map the pass builds for itself
  SourceLine line;
};

TEST_F(Directives, NolistActsInPassTwoSoItsOwnLineIsPrinted) {
  read("/* .nolist */");
  pass(1);
  EXPECT_EQ(t.run.st.list_source, 1);  // still on while the line is rendered
  pass(2);
  EXPECT_EQ(t.run.st.list_source, 0);
}

TEST_F(Directives, ListActsInPassOneSoItsOwnLineIsPrinted) {
  t.run.st.list_source = 0;
  read("/* .list */");
  pass(1);
  EXPECT_EQ(t.run.st.list_source, 1);
}

// Pass 1 is left out on purpose. list_source is cleared first because .list would otherwise leave
// the same value as its start, and the check would show nothing.
TEST_F(Directives, PassTwoIgnoresThePassOneDirectives) {
  t.run.st.list_source = 0;
  read("/* .title X .page .list .noinclude .nolzero .functions .xyz */");
  pass(2);
  EXPECT_TRUE(t.run.output.head.title_stack.empty());
  EXPECT_EQ(t.run.output.page.page_after_pending, 0);
  EXPECT_EQ(t.run.st.list_source, 0);
  EXPECT_EQ(t.run.st.list_includes, 1);
  EXPECT_EQ(t.run.output.lzero, 1);
  EXPECT_EQ(t.run.st.show_function, 0);
  EXPECT_EQ(t.err(), "");  // no second warning for .xyz either
}

// The blanks before the comment end go as well, so the three behind "loop" are not part of the
// title.
TEST_F(Directives, TitleTakesTheRestOfTheLineWithoutTheCommentEnd) {
  both("/* .title Main loop   */");
  EXPECT_EQ(t.run.output.head.title_stack, (TextStack{"Main loop"}));
  EXPECT_EQ(t.err(), "");
}

// The title takes everything up to the comment end, ".page" included, but the search goes on right
// behind the word .title and so still finds .page.
TEST_F(Directives, TwoDirectivesOnOneLineBothAct) {
  both("/* .title Release .page */");
  EXPECT_EQ(t.run.output.head.title_stack, (TextStack{"Release .page"}));
  EXPECT_EQ(t.run.output.page.page_after_pending, 1);
}

TEST_F(Directives, DirectivesAreNotCaseSensitive) {
  both("/* .TITLE Big */");
  both("/* .SubTitle Small */");
  EXPECT_EQ(t.run.output.head.title_stack, (TextStack{"Big"}));
  EXPECT_EQ(t.run.output.head.subtitle_stack, (TextStack{"Small"}));
}

TEST_F(Directives, PageAtCommentDepthTwoDoesNothing) {
  both("/* outer /* .page */ */");
  EXPECT_EQ(t.run.output.page.page_after_pending, 0);
  both("/* outer */ /* .page */");
  EXPECT_EQ(t.run.output.page.page_after_pending, 1);
}

TEST_F(Directives, DotWordsOutsideCommentsAreNotDirectives) {
  both("x.page = y.title;");
  EXPECT_EQ(t.run.output.page.page_after_pending, 0);
  EXPECT_TRUE(t.run.output.head.title_stack.empty());
}

TEST_F(Directives, DirectiveOnALineInsideAMultiLineComment) {
  t.run.st.comment_depth = 1;
  both("   .page");
  EXPECT_EQ(t.run.output.page.page_after_pending, 1);
}

TEST_F(Directives, WordEndsAtTheFirstNonLetter) {
  both("/*.page*/");
  EXPECT_EQ(t.run.output.page.page_after_pending, 1);
  both("/* .title2 x */");  // the word is .title, its text "2 x"
  EXPECT_EQ(t.run.output.head.title_stack, (TextStack{"2 x"}));
}

// The words .c, .h and .lib are accepted silently as file name endings, while .cpp has no such
// exception and is reported.
TEST_F(Directives, FileNamesInCommentsDrawNoWarning) {
  both("/* see util.c, util.h and util.lib */");
  EXPECT_EQ(t.err(), "");
  both("/* see util.cpp */");
  EXPECT_EQ(t.err(), unknown(".cpp"));  // once: pass 2 does not warn again
}

// Only a dot with a letter behind it starts a word: "i.e." gives .e and "e.g." gives .g, while the
// dots before a blank and the one in 1.5 give nothing. The warnings leave the diagnostic count at
// 0.
TEST_F(Directives, AbbreviationsInProseDrawWarnings) {
  both("/* i.e. this, e.g. that, version 1.5 at the end. */");
  EXPECT_EQ(t.err(), unknown(".e") + unknown(".g"));
  EXPECT_EQ(t.run.st.diag.signed_count(), 0);
}

TEST_F(Directives, AVeryLongDotWordIsReportedWhole) {
  const std::string letters = "Abcdefghijklmnopqrstuvwxyz" "ABCDEFGHIJKLMNOPQRSTUVWXYZ" "Qwertyuiop";
  both("/* ." + letters + "! */");
  std::string lowered = ".abcdefghijklmnopqrstuvwxyz" "abcdefghijklmnopqrstuvwxyz" "qwertyuiop";
  EXPECT_EQ(t.err(), unknown(lowered));
}

// Had the word passed for an abbreviation or a cut form of #define, the depth would have gone back
// to 1; the 2 shows that the brace behind it counted.
TEST_F(Directives, AVeryLongHashWordIsNoDirective) {
  t.run.st.brace_depth = 1;
  both("#" + std::string(300, 'd') + " {");
  EXPECT_EQ(t.err(), "");
  EXPECT_EQ(t.run.st.brace_depth, 2);
}

// Braces in a macro body must not shift the depth of the code around it. The lexer counts them
// first, from 2 to 3 for BEGIN, and pass 1 puts back the 2 of the line start. The two closing
// braces of END are undone the same way, and the short form #d works like the full name.
TEST_F(Directives, DefineRestoresTheBraceDepthOfTheLineStart) {
  t.run.st.brace_depth = 2;
  read("#define BEGIN {");
  EXPECT_EQ(t.run.st.brace_depth, 3);
  pass(1);
  EXPECT_EQ(t.run.st.brace_depth, 2);

  both("#DEFINE END } }");
  EXPECT_EQ(t.run.st.brace_depth, 2);
  both("#d X {");
  EXPECT_EQ(t.run.st.brace_depth, 2);
}

TEST_F(Directives, DefineThatIsNoDirectiveLeavesTheBraces) {
  const char* lines[] = {
      "# define X {",                   // a lone '#' is not a directive
      "{ /* #define X */",              // inside a comment
      "{ s = \"#define X\";",           // inside a string
      "#defines X {",                   // longer than the name
  };
  for (const char* s : lines) {
    // Each line opens one brace from depth 0, so a result of 0 would mean that the line was taken
    // for a #define and its brace discarded.
    t.run.st.brace_depth = 0;
    both(s);
    EXPECT_EQ(t.run.st.brace_depth, 1) << s;
  }
}

TEST_F(Directives, HashIncludeIsClassifiedAndDoesNothingYet) {
  both("#include <stdio.h>");
  both("#INCLUDE \"defs.h\" /* .page */");
  EXPECT_EQ(t.err(), "");
  EXPECT_EQ(t.out(), "");
  EXPECT_EQ(t.run.st.diag.signed_count(), 0);
  EXPECT_EQ(t.run.output.page.page_after_pending, 1);  // the search goes on after it
}

TEST_F(Directives, AuthorIsFittedToTheLeftHalfOfItsLine) {
  // (130 - 5) / 2 - 8 = 54 columns.
  both("/* .author J. Smith */");
  // A leading '|' centres the text and '>' sets it to the right: in 54 columns "Name" gets (54 -
  // 4) / 2 = 25 blanks or 54 - 4 = 50. A longer text is cut, so 54 of the 60 letters stay.
  both("/* .author |Name */");
  both("/* .author >Name */");
  both("/* .author " + std::string(60, 'x') + " */");
  EXPECT_EQ(t.run.output.head.author_stack,
            (TextStack{"J. Smith", std::string(25, ' ') + "Name", std::string(50, ' ') + "Name",
                       std::string(54, 'x')}));
  EXPECT_EQ(t.err(), "");  // "J." is followed by a blank: a lone '.'
}

TEST_F(Directives, TitleWidthIsThePageWidthInsideTheMargin) {
  // 130 - 5 = 125 columns; with WIDTH 100 and MARGIN 10 it is 90 (author 37).
  both("/* .title |Name */");
  // The title is already on its stack and keeps its (125 - 4) / 2 = 60 blanks, rounded down. The
  // later texts use the new width: 90 - 4 = 86 blanks for the subtitle, and (37 - 2) / 2 = 17 for
  // the author.
  t.run.set.WIDTH = 100;
  t.run.set.MARGIN = 10;
  both("/* .subtitle >Name */");
  both("/* .author |Ab */");
  EXPECT_EQ(t.run.output.head.title_stack, (TextStack{std::string(60, ' ') + "Name"}));
  EXPECT_EQ(t.run.output.head.subtitle_stack, (TextStack{std::string(86, ' ') + "Name"}));
  EXPECT_EQ(t.run.output.head.author_stack, (TextStack{std::string(17, ' ') + "Ab"}));
}

TEST_F(Directives, TitleMarkersPopAndEmpty) {
  both("/* .title A */");
  both("/* .title B */");
  // The '<' pops "B" and brings "A" back. The text "0 errors" below pushes an empty entry instead,
  // so "A" stays underneath and the words behind the 0 are dropped.
  both("/* .t < */");
  EXPECT_EQ(t.run.output.head.title_stack, (TextStack{"A"}));
  both("/* .ti 0 errors */");
  EXPECT_EQ(t.run.output.head.title_stack, (TextStack{"A", ""}));
}

TEST_F(Directives, TextMayHoldNulBytes) {
  // The s suffix keeps the whole literal; as a plain C string it would end at the NUL, in the
  // input and in the expected title alike.
  both("/* .title A\0B */"s);
  EXPECT_EQ(t.run.output.head.title_stack, (TextStack{"A\0B"s}));
}

TEST_F(Directives, FunctionsDirectivesEmptyTheCurrentFunction) {
  t.run.output.head.current_function = "main";
  both("/* .functions */");
  EXPECT_EQ(t.run.st.show_function, 1);
  EXPECT_EQ(t.run.output.head.current_function, "");
  t.run.output.head.current_function = "parse";
  both("/* .nofunctions */");
  EXPECT_EQ(t.run.st.show_function, 0);
  EXPECT_EQ(t.run.output.head.current_function, "");
}

TEST_F(Directives, FlagDirectives) {
  // Each flag as a place in the run: the page number form lives with the
  // output, the others with the listing.
  using Flag = bool& (*)(::Run&);
  // The lambdas capture nothing, so they convert to the plain function pointer Flag. The leading
  // :: in ::Run is needed because ::testing::Test has a member named Run that would hide the type.
  const Flag lzero = [](::Run& r) -> bool& { return r.output.lzero; };
  const Flag list_includes = [](::Run& r) -> bool& { return r.st.list_includes; };
  const Flag show_function = [](::Run& r) -> bool& { return r.st.show_function; };
  const Flag list_source = [](::Run& r) -> bool& { return r.st.list_source; };
  struct Step {
    const char* line;
    Flag field;
    bool expected;
  };
  // The steps share one run and their order counts: the .lib step expects the 1 that .l left
  // behind.
  const Step steps[] = {
      {"/* .nolzero */", lzero, 0},
      {"/* .lzero */", lzero, 1},
      {"/* .nolz */", lzero, 0},
      {"/* .lz */", lzero, 1},
      {"/* .noinclude */", list_includes, 0},
      {"/* .include */", list_includes, 1},
      {"/* .noi */", list_includes, 0},
      {"/* .i */", list_includes, 1},
      {"/* .nof */", show_function, 0},
      {"/* .f */", show_function, 1},
      {"/* .n */", list_source, 0},
      {"/* .lis */", list_source, 1},
      {"/* .no */", list_source, 0},
      {"/* .l */", list_source, 1},
      {"/* .lib */", list_source, 1},  // a file name: nothing
  };
  for (const Step& s : steps) {
    both(s.line);
    EXPECT_EQ(s.field(t.run), s.expected) << s.line;
  }
  EXPECT_EQ(t.err(), "");
}

TEST_F(Directives, LineWithoutCandidatesChangesNothing) {
  both("int main(void) { return 0; }");
  EXPECT_EQ(t.run.output.page.page_after_pending, 0);
  EXPECT_EQ(t.err(), "");
}

struct ClassifyCase {
  const char* word;
  int code;
};

TEST(ClassifyDirective, NamesAndAbbreviations) {
  // A short form belongs to one name even where several begin alike: .n to .nol mean .nolist,
  // while .noi, .nof and .nolz pick the longer names. A word that runs past its name no longer
  // matches: .pages is unknown and draws a warning, whereas #includes is simply none.
  const ClassifyCase cases[] = {
      {".page", kDirectivePage},         {".p", kDirectivePage},
      {".pages", kDirectiveUnknown},     {".t", kDirectiveTitle},
      {".ti", kDirectiveTitle},          {".title", kDirectiveTitle},
      {".titles", kDirectiveUnknown},    {".s", kDirectiveSubtitle},
      {".subtitle", kDirectiveSubtitle}, {".n", kDirectiveNolist},
      {".no", kDirectiveNolist},         {".nol", kDirectiveNolist},
      {".noli", kDirectiveNolist},       {".nolist", kDirectiveNolist},
      {".l", kDirectiveList},            {".li", kDirectiveList},
      {".lis", kDirectiveList},          {".list", kDirectiveList},
      {".i", kDirectiveInclude},         {".include", kDirectiveInclude},
      {".noi", kDirectiveNoinclude},     {".noinclude", kDirectiveNoinclude},
      {".f", kDirectiveFunctions},       {".functions", kDirectiveFunctions},
      {".nof", kDirectiveNofunctions},   {".nofunctions", kDirectiveNofunctions},
      {".a", kDirectiveAuthor},          {".author", kDirectiveAuthor},
      {".lz", kDirectiveLzero},          {".lzero", kDirectiveLzero},
      {".nolz", kDirectiveNolzero},      {".nolzero", kDirectiveNolzero},
      {".c", kDirectiveNone},            {".h", kDirectiveNone},
      {".lib", kDirectiveNone},          {".cpp", kDirectiveUnknown},
      {".e", kDirectiveUnknown},         {".g", kDirectiveUnknown},
      {".", kDirectiveNone},             {"#", kDirectiveNone},
      {"#i", kDirectiveHashInclude},     {"#include", kDirectiveHashInclude},
      {"#includes", kDirectiveNone},     {"#d", kDirectiveHashDefine},
      {"#define", kDirectiveHashDefine}, {"#if", kDirectiveNone},
      {"#pragma", kDirectiveNone},       {"#e", kDirectiveNone},
  };
  for (const ClassifyCase& c : cases) EXPECT_EQ(classify_directive(c.word), c.code) << c.word;
}

}  // namespace

namespace {

using Found = std::vector<std::tuple<int, int, int>>;  // code, position, end

// Every directive start the scan gives for the line from start, in order.
Found scan_of(const char* line, const LexCounters& start, Dialect dialect = Dialect::kClassic,
              bool continued = false) {
  LineLexMap scratch;
  DirectiveScan scan;
  scan.begin(line, static_cast<int>(std::strlen(line)), nullptr, &scratch, dialect, 0, continued);
  Found got;
  DirectiveAt d;
  while (scan.next(start, d)) got.emplace_back(d.code, d.position, d.end);
  return got;
}

// The scan as a function of the line and its start depths: every directive
// start in order, with its code and where its word stands.
TEST(DirectiveScan, DirectivesOneAtATimeInTheirOrder) {
  const struct {
    std::int16_t comment;  // at the line's start
    const char* line;
    Found found;
  } cases[] = {
      {0, "int x;", {}},
      {0, "/* .title T .page */", {{kDirectiveTitle, 3, 9}, {kDirectivePage, 12, 17}}},
      {0, "#include <a.h> /* .n */", {{kDirectiveHashInclude, 0, 8}, {kDirectiveNolist, 18, 20}}},
      {0, "x = a.b; /* util.c */", {}},           // outside a comment, and a file name
      {1, ".list still inside */", {{kDirectiveList, 0, 5}}},
      {2, ".page in a nested one", {}},            // only at comment depth 1
      {0, "/* .xyz */", {{kDirectiveUnknown, 3, 7}}},
      {0, "s = \"#include\"; /* # */", {}},       // '#' in a string or a comment
  };
  for (const auto& c : cases) {
    LexCounters start;
    start.comment = c.comment;
    EXPECT_EQ(scan_of(c.line, start), c.found) << c.line;
  }
}

// The modern dialect: what a line carries in from the one before, and a
// line that goes on with a preprocessor line, whose '#' words are the
// macro's own.
TEST(DirectiveScan, ModernCarriedCommentsAndContinuedPreprocessorLines) {
  const struct {
    std::int16_t carry;  // what the line before carries in
    bool continued;      // the line goes on with a preprocessor line
    const char* line;
    Found found;
  } cases[] = {
      {kCarryLineComment, false, ".nolist in a // comment", {{kDirectiveNolist, 0, 7}}},
      {kCarryString, false, "#include\" #define X", {{kDirectiveHashDefine, 10, 17}}},
      {kCarryNone, true, "  #include <a.h> /* .page */", {{kDirectivePage, 20, 25}}},
      {kCarryNone, false, "  #include <a.h> /* .page */", {{kDirectiveHashInclude, 2, 10}, {kDirectivePage, 20, 25}}},
      {kCarryNone, false, "# Include <a.h>", {{kDirectiveHashInclude, 0, 9}}},
  };
  for (const auto& c : cases) {
    LexCounters start;
    start.carry = c.carry;
    EXPECT_EQ(scan_of(c.line, start, Dialect::kModern, c.continued), c.found) << c.line;
  }
}

// How the '#' words read, as the scan, the marking and the identifier scan
// all take them (the end of a word that is no directive is just behind its
// '#').
TEST(HashDirectiveAt, TheWordsOfIncludeAndDefine) {
  const struct {
    const char* text;
    Dialect dialect;
    int code, end;
  } cases[] = {
      {"#include <a.h>", Dialect::kClassic, kDirectiveHashInclude, 8},
      {"#INCLUDE <a.h>", Dialect::kClassic, kDirectiveHashInclude, 8},
      {"#inc <a.h>", Dialect::kModern, kDirectiveHashInclude, 4},
      {"#include_next <a.h>", Dialect::kModern, kDirectiveHashInclude, 8},
      {"#includes", Dialect::kModern, kDirectiveNone, 1},
      {"#  Include <a.h>", Dialect::kModern, kDirectiveHashInclude, 10},
      {"# include <a.h>", Dialect::kClassic, kDirectiveNone, 1},
      {"# inc <a.h>", Dialect::kModern, kDirectiveNone, 1},  // behind blanks the whole word
      {"# define X", Dialect::kModern, kDirectiveHashDefine, 8},
      {"#d X", Dialect::kModern, kDirectiveHashDefine, 2},
      {"#if X", Dialect::kModern, kDirectiveNone, 1},
      {"#", Dialect::kModern, kDirectiveNone, 1},
  };
  for (const auto& c : cases) {
    int end = -1;
    EXPECT_EQ(hash_directive_at(c.text, static_cast<int>(std::strlen(c.text)), 0, c.dialect, end), c.code) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
}

}  // namespace
