#include "config/config_reader.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "config/search.h"
#include "config/settings.h"
#include "platform/ascii.h"
#include "platform/visible_text.h"

namespace {

// Character classes of the reader. Only ASCII bytes belong to a class;
// bytes of 128 and above are in none, so they end words and are never
// digits or blanks.
enum CharClass : unsigned char {
  kSpace = 1,   // blank, tab, LF, VT, FF, CR
  kDigit = 2,   // 0-9
  kLetter = 4,  // A-Z, a-z
  kHex = 8,     // 0-9, A-F, a-f
  kWord = 16,   // what a keyword word goes on with: letters, digits, '_' and '-'
};

struct ClassTable {
  unsigned char bits[256] = {};
};

constexpr ClassTable make_class_table() {
  ClassTable t;
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t.bits[static_cast<unsigned char>(c)] |= kSpace;
  for (int c = '0'; c <= '9'; ++c) t.bits[c] |= kDigit | kHex | kWord;
  for (int c = 'A'; c <= 'Z'; ++c) t.bits[c] |= kLetter | kWord;
  for (int c = 'a'; c <= 'z'; ++c) t.bits[c] |= kLetter | kWord;
  for (int c = 'A'; c <= 'F'; ++c) t.bits[c] |= kHex;
  for (int c = 'a'; c <= 'f'; ++c) t.bits[c] |= kHex;
  t.bits[static_cast<unsigned char>('_')] |= kWord;
  t.bits[static_cast<unsigned char>('-')] |= kWord;
  return t;
}

constexpr ClassTable kClasses = make_class_table();

bool has_class(int c, unsigned char cls) { return (kClasses.bits[c & 0xFF] & cls) != 0; }


int digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  return ascii::to_upper(c) - 'A' + 10;
}

// Values in the configuration are 16-bit: every sum and product wraps
// modulo 65536, as the integers of the file format always have.
std::int16_t wrap16(unsigned value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// The escapes of a quoted character value. The token reader has already
// taken one backslash as making the next character literal, so an escape is
// written with two in the file ('\\n'); any letter not listed stands for
// itself.
struct Escape {
  char letter;
  unsigned char value;
};
constexpr Escape kEscapes[] = {{'b', 8}, {'f', 12}, {'n', 10}, {'r', 13}, {'t', 9}};

int escaped_char(unsigned char c) {
  for (const Escape& e : kEscapes)
    if (e.letter == static_cast<char>(c)) return e.value;
  return c;
}

// Token delimiters of the value readers. Blanks, tabs, line ends and '#'
// end a value as ';' does, so a comment may follow a value directly; the
// values of a sequence also end at ','. A string ends only at its quote.
constexpr const char* kIntDelimiters = "; #\n\t";
constexpr const char* kCharDelimiters = ";, #\n\t";
constexpr const char* kStringDelimiters = "\"";

// Token buffers of the file format: 20 bytes for numbers and characters
// (18 characters at most), 10 bytes for booleans (8 at most). A token that
// fills its buffer is reported as too long rather than cut short.
constexpr int kNumberToken = 20;
constexpr int kBoolToken = 10;

// Reads "=" behind optional blanks and comments; records a format error
// when something else stands there.
bool expect_equals(ConfigReader& r) {
  r.skip();
  if (r.next() == '=') return true;
  r.record(kConfigFormat);
  return false;
}

// Reads the ';' that ends a statement, behind optional blanks and comments.
void expect_semicolon(ConfigReader& r) {
  r.skip();
  if (r.next() != ';') r.record(kConfigFormat);
}

}  // namespace

bool ConfigReader::open(const char* file_name) {
  pushback_ = -1;
  if (!search_open(file_, file_name, "PATH")) return false;
  // A file whose very first read fails gives nothing to read: it counts as
  // no file, as it always has for the configuration (the reader takes a
  // failed read for the end of its input).
  if (file_.failed()) {
    file_.close();
    return false;
  }
  return true;
}

void ConfigReader::close() {
  file_.close();
  pushback_ = -1;
}

int ConfigReader::next() {
  if (pushback_ >= 0) {
    const int c = pushback_;
    pushback_ = -1;
    return c;
  }
  if (!file_.is_open()) return 0;
  const int c = file_.get_char();
  return c < 0 ? 0 : c;
}

