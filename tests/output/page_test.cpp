#include "output/page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/header.h"
#include "support/page_model.h"
#include "support/test_run.h"

namespace {

// A small page: held width 40, length 10, margin 2.
constexpr Geometry kSmall{40, 10, 2};

void set_geometry(Run& run, const Geometry& g) {
  run.set.WIDTH = g.width;
  run.set.LENGTH = g.length;
  run.set.MARGIN = g.margin;
}

// A listing state as a listing start leaves it, for the file X.C.
void start_listing(Run& run, const Geometry& g, const std::string& file = "X.C") {
  set_geometry(run, g);
  run.output.head.file_name = file;
  run.output.head.date_text = kTestDate;
  run.output.page.page_number = 1;
  run.output.lzero = 1;
  compose_header(run.output.head, run.set);
}

// One body line as the renderer makes it: the header when the page has not
// begun, the margin, the text, the line end.
void body_line(Run& run, const std::string& text) {
  if (run.output.page.page_line == 0) print_header(run.output);
  print_margin(run.output);
  run.output.listing.text(text);
  new_line(run.output);
}

std::vector<std::string> margin_lines(const Geometry& g, const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  for (const std::string& t : texts) lines.push_back(blanks(g.margin) + t);
  return lines;
}

TEST(PageEngine, BodyThatFillsThePageBreaksLazily) {
  TestRun t;
  start_listing(t.run, kSmall);
  const std::string hdr = header_line(kSmall, kTestDate, "X.C");
  // Header and blank line take 2 of the 10 lines: 8 body lines fill page 1.
  for (const char* text : {"a", "b", "c", "d", "e", "f", "g", "h"}) body_line(t.run, text);
  EXPECT_EQ(t.run.output.page.page_line, 10);
  EXPECT_EQ(t.out(), hdr + "\n\n" + "  a\n  b\n  c\n  d\n  e\n  f\n  g\n  h\n");
  body_line(t.run, "i");
  eject_page(t.run.output);
  EXPECT_EQ(t.out(),
            page(kSmall, {hdr}, margin_lines(kSmall, {"a", "b", "c", "d", "e", "f", "g", "h"}), 1) +
                page(kSmall, {hdr}, margin_lines(kSmall, {"i"}), 2));
  EXPECT_EQ(t.run.output.page.page_number, 3);
  EXPECT_EQ(t.run.output.page.at_page_top, 1);
}

TEST(PageEngine, LastLineFillingItsPageLeavesNoEmptyPage) {
  TestRun t;
  start_listing(t.run, kSmall);
  for (int i = 0; i < 8; ++i) body_line(t.run, "x");
  eject_page(t.run.output);
  eject_page(t.run.output);  // nothing on the page: no second footer
  const std::string hdr = header_line(kSmall, kTestDate, "X.C");
  EXPECT_EQ(t.out(), page(kSmall, {hdr}, margin_lines(kSmall, std::vector<std::string>(8, "x")), 1));
  EXPECT_EQ(t.run.output.page.page_number, 2);
}

TEST(PageEngine, EjectOfAPageThatHoldsNothingDoesNothing) {
  TestRun t;
  start_listing(t.run, kSmall);
  eject_page(t.run.output);
  EXPECT_EQ(t.out(), "");
  EXPECT_EQ(t.run.output.page.page_number, 1);
  EXPECT_EQ(t.run.output.page.at_page_top, 0);
}

TEST(PageEngine, SecondLineEndOnAFullPageMovesTheFooterDown) {
  TestRun t;
  start_listing(t.run, kSmall);
  for (int i = 0; i < 8; ++i) body_line(t.run, "x");
  new_line(t.run.output);  // page_line 11 > 10: eject with no fill, then the next header
  const std::string hdr = header_line(kSmall, kTestDate, "X.C");
  std::string expected = hdr + "\n\n";
  for (int i = 0; i < 8; ++i) expected += "  x\n";
  expected += "\n";                                     // the second line end
  expected += "\n" + blanks(32) + "Page 001\f";         // no fill, one blank line, footer
  expected += hdr + "\n\n";                             // the next page's header
  EXPECT_EQ(t.out(), expected);
}

TEST(PageEngine, SuppressedPagesPrintNoHeadersNoFootersAndKeepCounting) {
  TestRun t;
  start_listing(t.run, kSmall);
  t.run.output.suppress_pages = 1;
  for (int i = 0; i < 12; ++i) body_line(t.run, "x");
  eject_page(t.run.output);
  std::string expected;
  for (int i = 0; i < 12; ++i) expected += "  x\n";
  EXPECT_EQ(t.out(), expected);
  EXPECT_EQ(t.run.output.page.page_line, 12);
  EXPECT_EQ(t.run.output.page.page_number, 1);
}

TEST(PageEngine, FooterNumbersWithAndWithoutLeadingZeros) {
  const struct {
    int page;
    int lzero;
    const char* text;
  } cases[] = {
      {7, 1, "Page 007\f"},   {7, 0, "Page   7\f"},   {42, 0, "Page  42\f"},
      {999, 1, "Page 999\f"}, {1000, 1, "Page 1000\f"}, {1000, 0, "Page 1000\f"},
      {12345, 1, "Page 12345\f"}, {0, 1, "Page 000\f"}, {0, 0, "Page   0\f"},
      {42, 1, "Page 042\f"},     {100, 0, "Page 100\f"},  {123456789, 1, "Page 123456789\f"},
      // printf's rules for a negative number: the sign counts in the width,
      // and the zeros go behind it.
      {-5, 1, "Page -05\f"},      {-5, 0, "Page  -5\f"},
  };
  for (const auto& c : cases) {
    TestRun t;
    start_listing(t.run, kSmall);
    t.run.output.page.page_number = c.page;
    t.run.output.lzero = c.lzero;
    body_line(t.run, "x");
    t.clear();
    eject_page(t.run.output);
    EXPECT_EQ(t.out(), std::string(7, '\n') + "\n" + blanks(32) + c.text) << c.page;
  }
}

TEST(PageEngine, FormFeedSequenceTakesThePlaceOfTheFormFeed) {
  const struct {
    std::vector<unsigned char> bytes;
    std::string end;  // what follows "Page 001"
  } cases[] = {
      {{'\n', '-', '-', '\n'}, "\n--\n"},
      {{}, ""},  // the empty sequence: pages follow each other with nothing between
  };
  for (const auto& c : cases) {
    TestRun t;
    start_listing(t.run, kSmall);
    t.run.set.FORMFEED.length = static_cast<std::int8_t>(c.bytes.size());
    for (std::size_t i = 0; i < c.bytes.size(); ++i) t.run.set.FORMFEED.bytes[i] = c.bytes[i];
    body_line(t.run, "x");
    t.clear();
    eject_page(t.run.output);
    EXPECT_EQ(t.out(), std::string(7, '\n') + "\n" + blanks(32) + "Page 001" + c.end);
  }
}

TEST(PageEngine, MarginZeroStartsInTheFirstColumn) {
  TestRun t;
  start_listing(t.run, Geometry{40, 10, 0});
  body_line(t.run, "x");
  EXPECT_EQ(t.out(), header_line(Geometry{40, 10, 0}, kTestDate, "X.C") + "\n\nx\n");
}

TEST(PageEngine, HeaderShowsTheIncludeFileBeyondTheMainFile) {
  TestRun t;
  const Geometry g;  // the default page
  start_listing(t.run, g, "MAIN.C");
  t.run.output.head.in_include = true;
  t.run.output.head.file_name = "DEFS.H";
  print_header(t.run.output);
  EXPECT_EQ(t.out(), header_line(g, kTestDate, "MAIN.C", "Include file", "DEFS.H") + "\n\n");
}

// The header line is composed once and written again for later pages; it
// follows every change of what it is made of.
TEST(PageEngine, HeaderFollowsTheIncludeTheListingAndTheEncoding) {
  TestRun t;
  const Geometry g;
  start_listing(t.run, g, "MAIN.C");
  const auto header = [&] {
    t.clear();
    print_header(t.run.output);
    return t.out();
  };
  const std::string main_header = header_line(g, kTestDate, "MAIN.C") + "\n\n";
  EXPECT_EQ(header(), main_header);
  EXPECT_EQ(header(), main_header);
  t.run.output.head.in_include = true;
  t.run.output.head.file_name = "DEFS.H";
  EXPECT_EQ(header(), header_line(g, kTestDate, "MAIN.C", "Include file", "DEFS.H") + "\n\n");
  t.run.output.head.file_name = "OTHER.H";
  EXPECT_EQ(header(), header_line(g, kTestDate, "MAIN.C", "Include file", "OTHER.H") + "\n\n");
  t.run.output.head.in_include = false;
  t.run.output.head.file_name = "MAIN.C";
  EXPECT_EQ(header(), main_header);
  // The next listing composes its own format.
  t.run.output.head.file_name = "NEXT.C";
  compose_header(t.run.output.head, t.run.set);
  EXPECT_EQ(header(), header_line(g, kTestDate, "NEXT.C") + "\n\n");
  // An include name of 4 columns in 6 bytes fills its field of 12 by bytes
  // under BYTES (6 blanks) and by columns under UTF-8 (8 blanks).
  t.run.output.head.in_include = true;
  t.run.output.head.file_name = "\xC3\x84\xC3\x96.H";
  EXPECT_EQ(header(), header_line(g, kTestDate, "NEXT.C", "Include file", "\xC3\x84\xC3\x96.H") + "\n\n");
  t.run.set.ENCODING = kEncodingUtf8;
  EXPECT_EQ(header(), header_line(g, kTestDate, "NEXT.C", "Include file", "\xC3\x84\xC3\x96.H        ") + "\n\n");
}

TEST(PageEngine, AuthorLineHalves) {
  const Geometry g{60, 40, 4};  // h = (60 - 4) / 2 = 28
  const struct {
    const char* author;
    const char* function;
    std::string line;
  } cases[] = {
      {"Ann", "", blanks(4) + "Author: Ann " + blanks(16)},
      {"", "main", blanks(4) + blanks(28) + blanks(28 - 15) + "function main()"},
      {"Ann", "main", blanks(4) + "Author: Ann " + blanks(16) + blanks(13) + "function main()"},
      // Texts longer than their half are printed whole.
      {"A very long author name of forty", "", blanks(4) + "Author: A very long author name of forty "},
  };
  for (const auto& c : cases) {
    TestRun t;
    start_listing(t.run, g);
    if (*c.author) t.run.output.head.author_stack.push_back(c.author);
    t.run.output.head.current_function = c.function;
    print_header(t.run.output);
    EXPECT_EQ(t.out(), header_line(g, kTestDate, "X.C") + "\n" + c.line + "\n\n") << c.author;
    EXPECT_EQ(t.run.output.page.page_line, 3);
  }
}

TEST(PageEngine, TitleAndSubtitleLinesAndEmptyTopTexts) {
  const Geometry g{60, 40, 4};
  TestRun t;
  start_listing(t.run, g);
  t.run.output.head.title_stack = {"Old title", "Main loop"};
  t.run.output.head.subtitle_stack = {"Sub", ""};  // an empty top hides the line
  print_header(t.run.output);
  EXPECT_EQ(t.out(), header_line(g, kTestDate, "X.C") + "\n    Main loop\n\n");
  EXPECT_EQ(t.run.output.page.page_line, 3);
}

TEST(PageEngine, BeginSectionPrintsTheHeaderOnAPageNotBegun) {
  TestRun t;
  start_listing(t.run, kSmall);
  begin_section(t.run.output);
  const std::string hdr = header_line(kSmall, kTestDate, "X.C");
  EXPECT_EQ(t.out(), hdr + "\n\n");
  begin_section(t.run.output);
  EXPECT_EQ(t.out(), hdr + "\n\n\n");
  EXPECT_EQ(t.run.output.page.page_line, 3);
}

TEST(PageEngine, ControlSequencesWriteTheirCountedBytes) {
  TestRun t;
  ControlSequence seq;
  seq.length = 2;
  seq.bytes[0] = 27;
  seq.bytes[1] = 'G';
  seq.bytes[2] = 'x';
  t.run.set.INITIALIZE = seq;
  t.run.output.listing.sequence(Sequence::Initialize);
  seq.length = 0;
  t.run.set.INITIALIZE = seq;
  t.run.output.listing.sequence(Sequence::Initialize);
  seq.length = -3;
  t.run.set.INITIALIZE = seq;
  t.run.output.listing.sequence(Sequence::Initialize);
  EXPECT_EQ(t.out(), "\x1bG");
}

// --- UTF-8 heading texts ---

TEST(PageEngine, Utf8HeadingsShowStrayBytesInHexAndFillByColumns) {
  const Geometry g{60, 40, 4};  // h = (60 - 4) / 2 = 28
  TestRun t;
  start_listing(t.run, g);
  t.run.set.ENCODING = kEncodingUtf8;
  t.run.set.BCNTL.length = 1;
  t.run.set.BCNTL.bytes[0] = '[';
  t.run.set.ECNTL.length = 1;
  t.run.set.ECNTL.bytes[0] = ']';
  t.run.output.head.author_stack.push_back("J\xC3\xBCrgen");  // 7 bytes, 6 columns
  t.run.output.head.title_stack.push_back("T\xFFtel \xC3\xBC");
  print_header(t.run.output);
  const std::string author = blanks(4) + "Author: J\xC3\xBCrgen " + blanks(28 - 15);
  EXPECT_EQ(t.out(), header_line(g, kTestDate, "X.C") + "\n" + author + "\n" + blanks(4) +
                         "T[ff]tel \xC3\xBC\n\n");
}

TEST(PageEngine, Utf8IncludeNameFillsItsFieldByColumns) {
  TestRun t;
  const Geometry g;
  start_listing(t.run, g, "MAIN.C");
  t.run.set.ENCODING = kEncodingUtf8;
  t.run.output.head.in_include = true;
  t.run.output.head.file_name = "\xC3\x9C.H";  // 4 bytes, 3 columns
  print_header(t.run.output);
  const std::string bytes_wide = header_line(g, kTestDate, "MAIN.C", "Include file", "\xC3\x9C.H");
  // One blank more than a field of twelve bytes would leave.
  const std::size_t at = bytes_wide.find("\xC3\x9C.H") + 4;
  EXPECT_EQ(t.out(), bytes_wide.substr(0, at) + " " + bytes_wide.substr(at) + "\n\n");
}

}  // namespace
