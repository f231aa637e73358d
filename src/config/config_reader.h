// The configuration file's syntax: a character source with one character of
// push-back, the skipping of blanks and '#' comments, tokens, keyword words,
// and one reader per value type. Every reader records the first thing that
// goes wrong as a negative code in error and gives a harmless value;
// report() turns the code into the error message.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/text_file.h"

struct ControlSequence;

// An unknown keyword is shown in its error message up to this many
// characters, and a longer one is cut there and followed by "...": a word
// that runs on (a file of one letter) reaches standard error as one line.
inline constexpr std::size_t kKeywordShown = 64;

// error codes.
enum ConfigErrorCode : std::int16_t {
  kConfigOk = 0,
  kConfigEof = -1,        // a non-empty token was ended by the end of the file
  kConfigFormat = -2,     // a '=', ';' or quote missing, an empty token, no form
  kConfigTooLong = -3,    // a token filled its buffer, or a sequence overflowed
  kConfigNoFile = -4,     // the file opens nowhere
  kConfigNoKeyword = -5,  // a word matches no keyword
  kConfigIllegal = -6,    // a character value not among the allowed ones
};

// The reader of one configuration file. Invariants: pushback_ is -1 or one
// character (0..255) that next() gives before reading on; the file is open
// from a successful open() until close(); error holds the first fault of the
// statement being read (kConfigOk when none), which the loader resets per
// statement.
class ConfigReader {
 public:
  std::int16_t error = kConfigOk;

  // Records a fault unless one is recorded already: the first error of a
  // value is the one reported (a later fault in the same statement, a
  // missing ';' behind a token that was too long, keeps it).
  void record(ConfigErrorCode code) {
    if (error == kConfigOk) error = code;
  }
  bool is_open() const { return file_.is_open(); }

  // Opens the named file (as given, else along PATH). False when it opens nowhere.
  bool open(const char* file_name);
  void close();

  // Next character, 0 at the end of input (a NUL byte reads as the end too).
  int next();
  // Returns one character; the next next gives it again.
  void push_back(int c);
  // Skips space characters and comments ('#' to the end of its line).
  void skip();

  // Reads a token into buf (size bytes, at most size - 2 characters accepted),
  // stopping before a delimiter or the end of input; '\' makes the next
  // character literal. Records -2 (empty), -3 (limit) or -1 (end of input).
  void read_token(const char* delimiters, char* buf, int size);

  // Reads a keyword word in upper case into word. A word is held up to one
  // character more than an error message shows of it (kKeywordShown + 1):
  // no keyword is that long, and the reading stops there, as a value's
  // does at its buffer's end. False at the end of input, when there is no
  // word.
  bool word(std::string& word);


  // The value readers; each skips blanks and comments first.
  int character();
  std::int16_t int_value();
  int bool_value();
  int char_value();
  void string_value(char* buf, int size);
  // Fills seq (already cleared by the caller) with 1..capacity values, or
  // leaves it empty for the bare ';'.
  void sequence_value(ControlSequence& seq, int capacity);

  // Writes the error message for error, naming the word (or the file
  // name for -4), to err. rejected, for an illegal value that was read as a
  // name, is that name: the message quotes it and lists the names allowed
  // (the encodings, the one keyword that has such a value).
  void report(std::FILE* err, const char* name, const char* rejected = nullptr) const;

 private:
  TextFile file_;
  int pushback_ = -1;
};

// Digit strings with 16-bit wrap; no errors, an empty string gives 0.
std::int16_t parse_octal(const char* text);
std::int16_t parse_hex(const char* text);
// The C library's text-to-integer conversion, taken modulo 65536.
std::int16_t parse_decimal(const char* text);
