// The cross-reference listing: its pages, headings and reference lines at
// several page widths, its sections by mode, the exhaustion warning, the
// failed write, and the release of the store. Expected pages are laid out
// from the page rules with the helpers of support/page_model.h.
#include "xref/xref_listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/header.h"
#include "run/context.h"
#include "run/listing.h"
#include "run/state.h"
#include "run/xref_entries.h"
#include "support/page_model.h"
#include "support/test_run.h"
#include "xref/store.h"

namespace {

using Strings = std::vector<std::string>;

void append(Strings& to, const Strings& more) { to.insert(to.end(), more.begin(), more.end()); }

// s right-aligned in n columns.
std::string right(const std::string& s, int n) { return blanks(n - static_cast<int>(s.size())) + s; }
// s centred in n columns (the blanks before it rounded down).
std::string centred(const std::string& s, int n) {
  return blanks((n - static_cast<int>(s.size())) / 2) + s;
}

class XrefListingTest : public ::testing::Test {
 protected:
  XrefListingTest() {
    ListingOutput& o = t_.run.output;
    o.head.file_name = "A.C";
    o.head.date_text = kTestDate;
    o.page.page_number = 1;
    o.lzero = true;
    o.source_printed = true;
    o.suppress_pages = true;  // as under -S: the cross-reference has pages all the same
    st().opt.xref_mode = 3;
    renew_xref_file_name(t_.run);
    geometry(Geometry{});
  }

  ListingState& st() { return t_.run.st; }

  void geometry(const Geometry& g) {
    g_ = g;
    t_.run.set.WIDTH = g.width;
    t_.run.set.LENGTH = g.length;
    t_.run.set.MARGIN = g.margin;
    compose_header(t_.run.output.head, t_.run.set);
  }

  // A reference on listing line n (file line n too), on page p.
  void ref(unsigned n, const std::string& name, int kind, int page = 1) {
    st().listing_line = static_cast<LineCount>(n);
    st().lines_read = n;
    t_.run.output.page.page_number = page;
    record_reference(t_.run, name, kind, static_cast<std::uint16_t>(n), 0);
  }
  // The same inside the body of function f.
  void ref_in(const std::string& f, unsigned n, const std::string& name, int kind) {
    renew_xref_function_name(t_.run, f);
    st().xref.in_function = 1;
    st().listing_line = static_cast<LineCount>(n);
    st().lines_read = n;
    record_reference(t_.run, name, kind, static_cast<std::uint16_t>(n), 1);
    st().xref.in_function = 0;
  }

  // The heading lines of a cross-reference page whose subtitle is text.
  Strings heading(const std::string& subtitle) {
    const int w = g_.width - g_.margin;
    return {header_line(g_, kTestDate, "A.C"), blanks(g_.margin) + centred("Cross-reference listing", w),
            blanks(g_.margin) + centred(subtitle, w)};
  }
  std::string page_of(const std::string& subtitle, const Strings& body, int number) {
    return page(g_, heading(subtitle), body, number);
  }
  std::string margin() const { return blanks(g_.margin); }
  std::string under_name() const { return blanks(g_.margin + 25); }
  // The lines of the exhaustion warning: a blank line, then two lines
  // centred in the page width, printed without the margin.
  Strings warning() const {
    const int w = g_.width - g_.margin;
    return {"", centred("Warning: Cross-reference storage space was exhausted,", w),
            centred("cross-reference may be incomplete.", w)};
  }
  // The same as printed on a page that has no header.
  std::string bare_warning() const {
    std::string s;
    for (const std::string& l : warning()) s += l + "\n";
    return s;
  }

  // After exhaustion, with only the variable v referenced (at line 2): the
  // function section is the warning alone on a filled page, then v's page
  // ends with the warning too.
  std::string warning_then_v() {
    const std::string functions = bare_warning() + footer(g_, 3, 1);
    Strings body = {margin() + "                     v:  page 001, line 2;     file A.C,          line 2    defined"};
    append(body, warning());
    return functions + page_of("Variables and Constants - \"v\"", body, 2);
  }

  const std::string kErrBoth =
      "\nListing function cross-reference.\nListing variable cross-reference.\n"
      "Cleaning up cross-reference tables.\n";

