// Decoding UTF-8: each form of a sequence, valid or ill-formed, with the
// bytes it takes.

#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks decode_utf8 on single sequences and is_valid_utf8 on whole texts. Each table row gives
// the bytes, the form expected, the number of bytes taken and the code point; the Decode test
// passes the bytes with their count and compares all three results. A separate test gives a count
// shorter than the array to check that the count is the limit.
struct DecodeCase {
  const char* name;
  std::string bytes;
  Utf8Form form;
  int length;
  // Zero in the rows that are not valid, but also for a valid NUL, so the form has to be looked at
  // first.
  char32_t code;
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ClassifiesTheSequence) {
  const DecodeCase& c = GetParam();
  const Utf8Sequence s =
      decode_utf8(reinterpret_cast<const unsigned char*>(c.bytes.data()), static_cast<int>(c.bytes.size()));
  EXPECT_EQ(static_cast<int>(s.form), static_cast<int>(c.form));
  EXPECT_EQ(s.length, c.length);
  EXPECT_EQ(static_cast<unsigned>(s.code), static_cast<unsigned>(c.code));
}

constexpr Utf8Form V = Utf8Form::kValid;

// An ill-formed sequence takes only the bytes that belong to it: C3 before "a" has length 1, which
// leaves the "a" for the next call. Overlong wins over truncated, as C0 before "a" and E0 9F at
// the end show. For a valid one, E2 86 92 gives 0x2000 + 0x180 + 0x12 = 0x2192. Literals such as
// "\xC3" "a" are split because a hex escape would take the "a" as another digit. The row names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, Decode,
    ::testing::Values(
        DecodeCase{"ascii", "a", V, 1, 'a'},
        DecodeCase{"nul", std::string(1, '\0'), V, 1, 0},
        DecodeCase{"two", "\xC3\xBC" "x", V, 2, 0xFC},
        DecodeCase{"lowest_two", "\xC2\x80", V, 2, 0x80},
        DecodeCase{"three", "\xE2\x86\x92", V, 3, 0x2192},
        DecodeCase{"lowest_three", "\xE0\xA0\x80", V, 3, 0x800},
        DecodeCase{"below_surrogates", "\xED\x9F\xBF", V, 3, 0xD7FF},
        DecodeCase{"above_surrogates", "\xEE\x80\x80", V, 3, 0xE000},
        DecodeCase{"four", "\xF0\x9F\x98\x80", V, 4, 0x1F600},
        DecodeCase{"highest", "\xF4\x8F\xBF\xBF", V, 4, 0x10FFFF},
        DecodeCase{"lone_continuation", "\x80" "a", Utf8Form::kLoneContinuation, 1, 0},
        DecodeCase{"lone_continuation_bf", "\xBF", Utf8Form::kLoneContinuation, 1, 0},
        DecodeCase{"never_a_lead", "\xFF", Utf8Form::kInvalid, 1, 0},
        DecodeCase{"five_byte_lead", "\xF8\x88\x80\x80\x80", Utf8Form::kInvalid, 1, 0},
        DecodeCase{"above_10ffff", "\xF4\x90\x80\x80", Utf8Form::kInvalid, 4, 0},
        DecodeCase{"f5_lead", "\xF5\x80\x80\x80", Utf8Form::kInvalid, 4, 0},
        DecodeCase{"truncated_by_end", "\xE2\x86", Utf8Form::kTruncated, 2, 0},
        DecodeCase{"truncated_by_ascii", "\xE2\x86" "a", Utf8Form::kTruncated, 2, 0},
        DecodeCase{"lead_alone", "\xC3" "a", Utf8Form::kTruncated, 1, 0},
        DecodeCase{"four_cut_after_three", "\xF0\x9F\x98", Utf8Form::kTruncated, 3, 0},
        DecodeCase{"lead_before_lead", "\xC3\xC3\xBC", Utf8Form::kTruncated, 1, 0},
        DecodeCase{"overlong_slash", "\xC0\xAF", Utf8Form::kOverlong, 2, 0},
        DecodeCase{"overlong_c1", "\xC1\xBF", Utf8Form::kOverlong, 2, 0},
        DecodeCase{"overlong_c0_alone", "\xC0" "a", Utf8Form::kOverlong, 1, 0},
        DecodeCase{"overlong_three", "\xE0\x80\xAF", Utf8Form::kOverlong, 3, 0},
        DecodeCase{"overlong_three_cut", "\xE0\x9F", Utf8Form::kOverlong, 2, 0},
        DecodeCase{"overlong_four", "\xF0\x80\x80\xAF", Utf8Form::kOverlong, 4, 0},
        DecodeCase{"surrogate", "\xED\xA0\x80", Utf8Form::kSurrogate, 3, 0},
        DecodeCase{"last_surrogate", "\xED\xBF\xBF", Utf8Form::kSurrogate, 3, 0}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Decode, ReadsNoFurtherThanItIsGiven) {
  // The whole sequence lies in memory, but only its first two bytes are given.
  const unsigned char bytes[] = {0xE2, 0x86, 0x92};
  const Utf8Sequence s = decode_utf8(bytes, 2);
  EXPECT_EQ(s.form, Utf8Form::kTruncated);
  EXPECT_EQ(s.length, 2);
}

TEST(IsValidUtf8, WholeTexts) {
  const auto valid = [](const std::string& s) {
    return is_valid_utf8(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  };
  EXPECT_TRUE(valid(""));
  EXPECT_TRUE(valid("plain ASCII\t\x01"));
  // The literal is split before the "e", which would otherwise be read as part of the escape \x9F.
  EXPECT_TRUE(valid("Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD \xF0\x9F\x98\x80"));
  // One bad sequence makes the whole text invalid: here a lead byte cut off by the end, then a
  // surrogate, then a continuation byte without a lead.
  EXPECT_FALSE(valid("Gr\xC3"));
  EXPECT_FALSE(valid("\xED\xA0\x80"));
  EXPECT_FALSE(valid("a\x80"));
}

}  // namespace
