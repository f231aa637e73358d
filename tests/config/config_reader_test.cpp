// The configuration reader on its own: the character source, skipping,
// words, digit strings, the five value readers and the error report. Each
// table row is the text of a file that starts where the reader starts (after
// the keyword) and the value or error code that reading it gives.

#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "support/test_run.h"

namespace {

// Each test writes a short text to a scratch file, lets the configuration reader loose on it, and
// compares the value, the error code and sometimes the characters left unread. The fixture opens
// the file and clears the error, because the reader reports faults through its error field beside
// the value it returns. The table suites for words and values build on this fixture. The
// digit-string and report suites do without it: the first calls free conversion functions, the
// second sets the error code by hand.
class ConfigReaderTest : public ::testing::Test {
 protected:
  // Opens a file holding text for the reader; the error starts at 0, as
  // the loader leaves it before every value.
  void open_text(const std::string& text) {
    // Writing and opening use the same bare name, so the scratch directory has to be the place
    // where the reader looks for it.
    dir_.write("cfg.txt", text);
    // ASSERT_TRUE needs a function returning void, and a failure leaves open_text alone: the
    // calling test still goes on to its next line.
    ASSERT_TRUE(t_.run.st.config.open("cfg.txt"));
    t_.run.st.config.error = kConfigOk;
  }
  // Runs before the fixture's members are destroyed, so the file is closed while the scratch
  // directory object still exists.
  void TearDown() override { t_.run.st.config.close(); }

  ConfigReader& r() { return t_.run.st.config; }
  int error() const { return t_.run.st.config.error; }

