// Page geometry, printer control sequences and the extra search variable of
// a run: their defaults, the configuration keywords that set them, the
// loader and the start-up that clamps and reduces them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class ConfigReader;

// A printer control sequence: a signed count and up to 60 bytes. A negative
// count writes nothing, like an empty sequence.
struct ControlSequence {
  std::int8_t length = 0;
  unsigned char bytes[60] = {};
};

inline constexpr int kSequenceCapacity = 60;
inline constexpr int kSearchPathSize = 32;

// How C text is read. CLASSIC is the 1988 reading that stored listings and
// scripts rely on, byte for byte; MODERN reads C as it is written now (line
// comments, the C23 keywords as whole identifiers, directives only as
// words of their own, "# include", continued macros, each header listed
// once, long lines whole).
enum class Dialect : unsigned char { kClassic, kModern };

// How the listing counts the columns of the source text. Under kEncodingBytes
// every byte is one column and is written as it stands (bytes from 0x80 as
// the printer's own character set shows them). Under kEncodingUtf8 a valid
// UTF-8 sequence is one character of the width a terminal gives it, and any
// other byte from 0x80 is shown as its two hexadecimal digits.
enum TextEncoding : int { kEncodingBytes = 0, kEncodingUtf8 = 1 };

// The integer settings hold 16-bit values (the configuration arithmetic
// wraps at 16 bits); DEPTH is wider because the brace graph raises it
// without bound during a run.
struct Settings {
  ControlSequence INITIALIZE;
  ControlSequence NORMAL;
  ControlSequence BDARK;
  ControlSequence EDARK;
  ControlSequence BCNTL;
  ControlSequence ECNTL;
  ControlSequence HLINE;
  ControlSequence VLINE;
  ControlSequence TCRNR;
  ControlSequence BCRNR;
  // Written in place of the form feed that ends each page: by default the
  // form feed itself; a screen profile gives the pages a visible break.
  ControlSequence FORMFEED;
  int MARGIN = 5;
  int WIDTH = 132;
  int LENGTH = 66;
  std::int32_t DEPTH = 8;
  int DOUBLESTRIKE = 0;
  int TABSTOPS = 3;
  char SEARCHPATH[kSearchPathSize] = "EINCLUDE";
  int ENCODING = kEncodingBytes;  // a TextEncoding
  // The DIALECT statement's text as read, and the dialect it names (decided
  // when the statement is read: an unknown name leaves kClassic).
  char DIALECT[kSearchPathSize] = "CLASSIC";
  Dialect dialect = Dialect::kClassic;
  // Listing pages on one sheet of a PDF (1 or 2 once clamped); the printer
  // bytes have no sheets.
  int PAGES = 1;
};

// The dialect a DIALECT text names, compared without regard to case; false
// when it names none.
bool parse_dialect(const char* text, Dialect& dialect);

// The built-in defaults, before any configuration file is read.
Settings default_settings();

// One row of the keyword table. The order of the rows decides which keyword
// an abbreviation selects (the first row whose name contains the word).
struct ConfigKeyword {
  const char* name;     // upper case; nullptr ends the table
  char type;            // 'I' integer, 'B' boolean, 'C' character, 'S' sequence, 'A' string,
                        // 'E' encoding name (a string, stored as its TextEncoding)
  const char* allowed;  // type 'C': the characters the value may be; "" any
  int max_length;       // capacity of an 'S' or 'A' target, 0 otherwise
  int Settings::*int_target;
  unsigned char Settings::*char_target;
  ControlSequence Settings::*seq_target;
  char (Settings::*text_target)[kSearchPathSize];
};

// The names of the encodings, indexed by TextEncoding, as the configuration
// file writes them (matched without regard to case).
inline constexpr const char* kEncodingNames[] = {"BYTES", "UTF-8"};

// The table, terminated by a row whose name is nullptr.
extern const ConfigKeyword config_keywords[];

// Reads the named file (as given, else along PATH) with reader against the
// table into set. Gives 1 when the whole file was read without error, 0
// otherwise (the reader's error says why); the error message goes to err,
// for a file that opens nowhere only when report_open_failure asks for it.
int load_config(Settings& set, ConfigReader& reader, std::FILE* err, const char* file_name,
                const ConfigKeyword* table, bool report_open_failure);

// The user's configuration file: $XDG_CONFIG_HOME/tarvo/tr.cnf, or
// $HOME/.config/tarvo/tr.cnf when XDG_CONFIG_HOME is unset, empty or not an
// absolute path. Empty when neither variable gives a directory.
std::string user_config_path();

// Clamps the loaded values into their ranges (the WIDTH - 1 first; PAGES
// to 1 or 2), and empties BDARK and EDARK when DOUBLESTRIKE is on. Part of
// read_configuration.
void clamp_settings(Settings& set);
