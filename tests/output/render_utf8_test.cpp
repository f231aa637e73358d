// Rendering under ENCODING "UTF-8": characters whole and in their terminal
// columns, the wrap between characters, bytes of no character in
// hexadecimal, keywords from marks kept beside the text, and the tab stops
// counted in columns. Text of ASCII alone renders as under "BYTES".

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "analysis/keywords.h"
#include "output/header.h"
#include "output/page.h"
#include "output/render.h"
#include "support/page_model.h"
#include "support/test_run.h"

namespace {

// Held width 30, margin 2: the text starts in column 13 (margin and the
// 11-column prefix) and a row holds 17 columns of text. BCNTL and ECNTL are
// '[' and ']' so that what they surround reads plainly.
struct RenderUtf8Test : ::testing::Test {
  TestRun t;
  void SetUp() override {
    t.run.set.WIDTH = 30;
    t.run.set.LENGTH = 50;
    t.run.set.MARGIN = 2;
    t.run.set.ENCODING = kEncodingUtf8;
    t.run.set.BCNTL.length = 1;
    t.run.set.BCNTL.bytes[0] = '[';
    t.run.set.ECNTL.length = 1;
    t.run.set.ECNTL.bytes[0] = ']';
    t.run.output.head.file_name = "X.C";
    t.run.output.head.date_text = kTestDate;
    t.run.output.lzero = 1;
    t.run.output.page.page_number = 1;
    compose_header(t.run.output.head, t.run.set);
    print_header(t.run.output);
    t.clear();
  }