  TestRun t_;
  Geometry g_;
};

// --- reference lines ---

TEST_F(XrefListingTest, FunctionsThenVariablesEachOnPagesOfTheirOwn) {
  ref(1, "f", 1);
  ref_in("main", 4, "f", 1);
  ref(3, "main", 1);
  ref_in("main", 4, "count", 0);
  t_.run.output.page.page_number = 7;
  list_cross_reference(t_.run);

  const std::string functions = page_of(
      "Functions - \"f()\"",
      {margin() + "                   f():  page 001, line 1;     file A.C,          line 1    defined",
       margin() + "                         page 001, line 4;     file A.C,          line 4    in function main()              ",
       margin() + "                main():  page 001, line 3;     file A.C,          line 3    defined"},
      7);
  const std::string variables = page_of(
      "Variables and Constants - \"count\"",
      {margin() + "                 count:  page 001, line 4;     file A.C,          line 4    in function main()              "},
      8);
  EXPECT_EQ(t_.out(), functions + variables);
  EXPECT_EQ(t_.err(), kErrBoth);
  EXPECT_EQ(t_.run.output.page.page_number, 9);
  EXPECT_EQ(t_.run.output.suppress_pages, 0);
  EXPECT_EQ(st().xref.xref_head, kXrefNone);  // released
  EXPECT_EQ(st().xref.xref_count, 0u);
}

TEST_F(XrefListingTest, WithoutPrintedSourceTheLinesHoldNoPageAndLine) {
  t_.run.output.source_printed = 0;
  ref(12, "v", 0, 3);
  t_.run.output.page.page_number = 1;
  list_cross_reference(t_.run);
  EXPECT_EQ(t_.out(),
            page_of("Variables and Constants - \"v\"",
                    {margin() + "                     v:   file A.C,          line 12   defined"}, 1));
}

TEST_F(XrefListingTest, ListingLineFieldAndFileFieldKeepTheirWidthsWhenFull) {
  t_.run.output.head.file_name = "LONGNAME.EXT";  // 12 characters: with its ',' it fills 13 columns
  renew_xref_file_name(t_.run);
  ref(65535, "v", 0, 123);
  t_.run.output.page.page_number = 1;
  list_cross_reference(t_.run);
  EXPECT_EQ(t_.out(),
            page_of("Variables and Constants - \"v\"",
                    {margin() + "                     v:  page 123, line 65535; file LONGNAME.EXT, line 65535 defined"},
                    1));
}

TEST_F(XrefListingTest, Utf8FileNameFillsTheFileFieldByColumns) {
  t_.run.set.ENCODING = kEncodingUtf8;
  t_.run.output.head.file_name = "\xC3\x9C.C";  // 4 bytes, 3 columns: with its ',' 4 of the 13, as A.C
  renew_xref_file_name(t_.run);
  ref(2, "v", 0);
  list_cross_reference(t_.run);
  const std::string out = t_.out();
  EXPECT_NE(out.find("file \xC3\x9C.C,          line 2    defined"), std::string::npos) << out;
}

struct WidthCase {
  int width;  // WIDTH; MARGIN is 5
  bool source_printed;
  int lines;  // lines of one reference: 1, 2 (function part below) or 3 (file part too)
};

class XrefListingWidths : public XrefListingTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(XrefListingWidths, NarrowPagesPutTheFileAndFunctionPartsOnContinuationLines) {
  const WidthCase& c = GetParam();
  Geometry g;
  g.width = c.width;
  geometry(g);
  t_.run.output.source_printed = c.source_printed;
  ref_in("main", 2, "v", 0);
  list_cross_reference(t_.run);

