#include "output/header.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "output/page.h"
#include "support/page_model.h"
#include "support/test_run.h"

namespace {

// The header line as printed, for a page of held width and margin.
std::string printed_header(int width, int margin, const std::string& file) {
  TestRun t;
  t.run.set.WIDTH = width;
  t.run.set.MARGIN = margin;
  t.run.set.LENGTH = 61;
  t.run.output.head.file_name = file;
  t.run.output.head.date_text = "12/31/99";
  // Composing comes after all the assignments above because it reads them; print_header then
  // writes what was composed.
  compose_header(t.run.output.head, t.run.set);
  print_header(t.run.output);
  const std::string out = t.out();
  return out.substr(0, out.find('\n'));
}

TEST(ComposeHeader, DefaultPageHoldsTheWholeProgramText) {
  // WIDTH 130, MARGIN 5: n = (130 - 5 - 26) / 2 = 49.
  const std::string expected = blanks(5) + "Tarvo version 05.14.88-286 on 12/31/99" + blanks(11) +
                               " " + blanks(12) + " " + blanks(12) + blanks(49 - 15) +
                               "Source file X.C";
  // The 26 in n is two fields of 12 and two single blanks. The program text has 38 characters,
  // hence 11 blanks up to 49. The halving drops a remainder, (99 / 2 = 49), so the line is 129
  // wide and not 130.
  EXPECT_EQ(printed_header(130, 5, "X.C"), expected);
  EXPECT_EQ(expected.size(), 5u + 2 * 49 + 26);
}

TEST(ComposeHeader, ProgramFieldFallsBackAsTheFieldNarrows) {
  const struct {
    int width, margin;
    const char* program;  // the text chosen for the field
    // Equals (width - margin - 26) / 2, so 102/0 gives 38 and 59/21 gives 6.
    int n;                // the field's width
  } cases[] = {
      {102, 0, "Tarvo version 05.14.88-286 on 12/31/99", 38},  // just fits
      {100, 0, "Tarvo on 12/31/99", 37},
      {60, 0, "Tarvo on 12/31/99", 17},  // just fits
      {59, 1, "12/31/99", 16},
      {59, 21, "12/31/99", 6},  // kept though it does not fit
  };
  for (const auto& c : cases) {
    const std::string line = printed_header(c.width, c.margin, "X.C");
    // For 59/21 the count is 6 - 8 = -2, and the expectation needs blanks to give an empty string
    // for it.
    const std::string field = c.program + blanks(c.n - static_cast<int>(std::string(c.program).size()));
    // One character more than the field is compared: the blank that follows shows that the chosen
    // text ends there and was not a longer one.
    EXPECT_EQ(line.substr(c.margin, field.size() + 1), field + " ") << c.width << "/" << c.margin;
  }
}

TEST(ComposeHeader, LongFileNameLeavesTheSourceFieldUnpadded) {
  // n = 6 with WIDTH 59 and MARGIN 21: "Source file X.C" is longer.
  const std::string line = printed_header(59, 21, "X.C");
  // Neither outer field is cut to its 6 columns, so the line grows to 21 + 8 + 1 + 12 + 1 + 12 +
  // 15 = 70, beyond WIDTH.
  EXPECT_EQ(line, blanks(21) + "12/31/99" + " " + blanks(12) + " " + blanks(12) + "Source file X.C");
}

TEST(ComposeHeader, PercentInAFileNamePrintsOnceAndCountsOnce) {
  const std::string line = printed_header(130, 5, "A%D.C");
  const std::string source = "Source file A%D.C";
  // The source text has 17 characters, so 32 blanks precede it. A percent sign counted twice would
  // leave 31, and one printed twice would shift the tail.
  EXPECT_EQ(line.substr(line.size() - 49), blanks(49 - static_cast<int>(source.size())) + source);
}

TEST(Justify, CentreAndRightJustify) {
  // (20 - 7) / 2 = 6 blanks go in front; the odd one left over is not added behind.
  EXPECT_EQ(center_text("Summary", 20), blanks(6) + "Summary");
  EXPECT_EQ(right_justify("Summary", 20), blanks(13) + "Summary");
  // Leading blanks and tabs are dropped before the text is measured; otherwise they would add to
  // the 6.
  EXPECT_EQ(center_text(" \t Summary", 20), blanks(6) + "Summary");
  EXPECT_EQ(center_text("Summary", 7), "Summary");
  EXPECT_EQ(center_text("Summary", 3), "Summary");
  // A trailing blank is kept and counts: "ab " is 3 wide, which leaves 3 blanks.
  EXPECT_EQ(right_justify("ab ", 6), blanks(3) + "ab ");
}

TEST(PushText, MarkersAndCuts) {
  const struct {
    const char* text;
    int width;
    const char* pushed;
  } cases[] = {
      {" Main loop    */", 125, "Main loop"},
      {"|Summary", 20, "      Summary"},
      {">Summary", 20, "             Summary"},
      {"> Summary", 20, "             Summary"},
      {"0 errors", 125, ""},
      {"   */", 125, ""},
      {"", 125, ""},
      {"abcdefghij", 4, "abcd"},
      // The cut to width comes first, the marker included: 5 characters of
      // which 4 are the text, centred in 5.
      {"|abcdefghij", 5, "abcd"},
      {">abcdefghij", 5, " abcd"},
      {"Title */ more", 125, "Title"},
  };
  for (const auto& c : cases) {
    TextStack stack;
    push_text(stack, c.text, c.width);
    // A text of which nothing remains still pushes an entry, so a later pop removes that one and
    // not the text below.
    ASSERT_EQ(stack.size(), 1u) << c.text;
    EXPECT_EQ(stack.back(), c.pushed) << c.text;
  }
}

TEST(PushText, PopShowsTheTextBelowAndStopsAtEmpty) {
  TextStack stack;
  push_text(stack, "A", 20);
  push_text(stack, "B", 20);
  EXPECT_EQ(stack_top(stack), "B");
  // Whatever follows the '<' is ignored: the call pops and pushes nothing.
  push_text(stack, "<anything", 20);
  EXPECT_EQ(stack_top(stack), "A");
  push_text(stack, "<", 20);
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(stack_top(stack), "");
  push_text(stack, "<", 20);
  EXPECT_TRUE(stack.empty());
}

TEST(ReplaceTopText, TakesThePlaceOfTheTopText) {
  TextStack stack{"A", "a much longer text than the one that replaces it"};
  replace_top_text(stack, "|Fn", 7);
  // (7 - 2) / 2 blanks before the text; nothing of the old top remains.
  EXPECT_EQ(stack, (TextStack{"A", "  Fn"}));
  // Two entries go here: the top is removed as for any replacement, and then the '<' pops "A" as
  // well.
  replace_top_text(stack, "<", 7);
  EXPECT_TRUE(stack.empty());
  // On an empty stack there is nothing to remove, and the text is simply pushed.
  replace_top_text(stack, ">x", 3);
  EXPECT_EQ(stack, (TextStack{"  x"}));
}

// push_text serves as the reference, so a change to its rules must reach replace_top_text too. The
// negative width has no result of its own written down; both ways only have to agree on it.
TEST(ReplaceTopText, SameAsAPopAndAPush) {
  const char* const texts[] = {" Main loop    */", "|Summary", ">Summary", "0 errors", "", "<",
                               "<more", "|abcdefghij", "Title */ more"};
  for (const char* text : texts) {
    for (int width : {-1, 5, 20}) {
      for (const TextStack& start : {TextStack{}, TextStack{"A"}, TextStack{"A", "B"}}) {
        TextStack expected = start;
        push_text(expected, "<", 10);
        push_text(expected, text, width);
        TextStack got = start;
        replace_top_text(got, text, width);
        EXPECT_EQ(got, expected) << '"' << text << "\" width " << width << " depth " << start.size();
      }
    }
  }
}

// --- UTF-8: the columns of a text, not its bytes ---

TEST(Justify, Utf8CountsColumns) {
  // The literal is split because 'e' is a hex digit and would otherwise be read as part of the
  // \x9F escape.
  const std::string gruesse = "Gr\xC3\xBC\xC3\x9F" "e";  // 7 bytes, 5 columns
  const std::string han = "\xE4\xB8\xAD\xE6\x96\x87";  // 6 bytes, 4 columns
  // Without an encoding argument bytes count: (11 - 7) / 2 = 2 blanks, against (11 - 5) / 2 = 3 by
  // columns.
  EXPECT_EQ(center_text(gruesse, 11), blanks(2) + gruesse);
  EXPECT_EQ(center_text(gruesse, 11, kEncodingUtf8), blanks(3) + gruesse);
  EXPECT_EQ(right_justify(han, 10), blanks(4) + han);
  EXPECT_EQ(right_justify(han, 10, kEncodingUtf8), blanks(6) + han);
  // The combining accent takes no column, so the text is 1 wide and (5 - 1) / 2 = 2.
  EXPECT_EQ(center_text("e\xCC\x81", 5, kEncodingUtf8), blanks(2) + "e\xCC\x81");
  // A byte of no character counts as its two hex digits.
  EXPECT_EQ(right_justify("\xFF", 5, kEncodingUtf8), blanks(3) + "\xFF");
}

TEST(PushText, Utf8CutNeverEndsInsideACharacter) {
  const std::string han = "\xE4\xB8\xAD";
  const struct {
    std::string text;
    // Counted in columns, the marker included: "|" and one wide character use 3 of 6, and the text
    // is then centred as (6 - 2) / 2 = 2.
    int width;
    std::string pushed;
  } cases[] = {
      {"ab" + han + han, 4, "ab" + han},
      {"abc" + han, 4, "abc"},                       // the wide character would cross the end
      {"ab\xC3\xBC" "cd", 3, "ab\xC3\xBC"},
      {"abe\xCC\x81" "x", 3, "abe\xCC\x81"},        // the mark stays with its letter
      {"|" + han, 6, blanks(2) + han},               // centred in columns
      {">" + han + "x", 6, blanks(3) + han + "x"},
  };
  for (const auto& c : cases) {
    TextStack stack;
    push_text(stack, c.text, c.width, kEncodingUtf8);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.back(), c.pushed) << c.text;
  }
  // Under BYTES the cut counts bytes, as it always did.
  TextStack stack;
  // The third byte is the first of the wide character's three, so here a cut may leave part of a
  // character.
  push_text(stack, "ab" + han, 3);
  EXPECT_EQ(stack.back(), "ab\xE4");
}

