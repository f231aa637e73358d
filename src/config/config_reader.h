// The configuration file's syntax: a character source with one character of
// push-back, the skipping of blanks and '#' comments, tokens, keyword words,
// and one reader per value type. Every reader records the first thing that
// goes wrong as a negative code in config_error and gives a harmless value;
// cfg_report turns the code into the error message.
#pragma once

#include <cstdint>
#include <string>

struct Run;
struct ControlSequence;

// config_error codes.
enum ConfigErrorCode : std::int16_t {
  kConfigOk = 0,
  kConfigEof = -1,        // a non-empty token was ended by the end of the file
  kConfigFormat = -2,     // a '=', ';' or quote missing, an empty token, no form
  kConfigTooLong = -3,    // a token filled its buffer, or a sequence overflowed
  kConfigNoFile = -4,     // the file opens nowhere
  kConfigNoKeyword = -5,  // a word matches no keyword
  kConfigIllegal = -6,    // a character value not among the allowed ones
};

// Opens the named file (as given, else along PATH). False when it opens nowhere.
bool cfg_open(Run& run, const char* file_name);
void cfg_close(Run& run);

// Next character, 0 at the end of input (a NUL byte reads as the end too).
int cfg_next(Run& run);
// Returns one character; the next cfg_next gives it again.
void cfg_push_back(Run& run, int c);
// Skips space characters and comments ('#' to the end of its line).
void cfg_skip(Run& run);

// Reads a token into buf (size bytes, at most size - 2 characters accepted),
// stopping before a delimiter or the end of input; '\' makes the next
// character literal. Records -2 (empty), -3 (limit) or -1 (end of input).
void cfg_token(Run& run, const char* delimiters, char* buf, int size);

// Reads a keyword word in upper case into word (held whole). False at the end
// of input, when there is no word.
bool cfg_word(Run& run, std::string& word);

// Digit strings with 16-bit wrap; no errors, an empty string gives 0.
std::int16_t parse_octal(const char* text);
std::int16_t parse_hex(const char* text);
// The C library's text-to-integer conversion, taken modulo 65536.
std::int16_t parse_decimal(const char* text);

// The value readers; each skips blanks and comments first.
int cfg_character(Run& run);
std::int16_t cfg_int_value(Run& run);
int cfg_bool_value(Run& run);
int cfg_char_value(Run& run);
void cfg_string_value(Run& run, char* buf, int size);
// Fills seq (already cleared by the caller) with 1..capacity values, or
// leaves it empty for the bare ';'.
void cfg_sequence_value(Run& run, ControlSequence& seq, int capacity);

// Writes the error message for config_error, naming the word (or the file
// name for -4), to the message stream. rejected, for an illegal value that
// was read as a name, is that name: the message quotes it and lists the
// names allowed (the encodings, the one keyword that has such a value).
void cfg_report(Run& run, const char* name, const char* rejected = nullptr);