  const std::string name = margin() + "                     v:  ";
  const std::string where = c.source_printed ? "page 001, line 2;    " : "";
  const std::string file = " file A.C,          line 2   ";
  const std::string function = " in function main()              ";
  Strings body;
  if (c.lines == 1) body = {name + where + file + function};
  if (c.lines == 2) body = {name + where + file, under_name() + function};
  if (c.lines == 3) body = {name + where, under_name() + file, under_name() + function};
  EXPECT_EQ(t_.out(), page_of("Variables and Constants - \"v\"", body, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Widths, XrefListingWidths,
    ::testing::Values(
        // WIDTH - MARGIN against 75 and 105 with the page and line part,
        // against 55 and 85 without it.
        WidthCase{80, true, 3}, WidthCase{81, true, 2}, WidthCase{95, true, 2},
        WidthCase{110, true, 2}, WidthCase{111, true, 1}, WidthCase{130, true, 1},
        WidthCase{60, false, 3}, WidthCase{61, false, 2}, WidthCase{80, false, 2},
        WidthCase{90, false, 2}, WidthCase{91, false, 1}));

TEST_F(XrefListingTest, LongNameFieldStandsAloneOnItsFirstLine) {
  ref(1, "abcdefghijklmnopqrstu", 1);    // 21 characters and "():  ": 26
  ref(2, "abcdefghijklmnopqrstuvw", 0);  // 23 and ":  ": 26
  ref(3, "abcdefghijklmnopqrstuv", 0);   // 22 and ":  ": 25, still fits
  list_cross_reference(t_.run);
  const std::string rest = "page 001, line 1;     file A.C,          line 1    defined";
  const std::string functions =
      page_of("Functions - \"abcdefghijklmnopqrstu()\"",
              {margin() + "abcdefghijklmnopqrstu():  ", under_name() + rest}, 1);
  const std::string variables = page_of(
      "Variables and Constants - \"abcdefghijklmnopqrstuv\"",
      {margin() + "abcdefghijklmnopqrstuv:  page 001, line 3;     file A.C,          line 3    defined",
       margin() + "abcdefghijklmnopqrstuvw:  ",
       under_name() + "page 001, line 2;     file A.C,          line 2    defined"},
      2);
  EXPECT_EQ(t_.out(), functions + variables);
}

TEST_F(XrefListingTest, SubtitleNamesTheSymbolBeingListedWhenThePageBegan) {
  Geometry g;
  g.length = 8;  // four heading lines, then four reference lines a page
  geometry(g);
  for (unsigned n : {1u, 2u, 3u}) ref(n, "a", 0);
  for (unsigned n : {4u, 5u, 6u}) ref(n, "b", 0);
  list_cross_reference(t_.run);
  auto line = [&](const std::string& name, unsigned n) {
    const std::string num = std::to_string(n);
    return margin() + right(name, 25) + "page 001, line " + num + ";     file A.C,          line " +
           num + "    defined";
  };
  // b begins on the first page; the second page begins inside b.
  EXPECT_EQ(t_.out(), page_of("Variables and Constants - \"a\"",
                              {line("a:  ", 1), line("", 2), line("", 3), line("b:  ", 4)}, 1) +
                          page_of("Variables and Constants - \"b\"", {line("", 5), line("", 6)}, 2));
}

// The page part is "page %03d, line %-6s" of the page and "%u;" of the
// listing line: three digits at least, more when the page needs them.
TEST_F(XrefListingTest, PageNumbersTakeThreeDigitsAtLeast) {
  const struct {
    int page;
    const char* part;
  } cases[] = {
      {7, "page 007, line 1;"},     {42, "page 042, line 2;"},     {999, "page 999, line 3;"},
      {1000, "page 1000, line 4;"}, {65536, "page 65536, line 5;"}, {100, "page 100, line 6;"},
  };
  unsigned n = 0;
  for (const auto& c : cases) {
    ++n;
    ref(n, "v" + std::to_string(n), 0, c.page);
  }
  list_cross_reference(t_.run);
  const std::string out = t_.out();
  for (const auto& c : cases) EXPECT_NE(out.find(std::string(c.part) + " "), std::string::npos) << c.part;
}

// --- sections by mode ---

struct ModeCase {
  int mode;
  bool functions, variables, warned;
};

class XrefListingModes : public XrefListingTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(XrefListingModes, SectionsFollowTheMagnitudeOfTheMode) {
  const ModeCase& c = GetParam();
  ref(1, "f", 1);
  ref(2, "v", 0);
  st().opt.xref_mode = c.mode;
  list_cross_reference(t_.run);

  std::string expected;
  std::string err = "\n";
  int number = 1;
  if (c.functions) {
    Strings body = {margin() + "                   f():  page 001, line 1;     file A.C,          line 1    defined"};
    if (c.warned) append(body, warning());
    expected += page_of("Functions - \"f()\"", body, number++);
    err += "Listing function cross-reference.\n";
  }
  if (c.variables) {
    Strings body = {margin() + "                     v:  page 001, line 2;     file A.C,          line 2    defined"};
    if (c.warned) append(body, warning());
    expected += page_of("Variables and Constants - \"v\"", body, number++);
    err += "Listing variable cross-reference.\n";
  }
  EXPECT_EQ(t_.out(), expected);
  EXPECT_EQ(t_.err(), err + "Cleaning up cross-reference tables.\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, XrefListingModes,
                         ::testing::Values(ModeCase{1, false, true, false},
                                           ModeCase{2, true, false, false},
                                           ModeCase{3, true, true, false},
                                           ModeCase{0, true, true, false},  // a global one after -!C
                                           ModeCase{-1, false, true, true},
                                           ModeCase{-2, true, false, true},
                                           ModeCase{-3, true, true, true}));

TEST_F(XrefListingTest, SectionWithoutSymbolsAfterExhaustionPrintsOnlyTheWarning) {
  ref(2, "v", 0);
  st().opt.xref_mode = -3;
  list_cross_reference(t_.run);
  // The function section prints no reference, so no header either: the
  // warning's three lines, then the page is filled and ended.
  EXPECT_EQ(t_.out(), warning_then_v());
}

TEST_F(XrefListingTest, SectionWithoutSymbolsOtherwisePrintsNothing) {
  ref(2, "v", 0);
  list_cross_reference(t_.run);
  EXPECT_EQ(t_.out(), page_of("Variables and Constants - \"v\"",
                              {margin() + "                     v:  page 001, line 2;     file A.C,          line 2    defined"},
                              1));
}

TEST_F(XrefListingTest, SymbolWithoutReferencesPrintsNothing) {
  st().xref.alloc_budget.limit(2);  // the symbol, but not its first reference
  ref(1, "lost", 0);
  st().xref.alloc_budget.limit(-1);
  st().opt.xref_mode = 3;
  ref(2, "v", 0);
  st().opt.xref_mode = -3;
  t_.clear();
  list_cross_reference(t_.run);
  // The subtitle of "lost" was pushed and popped again by that of v.
  EXPECT_EQ(t_.out(), warning_then_v());
}

// --- what is left alone ---

TEST_F(XrefListingTest, EmptyStorePrintsNothingAndChangesNothing) {
  list_cross_reference(t_.run);
  EXPECT_EQ(t_.out(), "");
  EXPECT_EQ(t_.err(), "");
  EXPECT_EQ(t_.run.output.suppress_pages, 1);
  EXPECT_TRUE(t_.run.output.head.title_stack.empty());
  EXPECT_TRUE(t_.run.output.head.author_stack.empty());
  EXPECT_EQ(t_.run.output.page.page_number, 1);
}

TEST_F(XrefListingTest, NothingWhileTheGlobalFlagIsSet) {
  ref(1, "v", 0);
  st().opt.xref_global = 1;
  list_cross_reference(t_.run);
  EXPECT_EQ(t_.out(), "");
  EXPECT_EQ(t_.err(), "");
  EXPECT_NE(st().xref.xref_head, kXrefNone);
}

TEST_F(XrefListingTest, HeaderShowsNoFunctionAndNoAuthor) {
  t_.run.output.head.current_function = "main";
  push_text(t_.run.output.head.author_stack, "Someone", 50);
  ref(1, "v", 0);
  list_cross_reference(t_.run);
  EXPECT_EQ(t_.run.output.head.current_function, "");
  EXPECT_EQ(t_.out(), page_of("Variables and Constants - \"v\"",
                              {margin() + "                     v:  page 001, line 1;     file A.C,          line 1    defined"},
                              1));
}

TEST_F(XrefListingTest, FailedWriteOfTheNameFieldAbandonsTheListing) {
  ref(1, "v", 0);
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  std::FILE* kept = t_.run.out;
  t_.run.listing_to(full);
  list_cross_reference(t_.run);
  t_.run.listing_to(kept);
  std::fclose(full);
  EXPECT_EQ(t_.err(), "\nListing function cross-reference.\nListing variable cross-reference.\n"
                      "\n** Uh-Oh! Error on write, aborting.\n");
  EXPECT_EQ(st().diag.signed_count(), -1);
  EXPECT_NE(st().xref.xref_head, kXrefNone);  // not released
}

}  // namespace
