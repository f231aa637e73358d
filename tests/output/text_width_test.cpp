// The columns of text under each encoding: characters by the terminal's
// widths, bytes of no character as two hexadecimal digits, and the longest
// start of a text that fits.

#include "output/text_width.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/settings.h"

namespace {

TEST(CharColumns, TakesTheTerminalsWidths) {
  EXPECT_EQ(char_columns('a'), 1);
  EXPECT_EQ(char_columns(0xFC), 1);      // u with diaeresis
  EXPECT_EQ(char_columns(0x0301), 0);    // combining acute accent
  EXPECT_EQ(char_columns(0x4E2D), 2);    // a CJK ideograph
  EXPECT_EQ(char_columns(0xFF21), 2);    // a fullwidth Latin letter
  EXPECT_EQ(char_columns(0x1F600), 2);   // an emoji
  EXPECT_EQ(char_columns(0x2192), 1);    // an arrow
  EXPECT_EQ(char_columns(0x80), -1);     // the C1 controls are not sent
  EXPECT_EQ(char_columns(0x9B), -1);
  EXPECT_EQ(char_columns(0xA0), 1);      // ... the character after them is
}

TEST(CharColumns, TheBidirectionalControlsAreNotSent) {
  // The embeddings and overrides U+202A..U+202E and the isolates
  // U+2066..U+2069, and nothing around them.
  for (char32_t code = 0x202A; code <= 0x202E; ++code) EXPECT_EQ(char_columns(code), -1) << std::hex << static_cast<unsigned>(code);
  for (char32_t code = 0x2066; code <= 0x2069; ++code) EXPECT_EQ(char_columns(code), -1) << std::hex << static_cast<unsigned>(code);
  for (const char32_t code : {0x2029, 0x202F, 0x2065, 0x206A, 0x200E, 0x200F})
    EXPECT_GE(char_columns(code), 0) << std::hex << static_cast<unsigned>(code);
  // Its three bytes are shown in hexadecimal: six columns.
  const unsigned char rlo[] = {0xE2, 0x80, 0xAE};
  const TextPiece piece = text_piece(rlo, 3);
  EXPECT_FALSE(piece.as_text);
  EXPECT_EQ(piece.length, 3);
  EXPECT_EQ(piece.columns, 6);
}

TEST(HexDigits, LowerCase) {
  char d[2];
  hex_digits(0xC3, d);
  EXPECT_EQ(std::string(d, 2), "c3");
  hex_digits(0x80, d);
  EXPECT_EQ(std::string(d, 2), "80");
  hex_digits(0xFF, d);
  EXPECT_EQ(std::string(d, 2), "ff");
}

struct ColumnsCase {
  std::string text;
  int bytes_columns;
  int utf8_columns;
};

class TextColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(TextColumns, CountsEachEncodingsWay) {
  const ColumnsCase& c = GetParam();
  EXPECT_EQ(text_columns(c.text, kEncodingBytes), c.bytes_columns);
  EXPECT_EQ(text_columns(c.text, kEncodingUtf8), c.utf8_columns);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextColumns,
    ::testing::Values(ColumnsCase{"", 0, 0}, ColumnsCase{"plain\x01", 6, 6},
                      ColumnsCase{"Gr\xC3\xBC\xC3\x9F" "e", 7, 5},
                      ColumnsCase{"\xE4\xB8\xAD\xE6\x96\x87", 6, 4},
                      ColumnsCase{"e\xCC\x81", 3, 1},
                      ColumnsCase{"\xF0\x9F\x98\x80!", 5, 3},
                      // Bytes of no character: two columns each.
                      ColumnsCase{"a\xFF" "b", 3, 4}, ColumnsCase{"\xE2\x86", 2, 4},
                      ColumnsCase{"\xC0\xAF", 2, 4},
                      // A C1 control: both its bytes in hexadecimal.
                      ColumnsCase{"\xC2\x85", 2, 4}));

struct FitCase {
  std::string text;
  int columns;
  std::size_t bytes;  // under UTF-8
};

class FittingPrefix : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittingPrefix, NeverEndsInsideACharacter) {
  const FitCase& c = GetParam();
  EXPECT_EQ(fitting_prefix(c.text, c.columns, kEncodingUtf8), c.bytes);
  EXPECT_EQ(fitting_prefix(c.text, c.columns, kEncodingBytes),
            std::min(c.text.size(), static_cast<std::size_t>(c.columns)));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FittingPrefix,
    ::testing::Values(FitCase{"abcdef", 4, 4}, FitCase{"abc", 9, 3}, FitCase{"abc", 0, 0},
                      FitCase{"a\xC3\xBC" "b", 2, 3},
                      // A wide character that would take the last column and one more stays out.
                      FitCase{"a\xE4\xB8\xAD" "b", 2, 1}, FitCase{"a\xE4\xB8\xAD" "b", 3, 4},
                      // A combining mark stays with its base, also in a full field.
                      FitCase{"ae\xCC\x81x", 2, 4},
                      // Bytes of no character may be parted, two columns each.
                      FitCase{"\xE2\x86z", 2, 1}, FitCase{"\xE2\x86z", 3, 1},
                      FitCase{"\xE2\x86z", 5, 3}));

}  // namespace
