// Lines longer than the reader takes at once. The modern dialect reads a
// physical line whole up to a bound (16 MB; a run of a test sets a smaller
// one): a longer line is listed as consecutive pieces of the bound's size,
// each numbered as a line of its own, with one warning naming the line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <ostream>
#include <string>
#include <vector>

#include "cli/common.h"
#include "run/driver.h"
#include "support/listing_reader.h"
#include "support/test_run.h"

namespace {

using namespace cli;

struct Listed {
  std::string out, err;
  int status = -1;
};

// Lists a.c in the scratch directory with the configuration given, the
// modern bound of a line set to `bound`.
Listed list_with_bound(const ScratchDir& dir, const std::string& config, std::size_t bound) {
  ScopedEnv no_config("TRCONFIG", nullptr);
  ScopedEnv no_include("INCLUDE", nullptr);
  ScopedEnv no_einclude("EINCLUDE", nullptr);
  ScopedEnv date("SOURCE_DATE_EPOCH", "567993600");
  dir.write("TR.CNF", config);
  TestRun t;
  t.run.st.long_line_piece = bound;
  Listed r;
  r.status = run_arguments(t.run, {"a.c"});
  r.out = t.out();
  r.err = t.err();
  return r;
}

// Text without quotes, comments or directives, so that a piece boundary
// changes nothing but the numbering: "v0 = v1 + v2; v3 = ...".
std::string statements(std::size_t length) {
  std::string s;
  for (int i = 0; s.size() < length; ++i) s += "v" + std::to_string(i % 10) + (i % 2 ? " + " : " = ");
  s.resize(length);
  return s;
}

std::string warning(unsigned line, std::size_t bound) {
  return "\n** Warning! Line " + std::to_string(line) + " of A.C longer than " + std::to_string(bound) +
         " characters, listed in pieces.\n";
}

struct BoundCase {
  const char* name;
  std::string text;
  std::vector<unsigned> warned;  // the file lines named by a warning, in order
};

constexpr std::size_t kBound = 1000;

std::vector<BoundCase> bound_cases() {
  const std::string at_bound = statements(kBound);
  return {
      {"LongerGivesPiecesOfTheBoundAndTheRest", statements(2500) + "\nend;\n", {1}},
      {"ExactlyTheBoundAndALineFeedIsOneLine", at_bound + "\nend;\n", {}},
      {"ExactlyTheBoundAndCrLfIsOneLine", at_bound + "\r\nend;\n", {}},
      {"ExactlyTheBoundAtTheEndOfTheFileIsOneLine", at_bound, {}},
      {"OneMoreThanTheBoundLeavesAPieceOfOne", at_bound + "x\nend;\n", {1}},
      {"TwiceTheBoundIsTwoPiecesAndNoEmptyThird", statements(2 * kBound) + "\nend;\n", {1}},
      {"EachLongLineIsNamedByItsFirstPiece",
       "short;\n" + statements(1500) + "\nmid;\n" + statements(2100) + "\nend;\n", {2, 5}},
  };
}

// Test names and messages show a case by its name.
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class LongModernLine : public ::testing::TestWithParam<BoundCase> {};

TEST_P(LongModernLine, IsListedInPiecesOfTheBound) {
  const BoundCase& c = GetParam();
  ScratchDir dir;
  dir.write("a.c", c.text);
  const Listed r = list_with_bound(dir, "DIALECT = \"MODERN\";\n", kBound);
  EXPECT_EQ(r.status, 0);
  std::string want_err = sign_on_text() + printing("A.C");
  for (unsigned line : c.warned) want_err += warning(line, kBound);
  want_err += done("A.C") + kFinished;
  EXPECT_EQ(r.err, want_err);

  std::vector<ExpectedLine> expected;
  append_expected(expected, c.text, "A.C", 3, false, true, kBound);
  ListingFormat format;
  format.modern = true;
  EXPECT_EQ(check_nothing_lost(r.out, format, expected), "");
}

INSTANTIATE_TEST_SUITE_P(Table, LongModernLine, ::testing::ValuesIn(bound_cases()),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// The classic dialect has its pieces of 197 characters and no bound: the
// same long line draws no warning.
TEST(LongClassicLine, KeepsItsPiecesAndDrawsNoWarning) {
  ScratchDir dir;
  const std::string text = statements(2500) + "\n";
  dir.write("a.c", text);
  const Listed r = list_with_bound(dir, "DIALECT = \"CLASSIC\";\n", kBound);
  EXPECT_EQ(r.err, sign_on_text() + printing("A.C") + done("A.C") + kFinished);
  std::vector<ExpectedLine> expected;
  append_expected(expected, text, "A.C", 3);
  EXPECT_EQ(check_nothing_lost(r.out, ListingFormat{}, expected), "");
}

// Under ENCODING = "UTF-8" a piece never parts a character: a classic piece
// of 197 bytes, or a modern one at the bound, ends before a character that
// the cut would part (up to three bytes short), which then begins the next
// piece whole. Under BYTES the pieces are as ever.
struct CharacterCase {
  const char* name;
  const char* config;
  std::string text;
  std::vector<std::size_t> pieces;  // the lengths of the lines as read
  bool modern = false;
};

void PrintTo(const CharacterCase& c, std::ostream* os) { *os << c.name; }

std::vector<CharacterCase> character_cases() {
  const char* utf8 = "ENCODING = \"UTF-8\";\n";
  const char* modern_utf8 = "ENCODING = \"UTF-8\"; DIALECT = \"MODERN\";\n";
  const std::string ideograph = "\xE4\xB8\xAD";  // three bytes, two columns
  const std::string emoji = "\xF0\x9F\x98\x80";  // four bytes
  return {
      {"ClassicThreeByteCharacterAcrossTheCut", utf8, std::string(196, 'c') + ideograph + "tail\n", {196, 7}},
      {"ClassicFourByteCharacterAcrossTheCut", utf8, std::string(194, 'c') + emoji + "tail\n", {194, 8}},
      {"ClassicCharacterEndingAtTheCut", utf8, std::string(194, 'c') + ideograph + "tail\n", {197, 4}},
      {"ClassicBytesOfNoCharacterStayCut", utf8, std::string(196, 'c') + "\xE4\xB8" "tail\n", {197, 5}},
      {"ClassicEveryPieceOfALongLine", utf8, std::string(196, 'c') + ideograph + std::string(193, 'd') + emoji + "e\n",
       {196, 193 + 3, 1 + 4}},
      {"BytesCutsInsideTheCharacter", nullptr, std::string(196, 'c') + ideograph + "tail\n", {197, 6}},
      {"ModernCharacterAcrossTheBound", modern_utf8, std::string(kBound - 2, 'm') + ideograph + "tail\n",
       {kBound - 2, 7}, true},
  };
}

class CharacterAtTheCut : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(CharacterAtTheCut, IsListedWhole) {
  const CharacterCase& c = GetParam();
  ScratchDir dir;
  dir.write("a.c", c.text);
  const Listed r = list_with_bound(dir, c.config ? c.config : "WIDTH = 132;\n", kBound);
  EXPECT_EQ(r.status, 0) << r.err;
  const bool utf8 = c.config != nullptr;
  std::vector<std::size_t> lengths;
  for (const std::string& piece : source_pieces(c.text, c.modern, utf8, kBound)) lengths.push_back(piece.size());
  ASSERT_EQ(lengths, c.pieces);
  std::vector<ExpectedLine> expected;
  append_expected(expected, c.text, "A.C", 3, utf8, c.modern, kBound);
  ListingFormat format;
  format.utf8 = utf8;
  format.modern = c.modern;
  // The reader takes a valid character for its own bytes and anything else
  // for hexadecimal pairs: a parted character would not match.
  EXPECT_EQ(check_nothing_lost(r.out, format, expected), "");
}

INSTANTIATE_TEST_SUITE_P(Table, CharacterAtTheCut, ::testing::ValuesIn(character_cases()),
                         [](const ::testing::TestParamInfo<CharacterCase>& info) { return std::string(info.param.name); });

// A source that never ends, such as /dev/zero, is one endless line: it is
// listed as it comes, a piece of the bound at a time, in the memory of one
// piece. (Read whole, its first line never ended.)
TEST(LongModernLine, ASourceThatNeverEndsIsListedAsItComes) {
  ScratchDir dir;
  dir.write("modern.cnf", "DIALECT = \"MODERN\";\n");
  ASSERT_EQ(symlink("/dev/zero", (dir.path() + "/z.c").c_str()), 0);
  // The listing's first 50 MB, then the reader goes: the program ends by
  // SIGPIPE. The timeout ends a program that lists nothing.
  const std::string command = "cd '" + dir.path() + "' && TRCONFIG=modern.cnf SOURCE_DATE_EPOCH=567993600 " +
                              "timeout 60 " + TARVO_BINARY + " z.c 2>err.txt | head -c 50000000 | wc -c";
  std::FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char count[64] = "";
  const bool read = std::fgets(count, sizeof count, p) != nullptr;
  pclose(p);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(count), "50000000\n");
}

}  // namespace
