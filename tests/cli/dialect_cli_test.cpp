// The two dialects side by side, end to end: the same source listed under
// DIALECT = "CLASSIC" and "MODERN", each listing and its messages worked
// out from the reading rules of its dialect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/common.h"
#include "support/test_run.h"

namespace {

using namespace cli;

// Lists the same source once per dialect and compares each listing and its messages with text
// worked out by hand. Sources that fit one page and keep listing and file numbers equal go through
// a table of DialectCase: expect_both() calls list_in() for each dialect and lets one_page()
// number the lines. Where includes, notes or wrapped rows break that numbering, a test calls
// run_in() on its own directory and spells out each row for one_listing(). The shared geometry
// here, 130 wide with margin 5, fixes the column numbers used throughout.
const Geometry& g = kDefault;

// A keyword printed bold with the default BDARK and EDARK.
std::string B(const std::string& word) { return "\x1bG" + word + "\x1bH"; }

const std::string kDone = done("A.C");
// This message comes after the file's "Done listing" line and is counted, so kOneError follows it.
// The messages of uh_oh() and unknown() come while lines are read, stand before kDone and are not
// counted.
const std::string kUnmatched =
    "\n** Uh-Oh! Unmatched block { }, comment /* */ or string \" \" delimiters in source!\n";
const std::string kOneError = "\n** Uh-Oh! There was 1 error during the listing.\n";

std::string uh_oh(const std::string& what, int line) {
  return "\n** Uh-Oh! Apparent " + what + " in source, listing line " + std::to_string(line) +
         ". Ignoring.\n";
}
// The word is given with its dot, as in ".org".
std::string unknown(const std::string& word, int line) {
  return "\n** What? Unknown directive: " + word + " - line " + std::to_string(line) + ". Ignoring.\n";
}

// One source, listed in both dialects. The listing lines are the printed
// lines in order (numbered 1, 2 ... in the listing and in the file); the
// messages are those after " Printing file A.C", up to the end of the run.
struct DialectCase {
  const char* name;
  std::vector<std::string> switches;
  std::string source;
  // The rows are given without numbers, as one_page() adds them. A source line hidden by a
  // directive is simply left out here.
  std::vector<std::string> classic;
  // The text includes kDone, because some messages stand before it and others after it.
  std::string classic_err;
  std::vector<std::string> modern;
  std::string modern_err;
};

// Each call makes its own scratch directory, so the two dialects share no files. The quotes around
// the dialect are needed: an unquoted name is a format error that aborts the configuration.
ProcessResult list_in(const std::string& dialect, const DialectCase& c) {
  ScratchDir dir;
  dir.write("TR.CNF", "DIALECT = \"" + dialect + "\";\n");
  dir.write("a.c", c.source);
  std::vector<std::string> args = c.switches;
  args.push_back("a.c");
  return run_tarvo(args, plain(dir.path()));
}

// The trace names the table row and the streamed word the dialect, since one loop runs many rows
// through the same four checks. All four are EXPECT, so a failure in classic does not hide the
// modern result.
void expect_both(const DialectCase& c) {
  SCOPED_TRACE(c.name);
  const ProcessResult classic = list_in("CLASSIC", c);
  EXPECT_EQ(classic.out, kInit + one_page("A.C", c.classic) + kNormal) << "CLASSIC";
  EXPECT_EQ(classic.err, sign_on_text() + printing("A.C") + c.classic_err + kFinished) << "CLASSIC";
  const ProcessResult modern = list_in("MODERN", c);
  EXPECT_EQ(modern.out, kInit + one_page("A.C", c.modern) + kNormal) << "MODERN";
  EXPECT_EQ(modern.err, sign_on_text() + printing("A.C") + c.modern_err + kFinished) << "MODERN";
}

// Line comments: classic text is code (bold keywords, quotes counted), in
// the modern dialect a comment to the end of the line.
TEST(DialectListing, LineComments) {
  const std::vector<DialectCase> cases = {
      {"keywords and quotes in a line comment", {"-H"}, "x = 1; // if we don't return\n",
       {"x = 1; // " + B("if") + " we don't return"}, uh_oh("mismatched quotes", 1) + kDone,
       {"x = 1; // if we don't return"}, kDone},
      {"a /* in a line comment opens nothing", {"-H"}, "// /* not a comment\nint y;\n",
       {"// /* not a comment", "int y;"}, kDone + kUnmatched + kOneError,
       {"// /* not a comment", B("int") + " y;"}, kDone},
      {"a // in a block comment is text", {"-H"}, "/* see http://x.org */ int z;\n",
       {"/* see http://x.org */ " + B("int") + " z;"}, unknown(".org", 1) + kDone,
       {"/* see http://x.org */ " + B("int") + " z;"}, kDone},
      {"directives act in a line comment", {}, "// .nolist\nhidden\n",
       {"// .nolist", "hidden"}, kDone,
       {"// .nolist"}, kDone},
      {"braces in a line comment do not count", {}, "int f(void) // {\n",
       {"int f(void) // {"}, kDone + kUnmatched + kOneError,
       {"int f(void) // {"}, kDone},
  };
  for (const DialectCase& c : cases) expect_both(c);
}

// Keywords: classic marks the 44 old words as runs of letters in any case;
// modern marks C23's as whole identifiers in their own case.
TEST(DialectListing, KeywordsAreWholeIdentifiersOfC23) {
  // Classic splits words at the underscore: task_struct gets a bold "struct", LONG_MIN a bold
  // "LONG" and _Static_assert a bold "Static" between plain parts. It leaves "#else" alone but
  // marks the "if" of "# if", where a blank parts it from the hash.
  const std::vector<DialectCase> cases = {
      {"no keyword inside an identifier", {"-H"}, "struct task_struct *p = LONG_MIN;\n",
       {B("struct") + " task_" + B("struct") + " *p = " + B("LONG") + "_MIN;"}, kDone,
       {B("struct") + " task_struct *p = LONG_MIN;"}, kDone},
      {"the C99 to C23 words", {"-H"}, "static inline bool f(void *restrict p, _Bool b);\n",
       {B("static") + " inline bool f(" + B("void") + " *restrict p, _Bool b);"}, kDone,
       {B("static") + " " + B("inline") + " " + B("bool") + " f(" + B("void") + " *" + B("restrict") +
        " p, " + B("_Bool") + " b);"},
       kDone},
      {"the memory-model words and other cases are identifiers", {"-H"}, "int far *near_p; INT x;\n",
       {B("int") + " " + B("far") + " *" + B("near") + "_p; " + B("INT") + " x;"}, kDone,
       {B("int") + " far *near_p; INT x;"}, kDone},
      {"a keyword with an underscore is bold whole", {"-H"}, "_Static_assert(sizeof(int) == 4, \"x\");\n",
       {"_" + B("Static") + "_assert(" + B("sizeof") + "(" + B("int") + ") == 4, \"x\");"}, kDone,
       {B("_Static_assert") + "(" + B("sizeof") + "(" + B("int") + ") == 4, \"x\");"}, kDone},
      {"a preprocessor word is no keyword", {"-H"}, "# if X\n#else\n",
       {"# " + B("if") + " X", "#else"}, kDone,
       {"# if X", "#else"}, kDone},
      {"a header's name is no keyword", {"-H", "-!I"}, "#include <float.h>\n",
       {"#include <" + B("float") + ".h>"}, kDone,
       {"#include <float.h>"}, kDone},
  };
  for (const DialectCase& c : cases) expect_both(c);
}

// Numbers: classic opens a character constant at a digit separator; modern
// takes the number whole, so what follows it is read as code.
TEST(DialectListing, DigitSeparatorsArePartsOfNumbers) {
  const std::vector<DialectCase> cases = {
      {"separators", {"-H"}, "long n = 1'000'000'000; if (n) return;\n",
       {B("long") + " n = 1'000'000'000; if (n) return;"}, uh_oh("mismatched quotes", 1) + kDone,
       {B("long") + " n = 1'000'000'000; " + B("if") + " (n) " + B("return") + ";"}, kDone},
      {"a directive behind a separated number", {}, "m = 0x7fff'ffff; // .nolist\nhidden\n",
       {"m = 0x7fff'ffff; // .nolist", "hidden"}, uh_oh("mismatched quotes", 1) + kDone,
       {"m = 0x7fff'ffff; // .nolist"}, kDone},
  };
  for (const DialectCase& c : cases) expect_both(c);
}

// Backslash-newline: classic reads each line alone; modern goes on with the
// "//" comment or the string that a line ending in a backslash leaves open.
TEST(DialectListing, ALineEndingInABackslashGoesOnIntoTheNext) {
  const std::vector<DialectCase> cases = {
      {"a line comment goes on", {"-H"}, "// see \\\n   notes in /* here\nint y;\n",
       {"// see \\", "   notes in /* here", "int y;"}, kDone + kUnmatched + kOneError,
       {"// see \\", "   notes in /* here", B("int") + " y;"}, kDone},
      {"a string goes on", {"-H"}, "char *s = \"abc\\\ndef\"; int y;\n",
       {B("char") + " *s = \"abc\\", "def\"; int y;"}, uh_oh("mismatched quotes", 1) + uh_oh("mismatched quotes", 2) + kDone,
       {B("char") + " *s = \"abc\\", "def\"; " + B("int") + " y;"}, kDone},
      {"a directive in the comment's next line", {}, "// x \\\n.nolist\nhidden\n",
       {"// x \\", ".nolist", "hidden"}, kDone,
       {"// x \\", ".nolist"}, kDone},
  };
  for (const DialectCase& c : cases) expect_both(c);
}

// Braces in preprocessor lines: modern counts none of them, in a macro
// whose lines go on across a comment too.
TEST(DialectListing, PreprocessorLinesMoveNoBraceDepth) {
  const std::vector<DialectCase> cases = {
      {"an open and a close macro, spaced", {}, "# define A struct {\n# define B } __r;\nint x;\n",
       {"# define A struct {", "# define B } __r;", "int x;"}, kDone,
       {"# define A struct {", "# define B } __r;", "int x;"}, kDone},
      {"an open and a close macro", {}, "#define A struct {\n#define B } __r;\n",
       {"#define A struct {", "#define B } __r;"}, uh_oh("extra }", 2) + kDone,
       {"#define A struct {", "#define B } __r;"}, kDone},
      {"any preprocessor line", {}, "#if X }\n#endif\n",
       {"#if X }", "#endif"}, uh_oh("extra }", 1) + kDone,
       {"#if X }", "#endif"}, kDone},
      {"a comment inside a continued macro", {},
       "#define M(x) \\\n  do { \\\n    /*\n     * note\n     */ \\\n    f(x); \\\n  } while (0)\nint y;\n",
       {"#define M(x) \\", "  do { \\", "    /*", "     * note", "     */ \\", "    f(x); \\", "  } while (0)", "int y;"},
       kDone,
       {"#define M(x) \\", "  do { \\", "    /*", "     * note", "     */ \\", "    f(x); \\", "  } while (0)", "int y;"},
       kDone},
  };
  for (const DialectCase& c : cases) expect_both(c);
}

// Directive words: classic takes every '.' in a comment; modern only a
// word of its own, and an unknown one is prose.
TEST(DialectListing, DirectivesOnlyAsWordsOfTheirOwn) {
  // In the e-mail case classic reports ".unit" and then takes ".no" as short for .nolist, so the
  // line "x" disappears. The ".n" of "1.n" and of ".n," acts in the same way. ".nolisting" is
  // longer than the directive, so it is unknown and "x" stays.
  const std::vector<DialectCase> cases = {
      {"an e-mail address", {}, "/* agulbra@nvg.unit.no */\nx\n",
       {"/* agulbra@nvg.unit.no */"}, unknown(".unit", 1) + kDone,
       {"/* agulbra@nvg.unit.no */", "x"}, kDone},
      {"abbreviations and domains", {}, "/* i.e. e.g. .org */\nx\n",
       {"/* i.e. e.g. .org */", "x"}, unknown(".e", 1) + unknown(".g", 1) + unknown(".org", 1) + kDone,
       {"/* i.e. e.g. .org */", "x"}, kDone},
      {"a version number", {}, "/* version 1.n */\nx\n",
       {"/* version 1.n */"}, kDone,
       {"/* version 1.n */", "x"}, kDone},
      {"a word that goes on with punctuation", {}, "/* .n, */\nx\n",
       {"/* .n, */"}, kDone,
       {"/* .n, */", "x"}, kDone},
      {"a word too long for any name", {}, "/* .nolisting */\nx\n",
       {"/* .nolisting */", "x"}, unknown(".nolisting", 1) + kDone,
       {"/* .nolisting */", "x"}, kDone},
      {"an abbreviation between blanks", {}, "/* .n */\nx\n",
       {"/* .n */"}, kDone,
       {"/* .n */"}, kDone},
      {"first in the comment and up to its end", {}, "/*.nolist*/\nx\n",
       {"/*.nolist*/"}, kDone,
       {"/*.nolist*/"}, kDone},
      {"at the start of a line inside a comment", {}, "/*\n.nolist\n*/\nx\n",
       {"/*", ".nolist"}, kDone,
       {"/*", ".nolist"}, kDone},
  };
  for (const DialectCase& c : cases) expect_both(c);
}

// Macros continued by backslashes: classic restores the depth on the
// "#define" line only; modern keeps it to the macro's last line.
TEST(DialectListing, ContinuedDefineKeepsItsBraceDepth) {
  const std::vector<DialectCase> cases = {
      {"a statement expression", {}, "#define M(x) ({ \\\n  int y = (x); \\\n  y; })\nint z;\n",
       {"#define M(x) ({ \\", "  int y = (x); \\", "  y; })", "int z;"}, uh_oh("extra }", 3) + kDone,
       {"#define M(x) ({ \\", "  int y = (x); \\", "  y; })", "int z;"}, kDone},
      {"inside a body", {}, "{\n#define B do { \\\n} while (0)\n}\n",
       {"{", "#define B do { \\", "} while (0)", "}"}, uh_oh("extra }", 4) + kDone,
       {"{", "#define B do { \\", "} while (0)", "}"}, kDone},
      {"a blank after the backslash", {}, "#define E { \\ \n}\n",
       {"#define E { \\ ", "}"}, uh_oh("extra }", 2) + kDone,
       {"#define E { \\ ", "}"}, kDone},
      {"the line after the macro counts again", {}, "#define O ( \\\n)\n{\n",
       {"#define O ( \\", ")", "{"}, kDone + kUnmatched + kOneError,
       {"#define O ( \\", ")", "{"}, kDone + kUnmatched + kOneError},
  };
  for (const DialectCase& c : cases) expect_both(c);
}

// The brace graph of a continued macro inside a function: modern draws no
// corner for the macro's braces.
TEST(DialectListing, ContinuedDefineDrawsNoCorners) {
  const DialectCase c{"graph", {"-G"}, "{\n#define L { \\\n}\n}\n",
                      {"," + std::string(7, '-') + " {", "|" + blanks(8) + "#define L { \\",
                       "`" + std::string(7, '-') + " }", blanks(9) + "}"},
                      uh_oh("extra }", 4) + kDone,
                      {"," + std::string(7, '-') + " {", "|" + blanks(8) + "#define L { \\",
                       "|" + blanks(8) + "}", "`" + std::string(7, '-') + " }"},
                      kDone};
  expect_both(c);
}

// Any preprocessor line, not only a macro: its brace draws no corner in
// the modern dialect, and the body's own close is where the graph ends.
TEST(DialectListing, APreprocessorLineDrawsNoCorner) {
  const DialectCase c{"graph", {"-G"}, "{\n#if X }\n#endif\n}\n",
                      {"," + std::string(7, '-') + " {", "`" + std::string(7, '-') + " #if X }",
                       blanks(9) + "#endif", blanks(9) + "}"},
                      uh_oh("extra }", 4) + kDone,
                      {"," + std::string(7, '-') + " {", "|" + blanks(8) + "#if X }", "|" + blanks(8) + "#endif",
                       "`" + std::string(7, '-') + " }"},
                      kDone};
  expect_both(c);
}

std::string one_listing(const std::vector<std::string>& body) {
  return kInit + page(g, {header_line(g, kTestDate, "A.C")}, body, 1) + kNormal;
}

// A run in a scratch directory whose TR.CNF names the dialect.
ProcessResult run_in(ScratchDir& dir, const std::string& dialect, const std::vector<std::string>& args) {
  // Writing TR.CNF anew for every run lets one directory and its sources serve both dialects in
  // turn.
  dir.write("TR.CNF", "DIALECT = \"" + dialect + "\";\n");
  return run_tarvo(args, plain(dir.path()));
}

TEST(DialectListing, IncludeAndDefineWithBlanksAfterTheHash) {
  ScratchDir dir;
  dir.write("a.c", "# include \"b.h\"\n#  define X {\nx\n");
  dir.write("b.h", "int b;\n");
  const ProcessResult classic = run_in(dir, "CLASSIC", {"a.c"});
  EXPECT_EQ(classic.out, kInit + one_page("A.C", {"# include \"b.h\"", "#  define X {", "x"}) + kNormal);
  EXPECT_EQ(classic.err, sign_on_text() + printing("A.C") + kDone + kUnmatched + kOneError + kFinished);
  // The modern dialect names an include as it is written.
  const ProcessResult modern = run_in(dir, "MODERN", {"a.c"});
  EXPECT_EQ(modern.out, one_listing({numbered(g, 1, 1, "# include \"b.h\""), "", announce("b.h"),
                                     numbered(g, 2, 1, "int b;"), "", announce("A.C"),
                                     numbered(g, 3, 2, "#  define X {"), numbered(g, 4, 3, "x")}));
  EXPECT_EQ(modern.err,
            sign_on_text() + printing("A.C") + including("b.h") + resuming("A.C") + kDone + kFinished);
}

TEST(DialectListing, EachIncludeFileIsListedOnce) {
  ScratchDir dir;
  // The third include names a.h in another case: the same file.
  dir.write("a.c", "#include \"a.h\"\n#include \"b.h\"\n#include \"A.H\"\nint x;\n");
  dir.write("a.h", "int a;\n");
  dir.write("b.h", "#include \"a.h\"\nint b;\n");
  // Names as written, each include's own.
  const std::string note = blanks(16) + "a.h: listed before, page 001, line 2";
  const ProcessResult modern = run_in(dir, "MODERN", {"a.c"});
  EXPECT_EQ(modern.out, one_listing({numbered(g, 1, 1, "#include \"a.h\""), "", announce("a.h"),
                                     numbered(g, 2, 1, "int a;"), "", announce("A.C"),
                                     numbered(g, 3, 2, "#include \"b.h\""), "", announce("b.h"),
                                     numbered(g, 4, 1, "#include \"a.h\""), note,
                                     numbered(g, 5, 2, "int b;"), "", announce("A.C"),
                                     numbered(g, 6, 3, "#include \"A.H\""),
                                     blanks(16) + "A.H: listed before, page 001, line 2",
                                     numbered(g, 7, 4, "int x;")}));
  EXPECT_EQ(modern.err, sign_on_text() + printing("A.C") + including("a.h") + resuming("A.C") +
                            including("b.h") + resuming("A.C") + kDone + kFinished);
  // Classic lists the file at every include.
  const ProcessResult classic = run_in(dir, "CLASSIC", {"a.c"});
  EXPECT_EQ(classic.out, one_listing({numbered(g, 1, 1, "#include \"a.h\""), "", announce("A.H"),
                                      numbered(g, 2, 1, "int a;"), "", announce("A.C"),
                                      numbered(g, 3, 2, "#include \"b.h\""), "", announce("B.H"),
                                      numbered(g, 4, 1, "#include \"a.h\""), "", announce("A.H"),
                                      numbered(g, 5, 1, "int a;"), "", announce("B.H"),
                                      numbered(g, 6, 2, "int b;"), "", announce("A.C"),
                                      numbered(g, 7, 3, "#include \"A.H\""), "", announce("A.H"),
                                      numbered(g, 8, 1, "int a;"), "", announce("A.C"),
                                      numbered(g, 9, 4, "int x;")}));
}

TEST(DialectListing, IncludeOnceHoldsPerListingAndCyclesAreStillRefused) {
  ScratchDir dir;
  dir.write("a.c", "#include \"x.h\"\n");
  dir.write("x.h", "#include \"y.h\"\n");
  dir.write("y.h", "#include \"x.h\"\n");
  // A cycle is refused in both dialects, with its warning; the modern one
  // names the files as written and says where the refused include stands.
  const ProcessResult classic = run_in(dir, "CLASSIC", {"a.c"});
  EXPECT_NE(classic.err.find("** Warning! Recursive include not listed: X.H - line 3.\n"), std::string::npos)
      << classic.err;
  const ProcessResult modern = run_in(dir, "MODERN", {"a.c"});
  EXPECT_EQ(modern.out, one_listing({numbered(g, 1, 1, "#include \"x.h\""), "", announce("x.h"),
                                     numbered(g, 2, 1, "#include \"y.h\""), "", announce("y.h"),
                                     numbered(g, 3, 1, "#include \"x.h\""), "", ""}));
  EXPECT_EQ(modern.err, sign_on_text() + printing("A.C") + including("x.h") + including("y.h") + including("x.h") +
                            "\n** Warning! Recursive include not listed: x.h - line 3 (y.h, line 1).\n" +
                            resuming("y.h") + resuming("x.h") + resuming("A.C") + kDone + kFinished);
  // A second listing of the same file lists its includes again.
  const ProcessResult twice = run_in(dir, "MODERN", {"a.c", "a.c"});
  EXPECT_EQ(twice.out.find("listed before"), std::string::npos);
}

// A physical line longer than a piece: classic cuts it into numbered lines
// of 197 characters, modern keeps it one line that the page wraps.
TEST(DialectListing, LongLinesAreOneLine) {
  ScratchDir dir;
  // 250 characters, a string crossing the 197th.
  const std::string quoted = std::string(189, 'a') + "\"" + std::string(20, 'b') + "\"" + std::string(39, 'c');
  dir.write("a.c", quoted + "\nx\n");
  // 130 - 5 - 11 = 114 characters to a row; a continuation row stands
  // behind 16 blanks.
  const ProcessResult classic = run_in(dir, "CLASSIC", {"a.c"});
  EXPECT_EQ(classic.out, one_listing({numbered(g, 1, 1, quoted.substr(0, 114)), blanks(16) + quoted.substr(114, 83),
                                      numbered(g, 2, 2, quoted.substr(197)), numbered(g, 3, 3, "x")}));
  EXPECT_EQ(classic.err, sign_on_text() + printing("A.C") + uh_oh("mismatched quotes", 1) +
                             uh_oh("mismatched quotes", 2) + kDone + kFinished);
  // Modern rows end behind a punctuation mark in their last quarter (29
  // columns): the second behind the closing quote (its 97th column).
  const ProcessResult modern = run_in(dir, "MODERN", {"a.c"});
  EXPECT_EQ(modern.out, one_listing({numbered(g, 1, 1, quoted.substr(0, 114)), blanks(16) + quoted.substr(114, 97),
                                     blanks(16) + quoted.substr(211), numbered(g, 2, 2, "x")}));
  EXPECT_EQ(modern.err, sign_on_text() + printing("A.C") + kDone + kFinished);
}

TEST(DialectListing, ALineOfExactlyOnePieceAndAVeryLongOne) {
  ScratchDir dir;
  const std::string piece(197, 'd');
  dir.write("a.c", piece + "\ny\n");
  const ProcessResult classic = run_in(dir, "CLASSIC", {"a.c"});
  EXPECT_EQ(classic.out, one_listing({numbered(g, 1, 1, piece.substr(0, 114)), blanks(16) + piece.substr(114),
                                      numbered(g, 2, 2, ""), numbered(g, 3, 3, "y")}));
  const ProcessResult modern = run_in(dir, "MODERN", {"a.c"});
  EXPECT_EQ(modern.out, one_listing({numbered(g, 1, 1, piece.substr(0, 114)), blanks(16) + piece.substr(114),
                                     numbered(g, 2, 2, "y")}));

  // 5000 characters, read in several pieces, and a tab among them.
  const std::string line = std::string(2500, 'e') + "\t" + std::string(2499, 'e');
  dir.write("a.c", line + "\r\nz\n");
  const std::string expanded = std::string(2500, 'e') + "  " + std::string(2499, 'e');  // TAB 3: to 2502
  // Rows of 114, but the 22nd (from 2394) ends behind the blanks, in its
  // last quarter.
  std::vector<std::string> body = {numbered(g, 1, 1, expanded.substr(0, 114))};
  for (std::size_t at = 114; at < 2394; at += 114) body.push_back(blanks(16) + expanded.substr(at, 114));
  body.push_back(blanks(16) + expanded.substr(2394, 108));
  for (std::size_t at = 2502; at < expanded.size(); at += 114) body.push_back(blanks(16) + expanded.substr(at, 114));
  body.push_back(numbered(g, 2, 2, "z"));
  const ProcessResult very_long = run_in(dir, "MODERN", {"a.c"});
  EXPECT_EQ(very_long.out, one_listing(body));
  EXPECT_EQ(very_long.err, sign_on_text() + printing("A.C") + kDone + kFinished);
}

// The names that a cross-reference listing lists, in order.
std::vector<std::string> xref_names(const std::string& out) {
  std::vector<std::string> names;
  std::size_t at = 0;
  // Each entry is recognized by the marker after its name; the inner loop walks back from there to
  // the blank or newline before the name. Output without the marker gives an empty list.
  while ((at = out.find(":  page ", at)) != std::string::npos) {
    std::size_t start = at;
    while (start > 0 && out[start - 1] != ' ' && out[start - 1] != '\n') --start;
    names.push_back(out.substr(start, at - start));
    // The marker is 8 characters long, so the search goes on behind it.
    at += 8;
  }
  return names;
}

TEST(DialectListing, AnObjectLikeMacroIsNoFunction) {
  ScratchDir dir;
  dir.write("a.c",
            "#define SWAP_BYTES (swap_r_func_t)2\n"
            "#define MAX(a, b) ((a) > (b) ? (a) : (b))\n"
            "struct wrapper {\n"
            "  int member;\n"
            "};\n");
  const ProcessResult classic = run_in(dir, "CLASSIC", {"-C", "a.c"});
  const std::string where = ";     file A.C,          line ";
  EXPECT_NE(classic.out.find(" SWAP_BYTES():  page 001, line 1" + where + "1    defined"), std::string::npos);
  EXPECT_NE(classic.out.find(" member:  page 001, line 4" + where + "4    in function MAX()"), std::string::npos);
  const ProcessResult modern = run_in(dir, "MODERN", {"-C", "a.c"});
  // The object-like macro is a name, the function-like one a function;
  // neither begins a body, so the member stands outside every function.
  EXPECT_EQ(modern.out.find("SWAP_BYTES()"), std::string::npos);
  EXPECT_NE(modern.out.find(" SWAP_BYTES:  page 001, line 1" + where + "1    defined\n"), std::string::npos);
  EXPECT_NE(modern.out.find(" MAX():  page 001, line 2" + where + "2    defined\n"), std::string::npos);
  EXPECT_NE(modern.out.find(" member:  page 001, line 4" + where + "4    defined\n"), std::string::npos);
  EXPECT_EQ(modern.out.find("in function"), std::string::npos);
  EXPECT_EQ(modern.err, sign_on_text() + printing("A.C") +
                            "\nListing function cross-reference.\nListing variable cross-reference.\n"
                            "Cleaning up cross-reference tables.\n" + done("A.C") + kFinished);
}

TEST(DialectListing, AnIncludeAsTheDirectiveScanReadsItEverywhere) {
  ScratchDir dir;
  dir.write("a.c", "#INCLUDE <float.h> int\n# include <x.h> int\n#inc <y.h> long\n");
  const ProcessResult classic = run_in(dir, "CLASSIC", {"-!I", "-H", "a.c"});
  EXPECT_EQ(classic.out, kInit + one_page("A.C", {"#INCLUDE <" + B("float") + ".h> " + B("int"),
                                                  "# include <x.h> " + B("int"), "#inc <y.h> " + B("long")}) +
                             kNormal);
  const ProcessResult modern = run_in(dir, "MODERN", {"-!I", "-H", "a.c"});
  EXPECT_EQ(modern.out, kInit + one_page("A.C", {"#INCLUDE <float.h> int", "# include <x.h> int", "#inc <y.h> long"}) +
                            kNormal);
  EXPECT_EQ(xref_names(run_in(dir, "CLASSIC", {"-!I", "-CV", "a.c"}).out),
            (std::vector<std::string>{"h", "include", "x", "y"}));
  EXPECT_EQ(xref_names(run_in(dir, "MODERN", {"-!I", "-CV", "a.c"}).out), std::vector<std::string>{});
}

TEST(DialectListing, CrossReferenceTakesNumbersWhole) {
  ScratchDir dir;
  dir.write("a.c",
            "unsigned long long m = 0x1fULL | 0xdeadbeefUL;\n"
            "float f = 1e3f + 1.5e+3F + 0x1p-4L;\n");
  const ProcessResult classic = run_in(dir, "CLASSIC", {"-CV", "a.c"});
  EXPECT_EQ(xref_names(classic.out),
            (std::vector<std::string>{"F", "L", "e", "e3f", "f", "m", "x1fULL", "x1p", "xdeadbeefUL"}));
  const ProcessResult modern = run_in(dir, "MODERN", {"-CV", "a.c"});
  EXPECT_EQ(xref_names(modern.out), (std::vector<std::string>{"f", "m"}));
}

TEST(DialectListing, CrossReferenceLeavesOutKeywordsDefinedAndHeaderNames) {
  ScratchDir dir;
  // Each line separates the dialects in its own way: far, near and huge are keywords in classic
  // only, _Bool and bool in modern only. "# include" is ordinary text to classic, which therefore
  // lists "include", "local" and "h", while "#include" adds no names in either.
  dir.write("a.c",
            "#if defined(NEAR) && far\n"
            "static _Bool near; bool ok; int huge;\n"
            "#include <sys/types.h>\n"
            "# include <local.h>\n"
            "#endif\n");
  const ProcessResult classic = run_in(dir, "CLASSIC", {"-!I", "-CV", "a.c"});
  EXPECT_EQ(xref_names(classic.out),
            (std::vector<std::string>{"NEAR", "_Bool", "bool", "h", "include", "local", "ok"}));
  const ProcessResult modern = run_in(dir, "MODERN", {"-!I", "-CV", "a.c"});
  EXPECT_EQ(xref_names(modern.out), (std::vector<std::string>{"NEAR", "far", "huge", "near", "ok"}));
}

// Headings from directives: the modern dialect shows a control character
// as the source lines do (its letter between BCNTL and ECNTL, here < and
// >) and a tab as the blanks to its stop (TABSTOPS 3, from the text's
// first character), before the text is centred; the classic one sends
// them as they stand.
TEST(DialectListing, HeadingsShowTheirControlsAsTheSourceLinesDo) {
  ScratchDir dir;
  dir.write("a.c",
            "/* .title a\x1b[2Jb\tc */ /* .author \x1b]0;x\x07 */ /* .subtitle |a\tb */\n"
            "x\n");
  const std::string hdr = header_line(g, kTestDate, "A.C");
  // The author's half is (130 - 5) / 2 = 62 columns; each control is one.
  const std::string author_text = "Author: \x1b]0;x\x07 ";
  struct Case {
    const char* dialect;
    std::string author, title, subtitle;
  };
  const Case cases[] = {
      {"MODERN", blanks(5) + "Author: <[>]0;x<G> " + blanks(62 - 15), blanks(5) + "a<[>[2Jb   c",
       blanks(5) + blanks(61) + "a b"},
      {"CLASSIC", blanks(5) + author_text + blanks(62 - 15), blanks(5) + "a\x1b[2Jb\tc",
       blanks(5) + blanks(61) + "a\tb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialect);
    dir.write("TR.CNF", std::string("DIALECT = \"") + c.dialect + "\"; BCNTL = '<'; ECNTL = '>';\n");
    const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
    EXPECT_EQ(r.status, 0);
    const std::string headings = hdr + "\n" + c.author + "\n" + c.title + "\n" + c.subtitle + "\n\n";
    EXPECT_EQ(r.out.find(headings), 1u) << r.out;  // behind INITIALIZE
  }
  // In the modern dialect no escape or BEL reaches the listing at all.
  dir.write("TR.CNF", "DIALECT = \"MODERN\"; BCNTL = '<'; ECNTL = '>';\n");
  const std::string modern = run_tarvo({"a.c"}, plain(dir.path())).out;
  EXPECT_EQ(modern.find_first_of("\x1b\x07"), std::string::npos);
}

}  // namespace

namespace {

using namespace cli;

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Under UTF-8 the keywords' places are kept beside the line: a long line
// keeps every one of them, the 101st and those past place 65 535 too, also
// where tab expansion moves them.
TEST(DialectListing, EveryKeywordOfALongLineIsBoldUnderUtf8) {
  ScratchDir dir;
  dir.write("TR.CNF", "DIALECT = \"MODERN\";\nENCODING = \"UTF-8\";\n");
  // Units of six columns: 19 fill a row of 114, so no wrap parts a keyword.
  std::string line;
  for (int k = 0; k < 150; ++k) line += "int x;";
  // A tab far along moves the marks behind it (by the default TABSTOPS of 3).
  line += std::string(66000, 'y') + "\treturn 0; \xc3\xa9 if";
  dir.write("a.c", line + "\nint z;\n");
  const ProcessResult r = run_tarvo({"-H", "a.c"}, plain(dir.path()));
  EXPECT_EQ(count_of(r.out, "\x1bGi"), 152u);  // 150 + the "if" + the next line's "int"
  EXPECT_EQ(count_of(r.out, "\x1bGr"), 1u);
  EXPECT_EQ(count_of(r.out, "\x1bH"), 153u);
  EXPECT_EQ(r.err, sign_on_text() + printing("A.C") + done("A.C") + kFinished);
}

}  // namespace
