// Identifier scanning: every identifier outside comments and strings that is
// not a keyword is reported, and so are the names that begin a function
// definition or a declaration at file scope.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "analysis/lexer.h"
#include "config/settings.h"

// What the scan of one line reports, in the order it finds it.
class IdentifierSink {
 public:
  virtual ~IdentifierSink() = default;
  // A name followed by '(' at brace depth 0: a declaration when a ';'
  // follows its parentheses, else the header of a function definition.
  // after_hash: a '#' word stood before it on the line.
  virtual void function_header(std::string_view name, bool declaration, bool after_hash) = 0;
  // An identifier (after its function_header, when it has one): called when
  // '(' follows it; depth is the brace depth just before it. Not reported
  // in mode 0, where nothing is cross-referenced.
  virtual void identifier(std::string_view name, bool called, int depth) = 0;
};

// One line for the scan: the line as read (not yet marked or expanded),
// its lexical map (or none: the scan asks the lexer itself), the depths at
// its start and the brace depth at its end, and the cross-reference mode
// (0 none, 1 variables, 2 functions, 3 both: without variables only the
// names before a '(' can matter, and only those are looked at).
struct IdentifierScan {
  const char* text = nullptr;
  int len = 0;
  const LineLexMap* map = nullptr;
  LexCounters start;
  int end_brace = 0;
  int mode = 0;
  // The dialect: its keywords are left out (and in the modern one the
  // preprocessor's "defined" and what follows an "#include" as the
  // directive scan reads it: "# include", "#INCLUDE"). Modern dialect only:
  // directive_line (a preprocessor line, or one that goes on with one)
  // holds no function header, and its names stand at the depth the line
  // began with; continued_directive (one that goes on with one) holds no
  // '#' directive.
  Dialect dialect = Dialect::kClassic;
  bool directive_line = false;
  bool continued_directive = false;
};

// Without a cross-reference (mode 0), a line that begins inside braces and
// holds no '}' can neither begin a definition (the depth stays above 0) nor
// end a body: most lines of a C file cost this test and nothing more.
inline bool identifiers_can_matter(int mode, int start_brace, int end_brace, const char* text, int len) {
  return !(mode == 0 && start_brace > 0 && end_brace != 0 &&
           !std::memchr(text, '}', static_cast<std::size_t>(len)));
}

// Scans the line and reports to sink. Gives true when the scan reached the
// line's end; false when an "#include" ended it (nothing behind it is
// looked at) or when the line can hold nothing that matters (no
// cross-reference, inside braces and no '}').
bool scan_identifiers(const IdentifierScan& line, IdentifierSink& sink);