  // Renders the text as listing line 1, file line 1, with keywords at the
  // places given, and gives the bytes it produced.
  std::string render(const std::string& text, std::initializer_list<int> keywords = {}) {
    SourceLine line;
    std::memcpy(line.text, text.data(), text.size());
    line.len = static_cast<int>(text.size());
    line.text[line.len] = 0;
    KeywordMarks marks;
    for (const int at : keywords) marks.add(at);
    render_line(t.run.output, line, 1, 1, 0, 0, keywords.size() ? &marks : nullptr);
    const std::string out = t.out();
    t.clear();
    return out;
  }
};

const std::string kFirst = "      1/1    ";           // margin and prefix of the first row
const std::string kCont = "  " + blanks(11);           // margin and the blanks of a continuation
const std::string k16(16, 'a');                        // leaves the last column of a row free
const std::string k15(15, 'a');                        // leaves two

const std::string kUe = "\xC3\xBC";                    // u with diaeresis, 2 bytes, 1 column
const std::string kArrow = "\xE2\x86\x92";             // rightwards arrow, 3 bytes, 1 column
const std::string kHan = "\xE4\xB8\xAD";               // a CJK ideograph, 3 bytes, 2 columns
const std::string kAcute = "\xCC\x81";                 // combining acute accent, 0 columns
const std::string kGrin = "\xF0\x9F\x98\x80";          // an emoji, 4 bytes, 2 columns

struct LineCase {
  const char* name;
  std::string text;
  std::string expected;  // everything the line produces
};

class Utf8Lines : public RenderUtf8Test, public ::testing::WithParamInterface<LineCase> {};

TEST_P(Utf8Lines, RenderExactly) { EXPECT_EQ(render(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Lines,
    ::testing::Values(
        // Characters are sent as their bytes, one column each.
        LineCase{"two_byte", "Gr" + kUe + "\xC3\x9F" "e", kFirst + "Gr" + kUe + "\xC3\x9F" "e\n"},
        LineCase{"two_byte_in_last_column", k16 + kUe + "b", kFirst + k16 + kUe + "\n" + kCont + "b\n"},
        LineCase{"two_byte_after_full_row", k16 + "a" + kUe, kFirst + k16 + "a\n" + kCont + kUe + "\n"},
        LineCase{"three_byte_in_last_column", k16 + kArrow, kFirst + k16 + kArrow + "\n" + kCont + "\n"},
        LineCase{"three_byte_across_the_wrap", k16 + "ab" + kArrow + "c",
                 kFirst + k16 + "a\n" + kCont + "b" + kArrow + "c\n"},
        // A character of two columns: fits in the last two, goes whole to the
        // next row when only one is left (that column stays empty).
        LineCase{"wide_fills_the_row", k15 + kHan, kFirst + k15 + kHan + "\n" + kCont + "\n"},
        LineCase{"wide_would_straddle", k16 + kHan + "x", kFirst + k16 + "\n" + kCont + kHan + "x\n"},
        LineCase{"wide_counts_two", kHan + kHan + std::string(13, 'a') + "bc",
                 kFirst + kHan + kHan + std::string(13, 'a') + "\n" + kCont + "bc\n"},
        // A combining mark takes no column and stays with its base, also
        // when the base fills the row.
        LineCase{"combining_mark", "e" + kAcute + "x", kFirst + "e" + kAcute + "x\n"},
        LineCase{"combining_mark_on_a_full_row", k16 + "e" + kAcute + "x",
                 kFirst + k16 + "e" + kAcute + "\n" + kCont + "x\n"},
        LineCase{"emoji", "x" + kGrin + "y", kFirst + "x" + kGrin + "y\n"},
        LineCase{"emoji_would_straddle", k16 + kGrin, kFirst + k16 + "\n" + kCont + kGrin + "\n"},
        // Bytes of no character: two hexadecimal digits each, between BCNTL
        // and ECNTL, the pair never parted by the wrap.
        LineCase{"invalid_byte", "a\xFF" "b", kFirst + "a[ff]b\n"},
        LineCase{"invalid_byte_would_straddle", k16 + "\xFF", kFirst + k16 + "\n" + kCont + "[ff]\n"},
        LineCase{"invalid_byte_fills_the_row", k15 + "\xFE", kFirst + k15 + "[fe]\n" + kCont + "\n"},
        LineCase{"truncated_at_the_end", "x" + kArrow.substr(0, 2), kFirst + "x[e2][86]\n"},
        LineCase{"truncated_before_ascii", kArrow.substr(0, 2) + "x", kFirst + "[e2][86]x\n"},
        LineCase{"lead_before_a_character", "\xC3" + kUe, kFirst + "[c3]" + kUe + "\n"},
        LineCase{"lone_continuation", "a\x80" "b", kFirst + "a[80]b\n"},
        LineCase{"overlong_slash", "\xC0\xAF", kFirst + "[c0][af]\n"},
        LineCase{"overlong_three_bytes", "\xE0\x80\xAF", kFirst + "[e0][80][af]\n"},
        LineCase{"surrogate", "\xED\xA0\x80", kFirst + "[ed][a0][80]\n"},
        // A C1 control is a valid sequence that is not sent as it stands.
        LineCase{"c1_control", "\xC2\x9B" "1m", kFirst + "[c2][9b]1m\n"},
        // So is a bidirectional control (RLO): its bytes, six columns.
        LineCase{"bidi_control", "a\xE2\x80\xAE" "b", kFirst + "a[e2][80][ae]b\n"},
        LineCase{"bidi_isolate_would_straddle", k15 + "\xE2\x81\xA6",
                 kFirst + k15 + "[e2]\n" + kCont + "[81][a6]\n"},
        // Control characters stay one column, as under BYTES.
        LineCase{"control", "a\x01" + kUe, kFirst + "a[A]" + kUe + "\n"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Lines of ASCII alone, with keywords: the same bytes as under BYTES, where
// the keyword's first letter carries bit 7 in place of a mark beside it.
TEST_F(RenderUtf8Test, AsciiRendersAsUnderBytes) {
  const struct {
    std::string text;
    std::initializer_list<int> keywords;
  } cases[] = {
      {"int x = 1;", {0}},
      {"x = return;", {4}},
      {std::string(14, '.') + "return;", {14}},
      {std::string(15, '.') + "if (x)", {15}},
      {std::string(40, 'z'), {}},
      {"abcdefghijklmnopq", {}},
      {std::string("a\fb\0c", 5), {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::string marked = c.text;
    for (const int at : c.keywords) marked[at] = static_cast<char>(marked[at] | 0x80);
    t.run.set.ENCODING = kEncodingBytes;
    const std::string bytes = render(marked);
    t.run.set.ENCODING = kEncodingUtf8;
    EXPECT_EQ(render(c.text, c.keywords), bytes) << c.text;
  }
}

TEST_F(RenderUtf8Test, KeywordsComeFromTheMarksAndSourceBytesStayAsTheyAre) {
  // Under BYTES 0xE9 would print as a bold 'i': here it is a lead byte.
  const std::string ete = "\xC3\xA9t\xC3\xA9";
  EXPECT_EQ(render("if (" + ete + ") return;", {0, 11}),
            kFirst + "\x1bGif\x1bH (" + ete + ") \x1bGreturn\x1bH;\n");
  // A keyword right behind a character.
  EXPECT_EQ(render(kUe + "int", {2}), kFirst + kUe + "\x1bGint\x1bH\n");
}

// A keyword ends before a combining mark behind it, whether or not the row
// is full there: the full row takes the mark before it wraps, and the
// letters behind the mark on the next row are no part of the keyword.
TEST_F(RenderUtf8Test, AKeywordEndsBeforeACombiningMarkAlsoWhereTheRowIsFull) {
  // "return" at 11..16 fills the row (17 columns).
  const std::string full = std::string(11, 'a') + "return" + kAcute + "ist";
  EXPECT_EQ(render(full, {11}),
            kFirst + std::string(11, 'a') + "\x1bGreturn\x1bH" + kAcute + "\n" + kCont + "ist\n");
  const std::string roomy = "return" + kAcute + "ist";
  EXPECT_EQ(render(roomy, {0}), kFirst + "\x1bGreturn\x1bH" + kAcute + "ist\n");
}

TEST_F(RenderUtf8Test, DoubleStrikeOverstrikesTheKeywordLetters) {
  t.run.set.DOUBLESTRIKE = 1;
  t.run.set.BDARK.length = 0;
  t.run.set.EDARK.length = 0;
  EXPECT_EQ(render("int " + kUe, {0}), kFirst + "i\bi" "n\bn" "t\bt " + kUe + "\n");
}

TEST_F(RenderUtf8Test, BraceGraphRowsCountColumnsAlike) {
  // With the graph (DEPTH 8) a row holds 17 - 9 = 8 columns of text.
  t.run.output.brace_graph = true;
  t.run.set.DEPTH = 8;
  const std::string out = render("abcdefg" + kHan + "z");
  const std::size_t first_end = out.find('\n');
  ASSERT_NE(first_end, std::string::npos);
  EXPECT_EQ(out.substr(first_end - 7, 7), "abcdefg");
  EXPECT_EQ(out.substr(out.size() - kHan.size() - 2), kHan + "z\n");
}

struct TabCase {
  std::string text;
  std::string expanded;
};

TEST_F(RenderUtf8Test, TabStopsCountColumns) {
  t.run.set.TABSTOPS = 3;
  const TabCase cases[] = {
      {kUe + "\tx", kUe + "  x"},                 // one column, two blanks to the stop
      {kHan + "\tx", kHan + " x"},                // two columns
      {"e" + kAcute + "\tx", "e" + kAcute + "  x"},  // the mark takes none
      {"\xFF\tx", "\xFF x"},                      // shown as two digits
      {"ab\t" + kGrin + "\tc", "ab " + kGrin + " c"},
      {"\t" + kUe, "   " + kUe},
  };
  for (const TabCase& c : cases) {
    SourceLine line;
    std::memcpy(line.text, c.text.data(), c.text.size());
    line.len = static_cast<int>(c.text.size());
    line.text[line.len] = 0;
    expand_tabs(t.run.set, line);
    EXPECT_EQ(std::string(line.text, line.len), c.expanded) << c.text;
  }
}

TEST_F(RenderUtf8Test, TabExpansionMovesTheMarks) {
  t.run.set.TABSTOPS = 4;
  SourceLine line;
  const std::string text = "if\t" + kHan + "\tint\tx";
  std::memcpy(line.text, text.data(), text.size());
  line.len = static_cast<int>(text.size());
  line.text[line.len] = 0;
  KeywordMarks marks;
  marks.add(0);
  marks.add(static_cast<int>(text.find("int")));
  expand_tabs(t.run.set, line, &marks);
  const std::string expanded(line.text, line.len);
  EXPECT_EQ(expanded, "if  " + kHan + "  int x");
  ASSERT_EQ(marks.count, 2);
  EXPECT_EQ(marks.at[0], 0);
  EXPECT_EQ(marks.at[1], static_cast<int>(expanded.find("int")));
}

TEST_F(RenderUtf8Test, NoEndlessWrapWhenThePrefixFillsTheRow) {
  // A margin of 30 leaves no room: every piece takes a row of its own, as
  // under BYTES, and a wide one is not pushed on forever.
  t.run.set.MARGIN = 30;
  const std::string out = render(kHan + "a");
  EXPECT_NE(out.find(kHan + "\n"), std::string::npos);
  EXPECT_NE(out.find("a\n"), std::string::npos);
}

}  // namespace