void ConfigReader::push_back(int c) { pushback_ = c & 0xFF; }

void ConfigReader::skip() {
  for (;;) {
    int c = next();
    if (has_class(c, kSpace)) continue;
    if (c == '#') {
      do c = next();
      while (c != '\n' && c != 0);
      // A comment ended by the end of input leaves the end to be read again.
      if (c == 0) push_back(0);
      continue;
    }
    push_back(c);
    return;
  }
}

void ConfigReader::read_token(const char* delimiters, char* buf, int size) {
  // The buffer keeps one byte for the terminator, and a token that reaches
  // size - 1 characters counts as too long: at most size - 2 are accepted.
  const int limit = size - 1;
  int count = 0;
  int c;
  for (;;) {
    c = next();
    if (count >= limit) break;
    if (c == '\\') {
      // The backslash is dropped and the next character taken as it is.
      c = next();
      buf[count++] = static_cast<char>(c);
      continue;
    }
    if (c == 0 || std::strchr(delimiters, c) != nullptr) break;
    buf[count++] = static_cast<char>(c);
  }
  push_back(c);
  buf[count] = '\0';
  // The first matching row wins: empty, then too long, then cut by the end.
  if (count == 0)
    record(kConfigFormat);
  else if (count >= limit)
    record(kConfigTooLong);
  else if (c == 0)
    record(kConfigEof);
}

bool ConfigReader::word(std::string& word) {
  word.clear();
  skip();
  int c = next();
  if (c == 0) return false;
  // The first character is taken whatever it is, so "=" or ";" at the start
  // of a statement is a word of its own that names no keyword.
  do {
    word.push_back(static_cast<char>(ascii::to_upper(c)));
    if (word.size() > kKeywordShown) return true;  // names no keyword: the reading ends here
    c = next();
  } while (has_class(c, kWord));
  push_back(c);
  return true;
}

std::int16_t parse_octal(const char* text) {
  // Every decimal digit counts with its face value, 8 and 9 included.
  unsigned value = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); has_class(*p, kDigit); ++p)
    value = (value * 8u + static_cast<unsigned>(*p - '0')) & 0xFFFFu;
  return wrap16(value);
}

std::int16_t parse_hex(const char* text) {
  unsigned value = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); has_class(*p, kHex); ++p)
    value = (value * 16u + static_cast<unsigned>(digit_value(*p))) & 0xFFFFu;
  return wrap16(value);
}

std::int16_t parse_decimal(const char* text) {
  // Leading space, an optional sign, digits up to the first other character;
  // accumulating modulo 65536 gives the true value modulo 65536.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (has_class(*p, kSpace)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  unsigned value = 0;
  for (; has_class(*p, kDigit); ++p) value = (value * 10u + static_cast<unsigned>(*p - '0')) & 0xFFFFu;
  return wrap16(negative ? 0u - value : value);
}

int ConfigReader::character() {
  char token[kNumberToken];
  skip();
  read_token(kCharDelimiters, token, sizeof token);
  if (error != kConfigOk) return 0;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(token);
  // The first character decides the form of the value.
  switch (t[0]) {
    case '\'':
      // A closing apostrophe is optional; nothing behind the value counts.
      if (t[1] == '\\') return escaped_char(t[2]);
      return t[1];
    case 'E':
    case 'e':
      if (ascii::to_upper(t[1]) == 'S' && ascii::to_upper(t[2]) == 'C') return 27;
      record(kConfigFormat);
      return 0;
    case 'O':
    case 'o':
      return parse_octal(token + 1) & 0xFF;
    case 'X':
    case 'x':
      return parse_hex(token + 1) & 0xFF;
    case '^':
      return (ascii::to_upper(t[1]) - 64) & 0xFF;
    default:
      if (has_class(t[0], kDigit)) return parse_decimal(token) & 0xFF;
      record(kConfigFormat);
      return 0;
  }
}

