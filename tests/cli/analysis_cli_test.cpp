// What the listing understands of C text, end to end: directives in
// comments, lexical warnings, keyword emphasis and the brace graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/common.h"
#include "support/test_run.h"

namespace {

using namespace cli;

// The line that holds .nolist is still printed, and so is the one with .list, so "int b;" alone
// drops out. The listing number goes on counting while nothing is printed, which is why 4 follows
// 2 in the expected body.
TEST(DirectivesListing, NolistStopsAfterItsOwnLineAndListResumesWithItsLine) {
  ScratchDir dir;
  dir.write("a.c", "int a;\n/* .nolist */\nint b;\n/* .list */\nint c;\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  const Geometry& g = kDefault;
  const std::vector<std::string> body = {
      numbered(g, 1, 1, "int a;"), numbered(g, 2, 2, "/* .nolist */"),
      numbered(g, 4, 4, "/* .list */"), numbered(g, 5, 5, "int c;")};
  EXPECT_EQ(r.out, kInit + page(g, {header_line(g, kTestDate, "A.C")}, body, 1) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") + kFinished);
}

TEST(DirectivesListing, TitleAuthorPageAndPageNumbersWithoutZeros) {
  ScratchDir dir;
  dir.write("a.c",
            "/* .title Main loop */\n"
            "/* .author Ann */\n"
            "/* .nolzero */\n"
            "/* .page */\n"
            "x\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  const Geometry& g = kDefault;
  const std::string hdr = header_line(g, kTestDate, "A.C");
  const std::string title = blanks(5) + "Main loop";
  // The author line: "Author: Ann " left-aligned in (130 - 5) / 2 = 62 columns.
  const std::string author = blanks(5) + "Author: Ann " + blanks(50);
  const std::string page1 =
      page(g, {hdr, title},
           {numbered(g, 1, 1, "/* .title Main loop */"), numbered(g, 2, 2, "/* .author Ann */"),
            numbered(g, 3, 3, "/* .nolzero */"), numbered(g, 4, 4, "/* .page */")},
           1, false);
  const std::string page2 = page(g, {hdr, author, title}, {numbered(g, 5, 5, "x")}, 2, false);
  EXPECT_EQ(r.out, kInit + page1 + page2 + kNormal);
  EXPECT_EQ(r.status, 0);
}

TEST(DirectivesListing, UnknownDirectivesAreWarnedAboutInOrder) {
  ScratchDir dir;
  // The names ending in .c, .h and .lib pass in silence, while .cpp and the ".e" inside "i.e." are
  // reported. The dots before a blank, after "i.e" and "this", have no letter behind them and so
  // give no warning.
  dir.write("a.c", "int x;\n/* see util.c, util.h, util.lib and util.cpp, i.e. this. */\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  EXPECT_EQ(r.out, kInit +
                       one_page("A.C", {"int x;", "/* see util.c, util.h, util.lib and util.cpp, i.e. this. */"}) +
                       kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") +
                       "\n** What? Unknown directive: .cpp - line 2. Ignoring.\n"
                       "\n** What? Unknown directive: .e - line 2. Ignoring.\n" +
                       done("A.C") + kFinished);
}

TEST(LexicalListing, WarningsNameTheListingLineAndRepair) {
  ScratchDir dir;
  dir.write("a.c",
            "int x = '{';\n"
            "}\n"
            "char *s = \"open;\n"
            "done */ { \n"
            "int y;\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") +
                       "\n** Uh-Oh! Apparent extra } in source, listing line 2. Ignoring.\n"
                       "\n** Uh-Oh! Apparent mismatched quotes in source, listing line 3. Ignoring.\n"
                       "\n** Uh-Oh! Apparent extra */ in source, listing line 4. Ignoring.\n" +
                       done("A.C") + kFinished);
}

TEST(LexicalListing, DefineWithABraceKeepsTheDepth) {
  ScratchDir dir;
  // Without the restore the file would end one level deep.
  dir.write("a.c", "#define BEGIN {\nint x;\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  // A file that ends with an open brace gets an "Unmatched block" error and an error tally, so
  // their absence here proves the restore.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") + kFinished);
}

TEST(EmphasisListing, KeywordsBetweenTheDarkSequences) {
  ScratchDir dir;
  dir.write("a.c", "int main(void) { return 0; } /* int */ \"int\"\n");
  const ProcessResult r = run_tarvo({"-H", "a.c"}, plain(dir.path()));
  // The hex escape stops at G or H because neither is a hex digit; a letter from a to f right
  // behind it would be read as part of the number.
  EXPECT_EQ(r.out, kInit +
                       one_page("A.C", {"\x1bGint\x1bH main(\x1bGvoid\x1bH) { \x1bGreturn\x1bH 0; } /* int */ \"int\""}) +
                       kNormal);
}

TEST(EmphasisListing, DoublestrikeOverstrikesInsteadOfSequences) {
  ScratchDir dir;
  dir.write("TR.CNF", "BDARK = 1, 2; DOUBLESTRIKE = yes;\n");
  dir.write("a.c", "if (x) goto y;\n");
  const ProcessResult r = run_tarvo({"-H", "a.c"}, plain(dir.path()));
  // Each keyword character is printed, backed over and printed again, so "if" becomes i\bif\bf.
  // The BDARK bytes 1 and 2 must not appear.
  EXPECT_EQ(r.out, kInit + one_page("A.C", {"i\bif\bf (x) g\bgo\bot\bto\bo y;"}) + kNormal);
}

TEST(EmphasisListing, WithoutHighlightKeywordsArePlain) {
  ScratchDir dir;
  dir.write("a.c", "int x;\n");
  // A switch acts from its place on the command line: the first a.c is listed before -H is met,
  // the second after it.
  const ProcessResult r = run_tarvo({"a.c", "-H", "a.c"}, plain(dir.path()));
  EXPECT_EQ(r.out, kInit + one_page("A.C", {"int x;"}) + one_page("A.C", {"\x1bGint\x1bH x;"}) + kNormal);
}

TEST(GraphListing, BracePairsAreJoined) {
  ScratchDir dir;
  dir.write("a.c", "int f(void)\n{\n    if (x) {\n        y();\n    }\n}\n");
  const ProcessResult r = run_tarvo({"-G", "a.c"}, plain(dir.path()));
  const std::string dashes7(7, '-');
  // The graph takes 8 columns and a blank. On a brace line the dashes run on through the
  // indentation up to one blank before the text: 8 columns, 4 dashes and a blank put "if" in the
  // same column as 9 blanks and an indent of 4.
  const std::vector<std::string> lines = {
      blanks(9) + "int f(void)",
      "," + dashes7 + " {",
      "|," + std::string(6, '-') + std::string(4, '-') + " if (x) {",
      "||" + blanks(6) + blanks(8) + " y();",
      "|`" + std::string(6, '-') + std::string(4, '-') + " }",
      "`" + dashes7 + " }",
  };
  EXPECT_EQ(r.out, kInit + one_page("A.C", lines) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") + kFinished);
}

TEST(GraphListing, DeepNestingWidensTheGraphForTheRestOfTheRun) {
  ScratchDir dir;
  std::string text;
  for (int i = 0; i < 9; ++i) text += "{\n";
  for (int i = 0; i < 9; ++i) text += "}\n";
  dir.write("a.c", text);
  dir.write("b.c", "x\n");
  const ProcessResult r = run_tarvo({"-G", "a.c", "b.c"}, plain(dir.path()));
  std::vector<std::string> lines;
  // DEPTH 8 holds depths up to 7; the line that ends at 8 widens it to 9.
  for (int e = 1; e <= 9; ++e) {
    // The width stays one more than the depth at the end of the line: e = 7 fits in 8 columns with
    // one dash, e = 8 needs 9 and e = 9 needs 10.
    const int depth = e >= 8 ? e + 1 : 8;
    lines.push_back(std::string(e - 1, '|') + "," + std::string(depth - e, '-') + " {");
  }
  // The closing lines keep all 10 columns while the depth falls: s - 1 bars, the corner and 10 - s
  // dashes.
  for (int s = 9; s >= 1; --s) lines.push_back(std::string(s - 1, '|') + "`" + std::string(10 - s, '-') + " }");
  // The blanks before "x" are the 10 widened columns and the separator; a fresh run would give 9.
  EXPECT_EQ(r.out, kInit + one_page("A.C", lines) + one_page("B.C", {blanks(11) + "x"}) + kNormal);
}

}  // namespace