  // Declared ahead of t_, hence built first and destroyed last: the directory object outlives the
  // run that has a file open in it.
  ScratchDir dir_;
  TestRun t_;
};

// --- character source and skipping ---

TEST_F(ConfigReaderTest, EndOfInputReadsAsZeroAgainAndAgain) {
  open_text("ab");
  EXPECT_EQ(r().next(), 'a');
  // A character pushed back must come out once more before the input moves on to 'b'.
  r().push_back('a');
  EXPECT_EQ(r().next(), 'a');
  EXPECT_EQ(r().next(), 'b');
  EXPECT_EQ(r().next(), 0);
  // Pushing back the end marker must not disturb the end: later reads still give 0.
  r().push_back(0);
  EXPECT_EQ(r().next(), 0);
  EXPECT_EQ(r().next(), 0);
}

TEST_F(ConfigReaderTest, NulByteIsTheEndAndHighBytesAreOrdinary) {
  // The length is given because a std::string built from the bare literal would stop at the
  // embedded NUL and hold one byte.
  open_text(std::string("\xff\0x", 3));
  // The byte has to arrive as 255, not as the -1 a signed char would give.
  EXPECT_EQ(r().next(), 255);
  EXPECT_EQ(r().next(), 0);
}

TEST_F(ConfigReaderTest, SkipDropsBlanksAndCommentsUpToTheNextToken) {
  // The first comment holds a complete statement with its ';', which shows that a comment runs to
  // the line end whatever is in it. The 'x' must still be unread after the skip.
  open_text(" \t\r\n\v\f# a comment; WIDTH = 1;\n  # another\nx");
  r().skip();
  EXPECT_EQ(r().next(), 'x');
}

TEST_F(ConfigReaderTest, CommentEndedByTheEndOfInputLeavesTheEnd) {
  open_text("   # no line end");
  // A comment loop that waited for a line end alone would never return here, since the source
  // keeps giving 0 at the end.
  r().skip();
  EXPECT_EQ(r().next(), 0);
}

// --- keyword words ---

struct WordCase {
  const char* text;
  bool found;
  // Compared when found is true; otherwise the row makes no demand on the word.
  const char* word;
  int next;  // the character after the word
};

// Joins the fixture with WithParamInterface rather than TestWithParam, which would bring in a
// second ::testing::Test base.
class ConfigReaderWord : public ConfigReaderTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(ConfigReaderWord, ReadsUpperCaseWord) {
  const WordCase& c = GetParam();
  open_text(c.text);
  // The old content must be replaced: a reader that appended would give "staleWIDTH" for the first
  // row.
  std::string word = "stale";
  EXPECT_EQ(r().word(word), c.found);
  if (c.found) {
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(r().next(), c.next);
  }
}

// In "=80;" the '=' is taken as first character and the digits continue the word, giving "=80"; in
// "= 80;" the blank stops it after "=". Inside a word '-' and '_' are accepted and '.' is not. A
// high byte passes in first place but ends the word later, so "\xe9t\xe9" gives two characters and
// leaves 0xe9 to be read.
INSTANTIATE_TEST_SUITE_P(
    Words, ConfigReaderWord,
    ::testing::Values(WordCase{"  width = 80;", true, "WIDTH", ' '},
                      WordCase{"\n# c\nTab_Stops=3;", true, "TAB_STOPS", '='},
                      WordCase{"e-dark;", true, "E-DARK", ';'},
                      WordCase{"Width2=", true, "WIDTH2", '='},
                      // The first character is taken whatever it is.
                      WordCase{"= 80;", true, "=", ' '},
                      WordCase{"=80;", true, "=80", ';'},
                      WordCase{";", true, ";", 0},
                      WordCase{"x.y", true, "X", '.'},
                      WordCase{"\xe9t\xe9", true, "\xe9T", 0xe9},
                      WordCase{"", false, "", 0},
                      WordCase{"  # only a comment\n\n", false, "", 0}));

// Keywords are not bound by the 20-byte buffer that limits an integer token.
TEST_F(ConfigReaderTest, LongWordIsHeldWhole) {
  const std::string long_word(45, 'W');
  open_text(long_word + "=1;");
  std::string word;
  ASSERT_TRUE(r().word(word));
  EXPECT_EQ(word, long_word);
}

// --- digit strings ---

struct DigitCase {
  // The converters share one signature, so a single table serves octal, hex and decimal.
  std::int16_t (*parse)(const char*);
  const char* text;
  int value;
};

class ConfigReaderDigits : public ::testing::TestWithParam<DigitCase> {};

TEST_P(ConfigReaderDigits, Converts) {
  EXPECT_EQ(GetParam().parse(GetParam().text), GetParam().value) << GetParam().text;
}

// Results wrap to 16 signed bits. Octal 19 is 1*8 + 9 = 17, octal 177777 is 65535 and so -1, hex
// 8000 is 32768 and so -32768, and decimal 70000 - 65536 = 4464. In "- 5" the blank after the sign
// already stops the conversion, which leaves 0.
INSTANTIATE_TEST_SUITE_P(
    Strings, ConfigReaderDigits,
    ::testing::Values(
        // Octal: 8 and 9 count with their face values; the first non-digit stops.
        DigitCase{parse_octal, "204", 132}, DigitCase{parse_octal, "19", 17},
        DigitCase{parse_octal, "7x1", 7}, DigitCase{parse_octal, "", 0},
        DigitCase{parse_octal, "177777", -1}, DigitCase{parse_octal, "200000", 0},
        // Hex: either case of a to f; a g stops.
        DigitCase{parse_hex, "84", 132}, DigitCase{parse_hex, "fF", 255},
        DigitCase{parse_hex, "1g2", 1}, DigitCase{parse_hex, "", 0},
        DigitCase{parse_hex, "8000", -32768}, DigitCase{parse_hex, "10000", 0},
        // Decimal: blanks and one sign before the digits, modulo 65536.
        DigitCase{parse_decimal, "70000", 4464}, DigitCase{parse_decimal, "12ab", 12},
        DigitCase{parse_decimal, " \t\n-5", -5}, DigitCase{parse_decimal, "+7", 7},
        DigitCase{parse_decimal, "- 5", 0}, DigitCase{parse_decimal, "65536", 0},
        DigitCase{parse_decimal, "-32769", 32767}, DigitCase{parse_decimal, "x12", 0}));

// --- integers ---

struct ValueCase {
  // This row type serves the integer, boolean and character suites.
  const char* text;
  int value;  // what the reader gives (checked only without an error)
  int code;   // the reader's error afterwards
};

class ConfigReaderInt : public ConfigReaderTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ConfigReaderInt, Reads) {
  const ValueCase& c = GetParam();
  open_text(c.text);
  const int v = r().int_value();
  EXPECT_EQ(error(), c.code) << c.text;
  // After an error the returned number has no agreed meaning, so the code alone is checked.
  if (c.code == kConfigOk) {
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// How the token ends decides the code: "= 80" meets the end of input inside the token and gives
// kConfigEof, while in "= 80 " the blank has ended the token and the missing ';' gives
// kConfigFormat. In the file text 8\;0 the backslash keeps the first ';' in the token, and
// conversion stops after the 8. "0x84" starts with a digit, so it is decimal and stops at the x
// with 0; only a leading X or O changes the base.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigReaderInt,
    ::testing::Values(
        ValueCase{"= 132;", 132, kConfigOk}, ValueCase{"=80;", 80, kConfigOk},
        ValueCase{" \n= \t 80 \n ;", 80, kConfigOk},
        // '#' ends the token and starts a comment; the ';' may follow later.
        ValueCase{"= 80# page width\n;", 80, kConfigOk},
        ValueCase{"= # width\n 80 ;", 80, kConfigOk},
        ValueCase{"= -3;", -3, kConfigOk}, ValueCase{"= - 3;", 0, kConfigFormat},
        ValueCase{"= +3;", 0, kConfigFormat}, ValueCase{"= X84;", 132, kConfigOk},
        ValueCase{"= x84;", 132, kConfigOk}, ValueCase{"= O204;", 132, kConfigOk},
        ValueCase{"= o19;", 17, kConfigOk}, ValueCase{"= 0x84;", 0, kConfigOk},
        ValueCase{"= 80abc;", 80, kConfigOk}, ValueCase{"= 70000;", 4464, kConfigOk},
        ValueCase{"= -70000;", -4464, kConfigOk}, ValueCase{"= 32768;", -32768, kConfigOk},
        ValueCase{"= XFFFFF;", -1, kConfigOk},
        // The 20-byte token buffer: 18 characters are accepted, 19 are too long.
        ValueCase{"= 000000000000000080;", 80, kConfigOk},
        ValueCase{"= 0000000000000000080;", 0, kConfigTooLong},
        ValueCase{"= abc;", 0, kConfigFormat}, ValueCase{"80;", 0, kConfigFormat},
        ValueCase{"= ;", 0, kConfigFormat}, ValueCase{"= 80 90;", 0, kConfigFormat},
        ValueCase{"= 80", 0, kConfigEof}, ValueCase{"= 80 ", 0, kConfigFormat},
        ValueCase{"= 8\\;0;", 8, kConfigOk}, ValueCase{"", 0, kConfigFormat}));

TEST_F(ConfigReaderTest, NulByteEndsTheInputInsideAToken) {
  // Six bytes, counted so that the NUL and the ';' behind it reach the file. The ';' goes unseen,
  // which gives the same code as a file ending after "= 80".
  open_text(std::string("= 80\0;", 6));
  r().int_value();
  EXPECT_EQ(error(), kConfigEof);
}

TEST_F(ConfigReaderTest, IntegerLeavesTheNextStatementUnread) {
  // The value reader must consume its ';' and nothing beyond. A ';' left behind would become the
  // first character of the next word, and one character too many would turn LENGTH into ENGTH.
  open_text("=80;LENGTH=60;");
  EXPECT_EQ(r().int_value(), 80);
  std::string word;
  ASSERT_TRUE(r().word(word));
  EXPECT_EQ(word, "LENGTH");
}

// --- booleans ---

class ConfigReaderBool : public ConfigReaderTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ConfigReaderBool, Reads) {
  const ValueCase& c = GetParam();
  open_text(c.text);
  const int v = r().bool_value();
  EXPECT_EQ(error(), c.code) << c.text;
  if (c.code == kConfigOk) {
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// In these rows the first character decides, in either case: y, t and 1 give 1, n, f and 0 give 0.
// So "10" is true and "yesyesye" passes, while "2" and "on" are format errors.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigReaderBool,
    ::testing::Values(ValueCase{"= Y;", 1, kConfigOk}, ValueCase{"= yes;", 1, kConfigOk},
                      ValueCase{"= TRUE;", 1, kConfigOk}, ValueCase{"= t;", 1, kConfigOk},
                      ValueCase{"= 1;", 1, kConfigOk}, ValueCase{"= 10;", 1, kConfigOk},
                      ValueCase{"= n;", 0, kConfigOk}, ValueCase{"= False;", 0, kConfigOk},
                      ValueCase{"= 0;", 0, kConfigOk}, ValueCase{"= 2;", 0, kConfigFormat},
                      ValueCase{"= on;", 0, kConfigFormat},
                      // The 10-byte buffer: 8 characters, not 9.
                      ValueCase{"= yesyesye;", 1, kConfigOk},
                      ValueCase{"= yesyesyes;", 0, kConfigTooLong},
                      ValueCase{"= yes", 0, kConfigEof}, ValueCase{"yes;", 0, kConfigFormat}));

// --- characters ---

class ConfigReaderChar : public ConfigReaderTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ConfigReaderChar, Reads) {
  const ValueCase& c = GetParam();
  open_text(c.text);
  // The result is one byte, so numbers wrap at 256: 300 gives 44, octal 777 is 511 and gives 255,
  // hex 147 is 327 and gives 71. The caret rows agree with the upper-case code less 64: '[' is 91
  // and gives 27, 'a' counts as 'A' and gives 1, and '?' is 63, where -1 wraps to 255.
  const int v = r().char_value();
  EXPECT_EQ(error(), c.code) << c.text;
  if (c.code == kConfigOk) {
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// The texts are the file's bytes as C++ literals: "'\\\\n'" is the file text
// '\\n' (an escaped backslash, then n), "'\\n'" is the file text '\n'.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigReaderChar,
    ::testing::Values(
        ValueCase{"= 27;", 27, kConfigOk}, ValueCase{"= 300;", 44, kConfigOk},
        ValueCase{"= ESC;", 27, kConfigOk}, ValueCase{"= esc;", 27, kConfigOk},
        ValueCase{"= Escape;", 27, kConfigOk}, ValueCase{"= ENQ;", 0, kConfigFormat},
        ValueCase{"= E;", 0, kConfigFormat}, ValueCase{"= O33;", 27, kConfigOk},
        ValueCase{"= o777;", 255, kConfigOk}, ValueCase{"= X47;", 71, kConfigOk},
        ValueCase{"= x1b;", 27, kConfigOk}, ValueCase{"= X147;", 71, kConfigOk},
        ValueCase{"= ^[;", 27, kConfigOk}, ValueCase{"= ^A;", 1, kConfigOk},
        ValueCase{"= ^a;", 1, kConfigOk}, ValueCase{"= ^?;", 255, kConfigOk},
        ValueCase{"= 'G';", 71, kConfigOk}, ValueCase{"= 'G;", 71, kConfigOk},
        ValueCase{"= 'Gxyz';", 71, kConfigOk}, ValueCase{"= ';", 0, kConfigOk},
        ValueCase{"= '\\\\n';", 10, kConfigOk}, ValueCase{"= '\\\\t';", 9, kConfigOk},
        ValueCase{"= '\\\\b';", 8, kConfigOk}, ValueCase{"= '\\\\f';", 12, kConfigOk},
        ValueCase{"= '\\\\r';", 13, kConfigOk}, ValueCase{"= '\\\\q';", 'q', kConfigOk},
        ValueCase{"= '\\\\\\\\';", '\\', kConfigOk}, ValueCase{"= '\\n';", 'n', kConfigOk},
        // A single backslash admits a delimiter into the token.
        ValueCase{"= '\\;';", ';', kConfigOk}, ValueCase{"= '\\,';", ',', kConfigOk},
        ValueCase{"= '\\ ';", ' ', kConfigOk}, ValueCase{"= '\\#';", '#', kConfigOk},
        // A blank between apostrophes ends the token: the second ' is no ';'.
        ValueCase{"= ' ';", 0, kConfigFormat}, ValueCase{"= -5;", 0, kConfigFormat},
        ValueCase{"= A;", 0, kConfigFormat}, ValueCase{"= 'G'", 0, kConfigEof},
        ValueCase{"= 0000000000000000027;", 0, kConfigTooLong},
        ValueCase{"= 000000000000000027;", 27, kConfigOk}, ValueCase{"27;", 0, kConfigFormat},
        ValueCase{"= 27 28;", 0, kConfigFormat}));

// A fault behind a token keeps the first error of the value.
TEST_F(ConfigReaderTest, CharacterKeepsTheFirstErrorOfTheValue) {
  // With its apostrophes the token has 28 characters, more than the buffer takes. Text left over
  // where a ';' is due would be a format fault, which must not overwrite kConfigTooLong.
  open_text("= 'abcdefghijklmnopqrstuvwxyz';");
  r().char_value();
  EXPECT_EQ(error(), kConfigTooLong);
}

// --- strings ---

struct StringCase {
  std::string text;
  // Compared after errors as well, unlike the value in ValueCase.
  std::string value;  // the buffer afterwards
  int code;
};

class ConfigReaderString : public ConfigReaderTest,
                           public ::testing::WithParamInterface<StringCase> {};

TEST_P(ConfigReaderString, Reads) {
  const StringCase& c = GetParam();
  open_text(c.text);
  // This size sets the 32-byte limit that the 30 and 31 character rows test.
  char buf[kSearchPathSize];
  // Filled without any NUL, so the reader has to write the terminator itself, even when it fails.
  // A buffer left untouched could not pass for an empty string.
  std::memset(buf, 'z', sizeof buf);
  r().string_value(buf, sizeof buf);
  EXPECT_EQ(error(), c.code) << c.text;
  EXPECT_EQ(std::string(buf), c.value) << c.text;
}

// Between the quotes ';', '#', tabs and line ends are plain text, and a backslash lets a quote or
// another backslash in: the file text "a\"b" gives a"b. Comments may stand on either side of the
// string. An empty pair of quotes is a format error, not an empty value.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigReaderString,
    ::testing::Values(
        StringCase{"= \"EINCLUDE\";", "EINCLUDE", kConfigOk},
        StringCase{"=\n# c\n\"x\" # c\n;", "x", kConfigOk},
        StringCase{"= \"a b;#c\td\";", "a b;#c\td", kConfigOk},
        StringCase{"= \"two\nlines\";", "two\nlines", kConfigOk},
        StringCase{"= \"a\\\"b\";", "a\"b", kConfigOk},
        StringCase{"= \"a\\\\b\";", "a\\b", kConfigOk},
        StringCase{"= \"\";", "", kConfigFormat},
        // The 32-byte buffer: 30 characters fit, 31 are too long.
        StringCase{"= \"" + std::string(30, 's') + "\";", std::string(30, 's'), kConfigOk},
        StringCase{"= \"" + std::string(31, 's') + "\";", "", kConfigTooLong},
        StringCase{"\"x\";", "", kConfigFormat}, StringCase{"= x;", "", kConfigFormat},
        StringCase{"= \"abc", "", kConfigEof},
        // Only the ';' missing: the text is kept.
        StringCase{"= \"abc\"", "abc", kConfigFormat},
        StringCase{"= \"abc\" x;", "abc", kConfigFormat}));

