// The rows of a listing under DIALECT = "MODERN", end to end: no row wider
// than WIDTH, whatever the depth of the braces or the indentation, and
// wraps that fall at a word's end and go on under the line's indentation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/common.h"
#include "support/pdf_tools.h"
#include "support/test_run.h"

namespace {

using namespace cli;

// WIDTH = 80 (78 held), MARGIN = 2: a row holds 65 columns behind the
// prefix; the graph (DEPTH 8) and its blank take 9 of them.
const Geometry narrow{78, 61, 2};
const char* const kNarrow = "WIDTH = 80; MARGIN = 2;\n";

ProcessResult list(const std::string& dialect, const std::string& source, const std::vector<std::string>& switches,
                   const std::string& more = "") {
  ScratchDir dir;
  dir.write("TR.CNF", "DIALECT = \"" + dialect + "\";\n" + kNarrow + more);
  dir.write("a.c", source);
  std::vector<std::string> args = switches;
  args.push_back("a.c");
  return run_tarvo(args, plain(dir.path()));
}

// The widest row of a listing, in columns: the printable bytes of the row
// (the default sequences are control bytes, ESC and a letter at most, and
// the graph's cells are one byte each).
std::size_t widest_row(const std::string& out) {
  std::size_t widest = 0;
  std::size_t columns = 0;
  bool after_escape = false;
  for (const char c : out) {
    if (c == '\n' || c == '\f') {
      if (columns > widest) widest = columns;
      columns = 0;
    } else if (c == '\x1b') {
      after_escape = true;
    } else if (static_cast<unsigned char>(c) >= 32 && !after_escape) {
      ++columns;
    } else {
      after_escape = false;
    }
  }
  return columns > widest ? columns : widest;
}

bool has_rows(const std::string& out, const std::vector<std::string>& rows) {
  std::string joined = "\n";
  for (const std::string& r : rows) joined += r + "\n";
  return out.find(joined) != std::string::npos;
}

std::string repeated(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

// Seventy levels of braces. The classic graph widens to 71 cells and its
// rows pass the edge; the modern graph stops at 31 cells, half of the row's
// 65 columns less its blank, and a deeper line shows its innermost levels.
TEST(ModernRows, AGraphDeeperThanItsRoomShowsTheInnermostLevels) {
  std::string source;
  for (int k = 0; k < 70; ++k) source += "{\n";
  source += "x;\n";
  for (int k = 0; k < 70; ++k) source += "}\n";
  const ProcessResult modern = list("MODERN", source, {"-G"});
  EXPECT_LE(widest_row(modern.out), 78u);
  // Line 30 ends at depth 30: the graph has widened to its room.
  EXPECT_TRUE(has_rows(modern.out, {numbered(narrow, 30, 30, repeated(29, '|') + ",- {")}));
  // Line 31 opens level 31: levels 2 to 31 are drawn, a cell right of them.
  EXPECT_TRUE(has_rows(modern.out, {numbered(narrow, 31, 31, repeated(29, '|') + ",- {")}));
  // At depth 70, the thirty innermost levels.
  EXPECT_TRUE(has_rows(modern.out, {numbered(narrow, 71, 71, repeated(30, '|') + "  x;")}));
  EXPECT_TRUE(has_rows(modern.out, {numbered(narrow, 72, 72, repeated(29, '|') + "`- }")}));
  // The graph stays as wide as it grew.
  EXPECT_TRUE(has_rows(modern.out, {numbered(narrow, 141, 141, "`" + repeated(30, '-') + " }")}));
  EXPECT_EQ(modern.status, 0);

  const ProcessResult classic = list("CLASSIC", source, {"-G"});
  EXPECT_GT(widest_row(classic.out), 78u);
}

// The indentation: drawn by the graph as deep as it leaves a quarter of the
// row for text; a continuation row under it when it leaves half.
TEST(ModernRows, TheIndentationOnTheFirstRowAndOnContinuations) {
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    std::string source;
    std::vector<std::string> rows;  // the rows of line 1 or 2, as listed
  };
  const std::string a100 = repeated(100, 'a');
  const std::vector<Case> cases = {
      // 56 columns behind the graph: 42 cells of indentation at most.
      {"a deep indentation drawn as deep as leaves a quarter", {"-G"}, repeated(60, ' ') + "{\n}\n",
       {numbered(narrow, 1, 1, "," + repeated(7 + 42, '-') + " {")}},
      {"a continuation under the indentation", {}, repeated(8, ' ') + a100 + "\n",
       {numbered(narrow, 1, 1, repeated(8, ' ') + repeated(57, 'a')), blanks(2 + 11 + 8) + repeated(43, 'a')}},
      {"an indentation of more than half the row", {}, repeated(40, ' ') + repeated(60, 'a') + "\n",
       {numbered(narrow, 1, 1, repeated(40, ' ') + repeated(25, 'a')), blanks(2 + 11) + repeated(35, 'a')}},
      {"a continuation under the indentation, behind the graph", {"-G"}, "{\n" + repeated(4, ' ') + a100 + "\n}\n",
       {numbered(narrow, 2, 2, "|" + blanks(7 + 4) + " " + repeated(52, 'a')),
        blanks(2 + 11) + "|" + blanks(7 + 4) + " " + repeated(48, 'a')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = list("MODERN", c.source, c.switches);
    EXPECT_TRUE(has_rows(r.out, c.rows)) << r.out;
    EXPECT_LE(widest_row(r.out), 78u);
  }
}

// A row ends behind a blank or a punctuation mark in its last quarter (16
// columns here) rather than inside a name; the classic dialect fills rows.
TEST(ModernRows, ARowEndsAtAWordsEnd) {
  const std::string line = repeated(30, 'x') + " = exe_file_deny_write_access(exe_file));";
  const ProcessResult modern = list("MODERN", line + "\n", {});
  EXPECT_TRUE(has_rows(modern.out, {numbered(narrow, 1, 1, repeated(30, 'x') + " = exe_file_deny_write_access("),
                                    blanks(13) + "exe_file));"}))
      << modern.out;
  const ProcessResult classic = list("CLASSIC", line + "\n", {});
  EXPECT_TRUE(has_rows(classic.out, {numbered(narrow, 1, 1, line.substr(0, 65)), blanks(13) + "ile));"}))
      << classic.out;
}

// A row that ends behind a bold unit (a byte from 0xC1 under BYTES prints
// bold) with another behind it: as when a full row wraps, the bold is closed
// before the line end and opened (and closed) again behind the prefix.
TEST(ModernRows, AWrapBehindABoldByteClosesAndReopensItAsAFullRowDoes) {
  const std::string source = repeated(70, '\xe2') + "\n";
  const std::string unit = "\x1bGb\x1bH";
  std::string first;
  for (int k = 0; k < 64; ++k) first += unit;
  std::string second;
  for (int k = 0; k < 5; ++k) second += unit;
  const ProcessResult modern = list("MODERN", source, {});
  EXPECT_TRUE(has_rows(modern.out, {numbered(narrow, 1, 1, first + "\x1bGb\x1bH"), blanks(13) + "\x1bG\x1bH" + second}))
      << modern.out;
  EXPECT_EQ(modern.out, list("CLASSIC", source, {}).out);
}

// A fifth digit of the file line widens the prefix by a column, which the
// modern rows count.
TEST(ModernRows, AFiveDigitFileLineIsCounted) {
  const std::string source = repeated(9999, '\n') + repeated(100, 'a') + "\n";
  const ProcessResult modern = list("MODERN", source, {});
  EXPECT_TRUE(has_rows(modern.out, {numbered(narrow, 10000, 10000, repeated(64, 'a')), blanks(13) + repeated(36, 'a')}));
  EXPECT_LE(widest_row(modern.out), 78u);
  const ProcessResult classic = list("CLASSIC", source, {});
  EXPECT_TRUE(has_rows(classic.out, {numbered(narrow, 10000, 10000, repeated(65, 'a')), blanks(13) + repeated(35, 'a')}));
}

// The header line too stays within the page: when the classic header (the
// program, include and source fields) is wider, its texts stand a blank
// apart, the source flush right, and a name too long loses its first
// characters. The classic dialect keeps its header as it is.
TEST(ModernRows, TheHeaderLineStaysWithinThePage) {
  struct Case {
    const char* name;
    std::string main_name;
    std::string include;  // "" for none
    std::string header;   // behind the margin, as fitted into 76 columns
  };
  const std::string program = "Tarvo on 01/01/88";
  const std::string long_include = "linux/netfilter_ipv4/" + repeated(39, 'x') + ".h";  // 62 characters
  const std::vector<Case> cases = {
      {"an include's name", "a.c", "linux/compiler.h",
       program + " Include file linux/compiler.h" + blanks(14) + "Source file A.C"},
      {"an include's name too long", "a.c", long_include,
       program + " Include file ..." + long_include.substr(62 - 26) + " Source file A.C"},
      {"a long source name", "inet_connection_sock.c", "",
       program + blanks(24) + " Source file INET_CONNECTION_SOCK.C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("TR.CNF", std::string("DIALECT = \"MODERN\";\n") + kNarrow);
    if (!c.include.empty()) dir.write(c.include, "int i;\n");
    dir.write(c.main_name, c.include.empty() ? "x;\n" : "#include \"" + c.include + "\"\n");
    // Each include on a page of its own, whose header names it.
    const ProcessResult r = run_tarvo({"-PBI", c.main_name}, plain(dir.path()));
    EXPECT_NE(r.out.find(blanks(2) + c.header + "\n"), std::string::npos) << r.out;
    EXPECT_LE(widest_row(r.out), 78u);
  }
  // The classic header of the long source name is wider than the page.
  ScratchDir dir;
  dir.write("TR.CNF", std::string("DIALECT = \"CLASSIC\";\n") + kNarrow);
  dir.write("inet_connection_sock.c", "x;\n");
  const ProcessResult classic = run_tarvo({"inet_connection_sock.c"}, plain(dir.path()));
  EXPECT_NE(classic.out.find(header_line(narrow, kTestDate, "INET_CONNECTION_SOCK.C")), std::string::npos);
  EXPECT_GT(widest_row(classic.out), 78u);
}

// A page number of four digits still ends the footer in column WIDTH; the
// classic footer ends a column further right.
TEST(ModernRows, AFooterOfFourDigitsEndsInTheLastColumn) {
  std::string source;
  for (int k = 0; k < 1000; ++k) source += "/* .page */\n";
  const ProcessResult modern = list("MODERN", source, {});
  EXPECT_NE(modern.out.find("\n" + blanks(78 - 9) + "Page 1000\f"), std::string::npos);
  EXPECT_NE(modern.out.find("\n" + blanks(78 - 8) + "Page 999\f"), std::string::npos);
  EXPECT_LE(widest_row(modern.out), 78u);
  const ProcessResult classic = list("CLASSIC", source, {});
  EXPECT_NE(classic.out.find("\n" + blanks(78 - 8) + "Page 1000\f"), std::string::npos);
}

// The layout is decided before the device: a PDF of a deep graph draws its
// pages at their size under MODERN, while the classic rows are too wide
// for the page and their pages are drawn smaller.
TEST(ModernRows, APdfPageOfADeepGraphIsNotDrawnSmaller) {
  std::string source;
  for (int k = 0; k < 130; ++k) source += "{\n";
  for (int k = 0; k < 130; ++k) source += "}\n";
  const auto scaled_pages = [&](const std::string& dialect) {
    ScratchDir dir;
    dir.write("TR.CNF", "DIALECT = \"" + dialect + "\";\n");
    dir.write("a.c", source);
    ProcessOptions o = plain(dir.path());
    o.env.push_back({"PAPERSIZE", "a4"});
    const ProcessResult r = run_tarvo({"--pdf", "-G", "a.c"}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    dir.write("a.pdf", r.out);
    const ToolResult q = run_tool("qpdf --qdf --object-streams=disable '" + dir.path() + "/a.pdf' -");
    EXPECT_EQ(q.status, 0);
    int scaled = 0;
    for (std::size_t at = q.out.find(" cm\n"); at != std::string::npos; at = q.out.find(" cm\n", at + 1)) ++scaled;
    return scaled;
  };
  EXPECT_EQ(scaled_pages("MODERN"), 0);
  EXPECT_GT(scaled_pages("CLASSIC"), 0);
}

}  // namespace
