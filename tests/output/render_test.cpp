#include "output/render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "output/header.h"
#include "output/page.h"
#include "support/page_model.h"
#include "support/test_run.h"

namespace {

// Held width 30, margin 2: the text starts in column 13 (margin and the
// 11-column prefix) and a line holds 17 characters of text.
struct RenderTest : ::testing::Test {
  TestRun t;
  void SetUp() override {
    t.run.set.WIDTH = 30;
    t.run.set.LENGTH = 50;
    t.run.set.MARGIN = 2;
    t.run.output.head.file_name = "X.C";
    t.run.output.head.date_text = kTestDate;
    t.run.output.lzero = 1;
    t.run.output.page.page_number = 1;
    compose_header(t.run.output.head, t.run.set);
    print_header(t.run.output);
    t.clear();
  }

  // Renders one line of text as listing line 1, file line 1, and gives the
  // bytes it produced.
  std::string render(const std::string& text, unsigned listing = 1, unsigned file = 1) {
    SourceLine line;
    std::memcpy(line.text, text.data(), text.size());
    line.len = static_cast<int>(text.size());
    line.text[line.len] = 0;
    render_line(t.run.output, line,
                static_cast<std::uint16_t>(listing), static_cast<std::uint16_t>(file), 0, 0);
    const std::string out = t.out();
    t.clear();
    return out;
  }