// --- control sequences ---

struct SequenceCase {
  std::string text;
  std::vector<int> bytes;  // the sequence's counted bytes afterwards
  int code;
};

class ConfigReaderSequence : public ConfigReaderTest,
                             public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ConfigReaderSequence, Reads) {
  const SequenceCase& c = GetParam();
  open_text(c.text);
  ControlSequence seq;
  // The capacity is handed over separately from the sequence; the rows with 60 and 61 numbers test
  // it.
  r().sequence_value(seq, kSequenceCapacity);
  EXPECT_EQ(error(), c.code) << c.text;
  // A length of zero or less gives an empty vector instead of a reversed range. The bytes are
  // widened to int to compare with the row.
  std::vector<int> got(seq.bytes, seq.bytes + (seq.length > 0 ? seq.length : 0));
  EXPECT_EQ(got, c.bytes) << c.text;
}

// Both ends are included: numbers(1, 3) gives "1, 2, 3", with no comma in front of the first
// number.
std::string numbers(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += (i > from ? ", " : "") + std::to_string(i);
  return s;
}

// The expected bytes for a text made by numbers() with the same bounds.
std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// A bare ';' is a valid empty sequence, but after '=' at least one value must follow. Sixty values
// fit. A comma after the sixtieth gives kConfigTooLong, where the comma in "= 27, 71,;" gives
// kConfigFormat, so a full sequence is noticed before the next value is judged. Other errors leave
// no counted bytes, even if values had been read, as in "= 8, 95".
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigReaderSequence,
    ::testing::Values(
        SequenceCase{"= 27, 71;", {27, 71}, kConfigOk},
        SequenceCase{"= ESC, 'G';", {27, 71}, kConfigOk},
        SequenceCase{"= ^[, X47;", {27, 71}, kConfigOk},
        SequenceCase{"= O33, 71;", {27, 71}, kConfigOk},
        SequenceCase{"=27,71;", {27, 71}, kConfigOk},
        SequenceCase{"= 27 # escape\n , # then\n 71\n;", {27, 71}, kConfigOk},
        SequenceCase{"= '\\,', '\\;';", {',', ';'}, kConfigOk},
        SequenceCase{";", {}, kConfigOk}, SequenceCase{"  # empty\n ;", {}, kConfigOk},
        SequenceCase{"= ;", {}, kConfigFormat}, SequenceCase{"= 27, 71,;", {}, kConfigFormat},
        SequenceCase{"27;", {}, kConfigFormat}, SequenceCase{"", {}, kConfigFormat},
        SequenceCase{"= 27, ENQ;", {}, kConfigFormat}, SequenceCase{"= 8, 95", {}, kConfigEof},
        // Only the closing ';' missing: what was read is kept.
        SequenceCase{"= 27 71;", {27}, kConfigFormat},
        SequenceCase{"= 1, 2 WIDTH", {1, 2}, kConfigFormat},
        SequenceCase{"= " + numbers(1, 60) + ";", range(1, 60), kConfigOk},
        SequenceCase{"= " + numbers(1, 61) + ";", {}, kConfigTooLong},
        SequenceCase{"= " + numbers(1, 60) + ",;", {}, kConfigTooLong}));

