// The cross-reference and function recognition end to end: the built
// program over small files, the whole listing and message streams compared
// with what the page, header and cross-reference rules give. Running out of
// memory cannot be caused from the command line, so that case runs the
// listing routines in-process with the store's allocation limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/common.h"
#include "run/context.h"
#include "run/driver.h"
#include "run/listing.h"
#include "run/switches.h"
#include "support/test_run.h"

namespace {

using namespace cli;
using Strings = std::vector<std::string>;

const std::string kMargin = blanks(5);

std::string centred(const std::string& s, int n) {
  return blanks((n - static_cast<int>(s.size())) / 2) + s;
}
std::string right(const std::string& s, int n) { return blanks(n - static_cast<int>(s.size())) + s; }

// The heading lines of a cross-reference page of the default geometry.
Strings xref_heading(const std::string& file, const std::string& subtitle) {
  return {header_line(kDefault, kTestDate, file), kMargin + centred("Cross-reference listing", 125),
          kMargin + centred(subtitle, 125)};
}

// A reference line at the default width with the page and line part:
// "%25s", "page %03d, line %-6s", " file %-13s line %-4u", then the function.
std::string ref_line(const std::string& name_field, const std::string& page, const std::string& listing,
                     const std::string& file, const std::string& line, const std::string& function) {
  auto left = [](const std::string& s, int n) { return s + blanks(n - static_cast<int>(s.size())); };
  return kMargin + right(name_field, 25) + "page " + page + ", line " + left(listing + ";", 6) +
         " file " + left(file + ",", 13) + " line " + left(line, 4) +
         (function.empty() ? " defined" : " in function " + left(function, 20));
}

const std::string kXrefErr =
    "\nListing function cross-reference.\nListing variable cross-reference.\n"
    "Cleaning up cross-reference tables.\n";

const Strings kA = {"int f(int n)", "{", "  return n;", "}"};
const Strings kB = {"int g(void)", "{", "  return f(1);", "}"};

std::string text_of(const Strings& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(XrefCli, GlobalCrossReferenceOfTwoFilesComesOnceAfterTheLastArgument) {
  ScratchDir dir;
  dir.write("a.c", text_of(kA));
  dir.write("b.c", text_of(kB));
  const ProcessResult r = run_tarvo({"-CG", "a.c", "b.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  // The pages number on through both files and the cross-reference; its
  // header is the last listing's.
  const std::string functions = page(
      kDefault, xref_heading("B.C", "Functions - \"f()\""),
      {ref_line("f():  ", "001", "1", "A.C", "1", ""), ref_line("", "002", "3", "B.C", "3", "g()"),
       ref_line("g():  ", "002", "1", "B.C", "1", "")},
      3);
  const std::string variables = page(
      kDefault, xref_heading("B.C", "Variables and Constants - \"n\""),
      {ref_line("n:  ", "001", "1", "A.C", "1", ""), ref_line("", "001", "3", "A.C", "3", "f()")}, 4);
  EXPECT_EQ(r.out, kInit + one_page("A.C", kA, 1) + one_page("B.C", kB, 2) + functions + variables + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") + printing("B.C") +
                       done("B.C") + kXrefErr + kFinished);
}

TEST(XrefCli, FileNamesAreNamePartsWhateverTheDirectory) {
  ScratchDir dir;
  dir.write("src/module/a.c", text_of(kA));
  const ProcessResult r = run_tarvo({"-CF", "src/module/a"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  const std::string functions = page(kDefault, xref_heading("A.C", "Functions - \"f()\""),
                                     {ref_line("f():  ", "001", "1", "A.C", "1", "")}, 2);
  EXPECT_EQ(r.out, kInit + one_page("A.C", kA, 1) + functions + kNormal);
}

TEST(XrefCli, GlobalCrossReferenceKeepsTwoFilesOfOneNameApart) {
  ScratchDir dir;
  dir.write("one/x.c", "int n;\n");
  dir.write("two/x.c", "int n;\n");
  // Both show as X.C, but they are two files: each keeps its reference.
  const ProcessResult r = run_tarvo({"-CVG", "one/x.c", "two/x.c", "-2", "one/x.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  // The copies of one/x.c listed again add nothing.
  const std::string variables = page(kDefault, xref_heading("X.C", "Variables and Constants - \"n\""),
                                     {ref_line("n:  ", "001", "1", "X.C", "1", ""),
                                      ref_line("", "002", "1", "X.C", "1", "")},
                                     5);
  EXPECT_EQ(r.out, kInit + one_page("X.C", {"int n;"}, 1) + one_page("X.C", {"int n;"}, 2) +
                       one_page("X.C", {"int n;"}, 3) + one_page("X.C", {"int n;"}, 4) + variables + kNormal);
}

TEST(XrefCli, FailedWriteOfTheGlobalCrossReferenceIsReportedOnce) {
  ScratchDir dir;
  // No source is printed (-S); the cross-reference alone overflows the
  // listing's buffer, so its write fails while it is being listed.
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "int name_" + std::to_string(i) + ";\n";
  dir.write("a.c", text);
  ProcessOptions o = plain(dir.path());
  o.stdout_mode = StdoutMode::kDevFull;
  const ProcessResult r = run_tarvo({"-S", "-CG", "a.c"}, o);
  EXPECT_EQ(r.status, 1);
  const std::string tail = "\n** Uh-Oh! Error on write, aborting.\n" + kAborting;
  ASSERT_GE(r.err.size(), tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
  EXPECT_EQ(r.err.find("Error on write"), r.err.rfind("Error on write")) << r.err;
}

TEST(XrefCli, PerListingCrossReferenceFollowsEachFile) {
  ScratchDir dir;
  dir.write("a.c", text_of(kA));
  dir.write("b.c", text_of(kB));
  const ProcessResult r = run_tarvo({"-C", "a.c", "b.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  const std::string a_xref =
      page(kDefault, xref_heading("A.C", "Functions - \"f()\""), {ref_line("f():  ", "001", "1", "A.C", "1", "")}, 2) +
      page(kDefault, xref_heading("A.C", "Variables and Constants - \"n\""),
           {ref_line("n:  ", "001", "1", "A.C", "1", ""), ref_line("", "001", "3", "A.C", "3", "f()")}, 3);
  // B.C's listing numbers its pages from 1 again; f is B.C's now, and B.C
  // has no variables: that section prints nothing.
  const std::string b_xref = page(kDefault, xref_heading("B.C", "Functions - \"f()\""),
                                  {ref_line("f():  ", "001", "3", "B.C", "3", "g()"),
                                   ref_line("g():  ", "001", "1", "B.C", "1", "")},
                                  2);
  EXPECT_EQ(r.out, kInit + one_page("A.C", kA, 1) + a_xref + one_page("B.C", kB, 1) + b_xref + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + kXrefErr + done("A.C") +
                       printing("B.C") + kXrefErr + done("B.C") + kFinished);
}

TEST(XrefCli, NegatedSwitchBetweenFilesStopsCollectingButKeepsTheGlobalFlag) {
  ScratchDir dir;
  dir.write("a.c", text_of(kA));
  dir.write("b.c", text_of(kB));
  const ProcessResult r = run_tarvo({"-CG", "a.c", "-!C", "b.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  // Mode 0 at the end lists both sections of what a.c collected.
  const std::string xref =
      page(kDefault, xref_heading("B.C", "Functions - \"f()\""), {ref_line("f():  ", "001", "1", "A.C", "1", "")}, 3) +
      page(kDefault, xref_heading("B.C", "Variables and Constants - \"n\""),
           {ref_line("n:  ", "001", "1", "A.C", "1", ""), ref_line("", "001", "3", "A.C", "3", "f()")}, 4);
  EXPECT_EQ(r.out, kInit + one_page("A.C", kA, 1) + one_page("B.C", kB, 2) + xref + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") + printing("B.C") +
                       done("B.C") + kXrefErr + kFinished);
}

TEST(XrefCli, TwoCopiesInAGlobalCrossReferenceAreRecordedOnce) {
  ScratchDir dir;
  dir.write("a.c", text_of(kA));
  const ProcessResult r = run_tarvo({"-CVG", "-2", "a.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  const std::string xref = page(kDefault, xref_heading("A.C", "Variables and Constants - \"n\""),
                                {ref_line("n:  ", "001", "1", "A.C", "1", ""),
                                 ref_line("", "001", "3", "A.C", "3", "f()")},
                                3);
  EXPECT_EQ(r.out, kInit + one_page("A.C", kA, 1) + one_page("A.C", kA, 2) + xref + kNormal);
}

// --- function page ends and the header's function name ---

const Strings kTwoFunctions = {"int x;", "int f(void)", "{",     "  return x;", "}",
                               "int g(void)", "{",           "  return 0;", "}"};

struct PageCase {
  Strings switches;
  std::vector<std::pair<unsigned, unsigned>> pages;  // first and last line of each page
};

class XrefCliFunctionPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(XrefCliFunctionPages, PagesEndAroundFunctions) {
  ScratchDir dir;
  dir.write("p.c", text_of(kTwoFunctions));
  Strings args = GetParam().switches;
  args.push_back("p.c");
  const ProcessResult r = run_tarvo(args, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  std::string expected = kInit;
  int number = 1;
  for (const auto& [first, last] : GetParam().pages) {
    Strings body;
    for (unsigned n = first; n <= last; ++n) body.push_back(numbered(kDefault, n, n, kTwoFunctions[n - 1]));
    expected += page(kDefault, {header_line(kDefault, kTestDate, "P.C")}, body, number++);
  }
  EXPECT_EQ(r.out, expected + kNormal);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, XrefCliFunctionPages,
    ::testing::Values(PageCase{{}, {{1, 9}}},
                      PageCase{{"-PBF"}, {{1, 1}, {2, 5}, {6, 9}}},
                      PageCase{{"-PAF"}, {{1, 5}, {6, 9}}},
                      // After the end made behind f, the page has just ended:
                      // no second end before g.
                      PageCase{{"-PBF", "-PAF"}, {{1, 1}, {2, 5}, {6, 9}}},
                      PageCase{{"-PBF", "-!P"}, {{1, 9}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

const Strings kShown = {"/* .functions */", "int f(void)", "{", "  return 0;", "}", "int x;"};

TEST(XrefCli, HeaderNamesTheFunctionWhenFunctionsAreShown) {
  ScratchDir dir;
  dir.write("h.c", text_of(kShown));
  const ProcessResult r = run_tarvo({"-PBF", "h.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  // The author line: an empty left half, "function f()" right-aligned in
  // the right half; (130 - 5) / 2 = 62 columns each.
  const std::string author = kMargin + blanks(62) + right("function f()", 62);
  Strings second;
  for (unsigned n = 2; n <= 6; ++n) second.push_back(numbered(kDefault, n, n, kShown[n - 1]));
  EXPECT_EQ(r.out, kInit +
                       page(kDefault, {header_line(kDefault, kTestDate, "H.C")},
                            {numbered(kDefault, 1, 1, kShown[0])}, 1) +
                       page(kDefault, {header_line(kDefault, kTestDate, "H.C"), author}, second, 2) + kNormal);
}

// --- the page a reference names ---
//
// With the default geometry a page holds the header line, the blank line
// under it and 59 body rows (LENGTH 61): listing lines 1 to 59 fill page
// 1, and the page ends only when line 60 begins. A reference names the
// page on which its line's first row is printed.

// n empty lines: text with no identifier in it.
std::string empty_lines(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }

// The page on which listing line n's first row stands: the form feeds
// before its prefix, plus one.
int page_of_row(const std::string& out, unsigned n) {
  const std::string row = "\n" + numbered(kDefault, n, n, "").substr(0, 16);
  std::size_t at = out.find(row);
  if (at == std::string::npos) {
    // A first line of a file has another file line number: search by the
    // listing number alone.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "\n%s%5u/", kMargin.c_str(), n);
    at = out.find(prefix);
  }
  if (at == std::string::npos) return 0;
  return 1 + static_cast<int>(std::count(out.begin(), out.begin() + static_cast<long>(at), '\f'));
}

struct RefPageCase {
  const char* name;
  Strings args;                                       // switches and files
  std::vector<std::pair<std::string, std::string>> files;  // name, content
  Strings refs;  // the reference lines expected, in order
  std::vector<std::pair<unsigned, int>> rows;  // listing line, page of its first row
};

void PrintTo(const RefPageCase& c, std::ostream* os) { *os << c.name; }

class XrefCliReferencePages : public ::testing::TestWithParam<RefPageCase> {};

TEST_P(XrefCliReferencePages, NameThePageOfTheFirstRow) {
  const RefPageCase& c = GetParam();
  ScratchDir dir;
  for (const auto& [name, content] : c.files) dir.write(name, content);
  const ProcessResult r = run_tarvo(c.args, plain(dir.path()));
  EXPECT_EQ(r.status, 0) << r.err;
  // The layout puts the lines where the rules say.
  for (const auto& [line, page_number] : c.rows) EXPECT_EQ(page_of_row(r.out, line), page_number) << line;
  std::size_t from = r.out.find("Cross-reference listing");
  ASSERT_NE(from, std::string::npos);
  for (const std::string& ref : c.refs) {
    const std::size_t at = r.out.find("\n" + ref + "\n", from);
    EXPECT_NE(at, std::string::npos) << ref;
    if (at != std::string::npos) from = at + 1;
  }
}

// A line of 150 characters: its first row takes columns 16 to 129 of the
// page (114 characters), the rest wraps onto a continuation row.
const std::string kLongLine = "w" + std::string(140, ' ') + "v;";

INSTANTIATE_TEST_SUITE_P(
    Cases, XrefCliReferencePages,
    ::testing::Values(
        // Line 59 is the last of page 1, line 60 the first of page 2.
        RefPageCase{"PageTopLine",
                    {"-CV", "a.c"},
                    {{"a.c", empty_lines(58) + "x;\ny;\n"}},
                    {ref_line("x:  ", "001", "59", "A.C", "59", ""),
                     ref_line("y:  ", "002", "60", "A.C", "60", "")},
                    {{59, 1}, {60, 2}}},
        // -PBF ends the page before the line that begins f.
        RefPageCase{"PushedByPageBeforeFunction",
                    {"-C", "-PBF", "f.c"},
                    {{"f.c", "int a;\nint f(void)\n{\n  return a;\n}\n"}},
                    {ref_line("f():  ", "002", "2", "F.C", "2", ""),
                     ref_line("a:  ", "001", "1", "F.C", "1", ""),
                     ref_line("", "002", "4", "F.C", "4", "f()")},
                    {{1, 1}, {2, 2}}},
        // Line 59 starts at the foot of page 1 and wraps onto page 2: both
        // of its names are on page 1; line 60 follows on page 2.
        RefPageCase{"WrappedLineAtTheFoot",
                    {"-CV", "w.c"},
                    {{"w.c", empty_lines(58) + kLongLine + "\nu;\n"}},
                    {ref_line("u:  ", "002", "60", "W.C", "60", ""),
                     ref_line("v:  ", "001", "59", "W.C", "59", ""),
                     ref_line("w:  ", "001", "59", "W.C", "59", "")},
                    {{59, 1}, {60, 2}}},
        // One cross-reference of two files: a.c takes pages 1 and 2, b.c
        // begins on page 3.
        RefPageCase{"GlobalAcrossFiles",
                    {"-CVG", "a.c", "b.c"},
                    {{"a.c", empty_lines(58) + "x;\ny;\n"}, {"b.c", "z;\nx;\n"}},
                    {ref_line("x:  ", "001", "59", "A.C", "59", ""),
                     ref_line("", "003", "2", "B.C", "2", ""),
                     ref_line("y:  ", "002", "60", "A.C", "60", ""),
                     ref_line("z:  ", "003", "1", "B.C", "1", "")},
                    {{59, 1}, {60, 2}}},
        // The "#include" line 58 leaves the page with one free row; the
        // blank separating line takes it, and the announcement of H.H and
        // the include's first line open page 2.
        RefPageCase{"IncludeFirstLineAfterTheSeparator",
                    {"-CV", "m.c"},
                    {{"m.c", empty_lines(57) + "#include \"h.h\"\n"}, {"h.h", "int h;\n"}},
                    {ref_line("h:  ", "002", "59", "H.H", "1", "")},
                    {{58, 1}, {59, 2}}},
        // A line that is not printed keeps the page current when it was
        // scanned: line 60 would open page 2, but page 1 never ended.
        RefPageCase{"UnprintedLineKeepsThePageOfItsScan",
                    {"-CV", "n.c"},
                    {{"n.c", empty_lines(58) + "/* .nolist */\nhidden;\n"}},
                    {ref_line("hidden:  ", "001", "60", "N.C", "60", "")},
                    {{59, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- running out of cross-reference memory ---

class XrefCliExhaustion : public ::testing::Test {
 protected:
  XrefCliExhaustion() {
    set_option_defaults(t_.run);
    t_.run.set.WIDTH = kDefault.width;
    t_.run.set.LENGTH = kDefault.length;
    t_.run.set.MARGIN = kDefault.margin;
  }
  int list(const std::string& name, int number) {
    std::string arg = name;
    return list_file(t_.run, arg, number);
  }
  void switches(const std::string& arg) { split_switches(t_.run, arg); }

  ScratchDir dir_;
  ScopedEnv date_{"SOURCE_DATE_EPOCH", "567993600"};
  ScopedEnv include_{"INCLUDE", nullptr};
  ScopedEnv einclude_{"EINCLUDE", nullptr};
  TestRun t_;
};

TEST_F(XrefCliExhaustion, ReportedAtItsLineCountedOnceAndLaterListingsCollectNothing) {
  const Strings a = {"int a;", "int b;", "int c;"};
  const Strings b = {"/* .functions */", "int g(void)", "{", "  /* .page */", "  return 0;", "}"};
  dir_.write("a.c", text_of(a));
  dir_.write("b.c", text_of(b));
  dir_.write("c.c", text_of(b));
  switches("-C");
  switches("-PBF");
  // The file name, then three blocks a variable (symbol, name, reference):
  // the eighth block is c's symbol, its name copy the first to fail.
  t_.run.st.xref.alloc_budget.limit(8);

  EXPECT_EQ(list("a.c", 1), 1);
  EXPECT_EQ(t_.run.st.opt.xref_mode, -3);
  const Strings warning = {"", centred("Warning: Cross-reference storage space was exhausted,", 125),
                           centred("cross-reference may be incomplete.", 125)};
  // The function section has no symbol: no reference, no header, only the
  // warning before its page end. The variables a and b were stored.
  std::string function_page;
  for (const std::string& l : warning) function_page += l + "\n";
  function_page += footer(kDefault, 3, 2);
  Strings variables = {ref_line("a:  ", "001", "1", "A.C", "1", ""), ref_line("b:  ", "001", "2", "A.C", "2", "")};
  variables.insert(variables.end(), warning.begin(), warning.end());
  EXPECT_EQ(t_.out(), one_page("A.C", a, 1) + function_page +
                          page(kDefault, xref_heading("A.C", "Variables and Constants - \"a\""), variables, 3));
  EXPECT_EQ(t_.err(), printing("A.C") +
                          "\n** Uh-Oh! Cross-reference storage space exhausted, listing line 3.\n"
                          "Cross-reference will be incomplete.\n" +
                          kXrefErr + done("A.C"));
  t_.clear();

  // The next listing recognises no function: no page end before g, no
  // function name in the header of the page after ".page", no store.
  EXPECT_EQ(list("b.c", 2), 0);
  auto lines = [&](unsigned first, unsigned last) {
    Strings body;
    for (unsigned n = first; n <= last; ++n) body.push_back(numbered(kDefault, n, n, b[n - 1]));
    return body;
  };
  const std::string header_b = header_line(kDefault, kTestDate, "B.C");
  EXPECT_EQ(t_.out(), page(kDefault, {header_b}, lines(1, 4), 1) + page(kDefault, {header_b}, lines(5, 6), 2));
  EXPECT_EQ(t_.err(), printing("B.C") + done("B.C"));
  t_.clear();

  // A later -C collects again (with memory to spare now).
  t_.run.st.xref.alloc_budget.limit(-1);
  switches("-C");
  EXPECT_EQ(list("c.c", 3), 0);
  const std::string header_c = header_line(kDefault, kTestDate, "C.C");
  const std::string author = kMargin + blanks(62) + right("function g()", 62);
  // g's line is printed on page 2, behind the page end made in front of it.
  EXPECT_EQ(t_.out(), page(kDefault, {header_c}, lines(1, 1), 1) +
                          page(kDefault, {header_c, author}, lines(2, 4), 2) +
                          page(kDefault, {header_c, author}, lines(5, 6), 3) +
                          page(kDefault, xref_heading("C.C", "Functions - \"g()\""),
                               {ref_line("g():  ", "002", "2", "C.C", "2", "")}, 4));
  EXPECT_EQ(t_.err(), printing("C.C") + kXrefErr + done("C.C"));
}

}  // namespace