std::int16_t ConfigReader::int_value() {
  if (!expect_equals(*this)) return 0;
  char token[kNumberToken];
  skip();
  read_token(kIntDelimiters, token, sizeof token);
  if (error != kConfigOk) return 0;
  std::int16_t value = 0;
  switch (token[0]) {
    case '-':
      value = wrap16(0u - static_cast<std::uint16_t>(parse_decimal(token + 1)));
      break;
    case 'O':
    case 'o':
      value = parse_octal(token + 1);
      break;
    case 'X':
    case 'x':
      value = parse_hex(token + 1);
      break;
    default:
      // A leading '+' is no form of its own; "0x1F" is the decimal 0.
      if (has_class(static_cast<unsigned char>(token[0]), kDigit))
        value = parse_decimal(token);
      else
        record(kConfigFormat);
      break;
  }
  expect_semicolon(*this);
  return value;
}

int ConfigReader::bool_value() {
  if (!expect_equals(*this)) return 0;
  char token[kBoolToken];
  skip();
  read_token(kIntDelimiters, token, sizeof token);
  if (error != kConfigOk) return 0;
  // Only the first character is looked at: "yes", "TRUE" and "10" are true.
  int value = 0;
  switch (ascii::to_upper(static_cast<unsigned char>(token[0]))) {
    case '1':
    case 'T':
    case 'Y':
      value = 1;
      break;
    case '0':
    case 'F':
    case 'N':
      value = 0;
      break;
    default:
      record(kConfigFormat);
      break;
  }
  expect_semicolon(*this);
  return value;
}

int ConfigReader::char_value() {
  if (!expect_equals(*this)) return 0;
  const int value = character();
  expect_semicolon(*this);
  return value;
}

void ConfigReader::string_value(char* buf, int size) {
  buf[0] = '\0';
  if (!expect_equals(*this)) return;
  skip();
  if (next() != '"') {
    record(kConfigFormat);
    return;
  }
  // Blanks, ';' and '#' are text here; only the double quote ends it.
  read_token(kStringDelimiters, buf, size);
  if (error != kConfigOk) {
    buf[0] = '\0';
    return;
  }
  next();  // the closing quote, which stopped the token
  expect_semicolon(*this);
}

void ConfigReader::sequence_value(ControlSequence& seq, int capacity) {
  skip();
  const int first = next();
  if (first == ';') return;  // the bare ';': the empty sequence
  if (first != '=') {
    record(kConfigFormat);
    return;
  }
  if (capacity > kSequenceCapacity) capacity = kSequenceCapacity;
  int count = 0;
  for (;;) {
    const int value = character();
    if (error != kConfigOk) return;
    seq.bytes[count++] = static_cast<unsigned char>(value);
    skip();
    const int c = next();
    if (c != ',') {
      push_back(c);
      expect_semicolon(*this);
      seq.length = static_cast<std::int8_t>(count);
      return;
    }
    if (count >= capacity) {
      // One value more than the sequence holds: nothing of it is kept.
      record(kConfigTooLong);
      return;
    }
  }
}

void ConfigReader::report(std::FILE* err, const char* name, const char* rejected) const {
  std::fputs("\nERROR - ", err);
  const char* what = nullptr;
  switch (error) {
    case kConfigNoKeyword: {
      const std::string_view word(name);
      if (word.size() > kKeywordShown)
        std::fprintf(err, "Unknown keyword %s... encountered", visible_text(word.substr(0, kKeywordShown)).c_str());
      else
        std::fprintf(err, "Unknown keyword %s encountered", visible_text(word).c_str());
      break;
    }
    case kConfigNoFile:
      std::fprintf(err, "Cannot open configuration file %s", visible_text(name).c_str());
      break;
    case kConfigIllegal:
      what = "Illegal value";
      break;
    case kConfigTooLong:
      what = "String too long";
      break;
    case kConfigFormat:
      what = "Format";
      break;
    case kConfigEof:
      what = "Unexpected EOF";
      break;
    default:
      break;
  }
  if (what) std::fprintf(err, "While configuring %s: %s", visible_text(name).c_str(), what);
  if (what && rejected && error == kConfigIllegal) {
    std::fprintf(err, " \"%s\", not ", visible_text(rejected).c_str());
    const int names = static_cast<int>(std::size(kEncodingNames));
    for (int e = 0; e < names; ++e)
      std::fprintf(err, "%s\"%s\"", e == 0 ? "" : e + 1 == names ? " or " : ", ", kEncodingNames[e]);
  }
  std::fputs(".\n\tAborting configuration.\n", err);
}