TEST(PushText, TabsBecomeTheBlanksToTheirStopsBeforeTheCutAndTheCentring) {
  const std::string ue = "\xC3\xBC";  // 2 bytes, 1 column under UTF-8
  const struct {
    std::string text;
    int width, encoding, stops;
    std::string pushed;
  } cases[] = {
      // Stops every 3 columns from the first character of the trimmed text.
      {"\t a\tb\tc */", 125, kEncodingBytes, 3, "a  b  c"},
      {"ab\tc", 125, kEncodingBytes, 4, "ab  c"},
      {"abc\tc", 125, kEncodingBytes, 3, "abc   c"},
      {"a\t\tb", 125, kEncodingBytes, 1, "a  b"},
      // Columns under the encoding: under UTF-8 the letter is one column.
      {ue + "\tx", 125, kEncodingUtf8, 3, ue + "  x"},
      {ue + "\tx", 125, kEncodingBytes, 3, ue + " x"},
      // The blanks count for the cut and the centring.
      {"ab\tcdef", 6, kEncodingBytes, 4, "ab  cd"},
      {"|a\tb", 9, kEncodingBytes, 3, "   a b"},
      // Without stops a tab stays as it stands.
      {"a\tb", 125, kEncodingBytes, 0, "a\tb"},
  };
  for (const auto& c : cases) {
    TextStack stack;
    push_text(stack, c.text, c.width, c.encoding, c.stops);
    ASSERT_EQ(stack.size(), 1u) << c.text;
    EXPECT_EQ(stack.back(), c.pushed) << c.text;
  }
}

TEST(ComposeHeader, Utf8FileNameFillsTheSourceFieldByColumns) {
  TestRun t;
  t.run.set.WIDTH = 130;
  t.run.set.MARGIN = 5;
  t.run.set.ENCODING = kEncodingUtf8;
  t.run.output.head.file_name = "\xC3\x9C.C";  // 4 bytes, 3 columns
  t.run.output.head.date_text = "12/31/99";
  compose_header(t.run.output.head, t.run.set);
  print_header(t.run.output);
  const std::string out = t.out();
  const std::string line = out.substr(0, out.find('\n'));
  EXPECT_EQ(static_cast<int>(line.size()), 5 + 2 * 49 + 26 + 1);  // one column less than its bytes
  EXPECT_TRUE(line.ends_with(blanks(49 - 15) + "Source file \xC3\x9C.C"));
}

}  // namespace