  std::string expand(const std::string& text) {
    SourceLine line;
    std::memcpy(line.text, text.data(), text.size());
    line.len = static_cast<int>(text.size());
    line.text[line.len] = 0;
    expand_tabs(t.run.set, line);
    EXPECT_EQ(line.text[line.len], 0);
    return std::string(line.text, line.len);
  }
};

const std::string kCont = "  " + blanks(11);  // margin and the blanks under the prefix

TEST_F(RenderTest, PrefixWidths) {
  EXPECT_EQ(render("x", 1, 1), "      1/1    x\n");
  EXPECT_EQ(render("", 12, 345), "     12/345  \n");
  EXPECT_EQ(render("x", 65535, 9999), "  65535/9999 x\n");
  // Five-digit file numbers widen the prefix; the column count still
  // assumes eleven, so the wrap comes one character earlier on the page.
  EXPECT_EQ(render("abcdefghijklmnopq", 3, 10000),
            "      3/10000 abcdefghijklmnopq\n" + kCont + "\n");
  EXPECT_EQ(t.run.output.source_printed, 1);
}

// Every digit count of both numbers, at the edges where one more digit
// begins: the listing number right-aligned in five columns, the file number
// left-aligned in four (a fifth digit widens it), one blank behind.
TEST_F(RenderTest, PrefixDigitCounts) {
  const struct {
    unsigned listing, file;
    const char* prefix;
  } cases[] = {
      {0, 0, "    0/0    "},         {9, 9, "    9/9    "},         {10, 10, "   10/10   "},
      {99, 99, "   99/99   "},       {100, 100, "  100/100  "},     {999, 999, "  999/999  "},
      {1000, 1000, " 1000/1000 "},   {9999, 9999, " 9999/9999 "},   {10000, 10000, "10000/10000 "},
      {10203, 40506, "10203/40506 "}, {65535, 65535, "65535/65535 "}, {60001, 7, "60001/7    "},
      {7, 60001, "    7/60001 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(render("", c.listing, c.file), std::string("  ") + c.prefix + "\n") << c.listing << "/" << c.file;
}

TEST_F(RenderTest, WrapComesRightAfterTheLastColumn) {
  // 17 characters fill the line: the continuation holds nothing.
  EXPECT_EQ(render("abcdefghijklmnopq"), "      1/1    abcdefghijklmnopq\n" + kCont + "\n");
  EXPECT_EQ(render("abcdefghijklmnop"), "      1/1    abcdefghijklmnop\n");
  EXPECT_EQ(render("abcdefghijklmnopqrs"), "      1/1    abcdefghijklmnopq\n" + kCont + "rs\n");
  const std::string long_text(40, 'z');
  EXPECT_EQ(render(long_text), "      1/1    " + std::string(17, 'z') + "\n" + kCont +
                                   std::string(17, 'z') + "\n" + kCont + std::string(6, 'z') + "\n");
}

TEST_F(RenderTest, ControlCharactersAreMadeVisible) {
  // Default sequences: BCNTL empty, ECNTL backspace and underscore.
  EXPECT_EQ(render("a\fb"), "      1/1    aL\b_b\n");
  EXPECT_EQ(render(std::string("\x01\x1b", 2)), "      1/1    A\b_[\b_\n");
  EXPECT_EQ(render(std::string("x\0y", 3)), "      1/1    x@\b_y\n");
  // Each made-visible character takes one column.
  EXPECT_EQ(render(std::string(16, 'a') + "\x02" + "b"),
            "      1/1    " + std::string(16, 'a') + "B\b_\n" + kCont + "b\n");
}

TEST_F(RenderTest, HighBytes) {
  // 0xC1..0xFF print as their low seven bits between BDARK and EDARK, with
  // or without highlighting; 0x80..0xC0 print unchanged.
  EXPECT_EQ(render("\xC1"), "      1/1    \x1bG" "A\x1bH\n");
  EXPECT_EQ(render("\xC9nt x"), "      1/1    \x1bGInt\x1bH x\n");
  EXPECT_EQ(render("\xFF"), "      1/1    \x1bG\x7f\x1bH\n");
  EXPECT_EQ(render("\x80\xC0\xA5"), "      1/1    \x80\xC0\xA5\n");
}

TEST_F(RenderTest, KeywordClosedAtTheLineEndAndAcrossTheWrap) {
  EXPECT_EQ(render("x = \xF2" "eturn"), "      1/1    x = \x1bGreturn\x1bH\n");
  // "return" starts in the 15th text column: "ret" fills the line, the
  // keyword is closed before the line end and reopened after the prefix.
  EXPECT_EQ(render(std::string(14, '.') + "\xF2" "eturn;"),
            "      1/1    " + std::string(14, '.') + "\x1bGret\x1bH\n" + kCont +
                "\x1bGurn\x1bH;\n");
  // A keyword whose last letter fills the line is closed, reopened, closed.
  EXPECT_EQ(render(std::string(15, '.') + "\xE9" "f (x)"),
            "      1/1    " + std::string(15, '.') + "\x1bGif\x1bH\n" + kCont + "\x1bG\x1bH (x)\n");
}

TEST_F(RenderTest, DoubleStrikeOverstrikesEveryKeywordLetter) {
  t.run.set.DOUBLESTRIKE = 1;
  t.run.set.BDARK.length = 0;
  t.run.set.EDARK.length = 0;
  EXPECT_EQ(render("\xE9" "nt x;"), "      1/1    i\bi" "n\bn" "t\bt x;\n");
}

TEST_F(RenderTest, AnnouncementLineBeforeTheFirstLineOfAFile) {
  t.run.output.announce_file = 1;
  t.run.output.head.file_name = "DEFS.H";
  EXPECT_EQ(render("x"), "  DEFS.H:\n      1/1    x\n");
  EXPECT_EQ(t.run.output.announce_file, 0);
}

TEST_F(RenderTest, PageEndBeforeWinsOverPageEndAfter) {
  t.run.output.page.page_before_pending = 1;
  t.run.output.page.page_after_pending = 1;
  const std::string out = render("x");
  const std::string hdr = header_line(Geometry{30, 50, 2}, kTestDate, "X.C");
  // The page that the header began is ended, the line starts a new page,
  // and no page end follows it.
  EXPECT_EQ(out, footer(Geometry{30, 50, 2}, 2, 1) + hdr + "\n\n" + "      1/1    x\n");
  EXPECT_EQ(t.run.output.page.page_after_pending, 0);
}

TEST_F(RenderTest, PageEndAfterTheLine) {
  t.run.output.page.page_after_pending = 1;
  EXPECT_EQ(render("x"), "      1/1    x\n" + footer(Geometry{30, 50, 2}, 3, 1));
}

// The renderer only tells; the listing says "Error on write" and abandons
// itself (the driver's and the bad-input tests show the message).
TEST_F(RenderTest, FailedPrefixWriteIsToldAndNothingMoreIsPrinted) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  std::FILE* saved = t.run.out;
  t.run.listing_to(full);
  SourceLine line;
  std::strcpy(line.text, "int x;");
  line.len = 6;
  const RenderedLine shown = render_line(t.run.output, line, 7, 3, 0, 0);
  t.run.listing_to(saved);
  std::fclose(full);
  EXPECT_FALSE(shown.written);
  EXPECT_EQ(t.err(), "");
  EXPECT_FALSE(t.run.output.source_printed);
}

TEST_F(RenderTest, TabExpansion) {
  const struct {
    int stops;
    const char* text;
    const char* expanded;
  } cases[] = {
      {3, "\tx", "   x"},     {3, "ab\tc", "ab c"},      {3, "abc\td", "abc   d"},
      {3, "a\t\tb", "a     b"}, {1, "\t\tx", "  x"},     {4, "x\ty", "x   y"},
      {3, "no tabs", "no tabs"}, {3, "\xE9nt\tx", "\xE9nt   x"},
      // Runs longer than eight bytes, a tab at the end, a run that fills
      // a tab stop exactly, the widest stops.
      {3, "\tabcdefghijk\tz", "   abcdefghijk z"},     {3, "abcdefghijklmnop\t", "abcdefghijklmnop  "},
      {4, "abcd\te", "abcd    e"},                   {10, "a\tb\t\tc", "a         b                   c"},
      {8, "\t\t\tx = 1;\t/* c */", "                        x = 1;  /* c */"},
  };
  for (const auto& c : cases) {
    t.run.set.TABSTOPS = c.stops;
    EXPECT_EQ(expand(c.text), c.expanded) << c.text;
  }
}

TEST_F(RenderTest, TabExpansionHoldsTheWholeLine) {
  t.run.set.TABSTOPS = 10;
  EXPECT_EQ(expand(std::string(197, '\t')), std::string(1970, ' '));
  // A full piece of text and tabs by turns: each pair is one stop of ten.
  std::string line, expanded;
  for (int k = 0; k < 98; ++k) {
    line += "x\t";
    expanded += "x         ";
  }
  EXPECT_EQ(expand(line + "y"), expanded + "y");
}

}  // namespace