// --- the error report ---

struct ReportCase {
  int code;
  // A keyword or a file name, depending on the code.
  const char* name;
  const char* message;
};

// Needs no file, since the report is made from the error field and the name passed in.
class ConfigReaderReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ConfigReaderReport, WritesTheMessage) {
  TestRun t;
  t.run.st.config.error = static_cast<std::int16_t>(GetParam().code);
  t.run.st.config.report(t.run.err, GetParam().name);
  EXPECT_EQ(t.err(), GetParam().message);
  // The message belongs on the error stream; the ordinary output must stay empty.
  EXPECT_EQ(t.out(), "");
}

// The unknown keyword and the unopened file have the name inside their own sentence, while the
// value errors start with "While configuring" and the name. Codes without a message, here 0 and
// -7, still print the frame and the abort line, with neither text nor name between them.
INSTANTIATE_TEST_SUITE_P(
    Codes, ConfigReaderReport,
    ::testing::Values(
        ReportCase{kConfigNoKeyword, "COLOR",
                   "\nERROR - Unknown keyword COLOR encountered.\n\tAborting configuration.\n"},
        ReportCase{kConfigNoFile, "my.cnf",
                   "\nERROR - Cannot open configuration file my.cnf.\n\tAborting configuration.\n"},
        ReportCase{kConfigIllegal, "X",
                   "\nERROR - While configuring X: Illegal value.\n\tAborting configuration.\n"},
        ReportCase{kConfigTooLong, "SEARCHPATH",
                   "\nERROR - While configuring SEARCHPATH: String too long.\n\tAborting "
                   "configuration.\n"},
        ReportCase{kConfigFormat, "BDARK",
                   "\nERROR - While configuring BDARK: Format.\n\tAborting configuration.\n"},
        ReportCase{kConfigEof, "WIDTH",
                   "\nERROR - While configuring WIDTH: Unexpected EOF.\n\tAborting "
                   "configuration.\n"},
        ReportCase{0, "WIDTH", "\nERROR - .\n\tAborting configuration.\n"},
        ReportCase{-7, "WIDTH", "\nERROR - .\n\tAborting configuration.\n"}));

}  // namespace
