// Directives that authors write inside the source: '.' words inside comments
// (".title", ".page", ".nolist" ...) and the preprocessor lines "#include"
// and "#define". Every line is searched twice: pass 1 before the line is
// analysed further and printed, pass 2 after it has been printed.
#pragma once

#include <string>
#include <string_view>

#include "analysis/byte_search.h"
#include "analysis/lexer.h"
#include "config/settings.h"

// The number classification gives a directive word.
enum DirectiveCode : int {
  kDirectiveUnknown = -1,  // a '.' word that matches no name
  kDirectiveNone = 0,      // not a directive (".c", ".h", ".lib", other '#' words, one character)
  kDirectivePage = 1,
  kDirectiveTitle = 2,
  kDirectiveSubtitle = 3,
  kDirectiveNolist = 4,
  kDirectiveList = 5,
  kDirectiveInclude = 6,
  kDirectiveNoinclude = 7,
  kDirectiveHashInclude = 8,
  kDirectiveHashDefine = 9,
  kDirectiveFunctions = 10,
  kDirectiveNofunctions = 11,
  kDirectiveAuthor = 12,
  kDirectiveLzero = 13,
  kDirectiveNolzero = 14,
};

// The longest directive name: a longer word is the beginning of none.
inline constexpr std::size_t kLongestDirective = 12;

// One directive start of a line: its code (never kDirectiveNone), where its
// word begins and where it ends, and a '.' word lowered (empty for a word
// longer than any name, and for a '#' word, which no message shows).
struct DirectiveAt {
  int code = kDirectiveNone;
  int position = 0;
  int end = 0;
  char lowered[kLongestDirective + 1] = {};
  std::size_t lowered_len = 0;
  std::string_view word() const { return {lowered, lowered_len}; }
  // The word as a message shows it: lowered, whole also when it is longer
  // than any name (text: the line the scan found it in).
  std::string word_of(const char* text) const;
};

// The directive starts of one line, one at a time, in the order they stand;
// the line is not changed. Every '#' and '.' is a candidate, also those
// inside an earlier directive's word or text, so several directives on a
// line act in their order. Whether a candidate starts a directive is asked
// of the line's lexical map from the line-start snapshots in force when it
// is reached (an include listed between two directives of a line leaves
// those of its own last line): the caller's map while it fits them, else
// one built into scratch, and built again whenever they change.
// Invariants: next_ is the position the next search starts from; map_ is
// null or a map of the line (from the snapshots it was built from).
class DirectiveScan {
 public:
  // Starts at text[from] (the beginning, or a first candidate already
  // found) of text[0..len), which outlives the scan, as do line_map (may be
  // null) and scratch; the dialect decides which '#' and '.' words are
  // directives.
  // continued: the line goes on with a preprocessor line before it (modern
  // dialect), where a '#' is the macro's own (#x, a ## b) and begins no
  // directive.
  void begin(const char* text, int len, const LineLexMap* line_map, LineLexMap* scratch, Dialect dialect,
             int from = 0, bool continued = false);
  // The same in the classic dialect.
  void begin(const char* text, int len, const LineLexMap* line_map, LineLexMap* scratch, int from = 0) {
    begin(text, len, line_map, scratch, Dialect::kClassic, from);
  }
  // Where the first candidate ('#' or '.') of text[0..len) stands; len when
  // there is none, and then the line holds no directive at all.
  static int first_candidate(const char* text, int len) { return find_any_of(text, 0, len, kCandidates); }
  // The next directive start into d, given the line-start snapshots in
  // force now (brace and comment of start). False when the line holds no
  // more.
  bool next(const LexCounters& start, DirectiveAt& d);

 private:
  // The candidates: every '#' and '.'. Most lines hold neither and cost one
  // search and no more.
  static constexpr unsigned char kCandidateBytes[] = {'#', '.'};
  static constexpr ByteSet<2> kCandidates{kCandidateBytes};

  const char* text_ = nullptr;
  int len_ = 0;
  int next_ = 0;
  const LineLexMap* line_map_ = nullptr;
  LineLexMap* scratch_ = nullptr;
  Dialect dialect_ = Dialect::kClassic;
  bool continued_ = false;
  const LineLexMap* map_ = nullptr;
};

// Gives the code of a lower-cased word (its '.' or '#' included): the first
// name of the table that begins with the word.
int classify_directive(std::string_view word);

// What the '#' at text[i] of text[0..len) begins as the directive scan
// reads it, leaving aside where it stands (a comment, a string):
// kDirectiveHashInclude, kDirectiveHashDefine, or kDirectiveNone for any
// other '#' word. end: where its word ends (just behind the '#' for
// kDirectiveNone). The word is the letters right
// behind the '#' in any case, a name or its beginning (#INCLUDE, #inc, #d);
// in the modern dialect also "include" or "define" whole, in any case,
// behind '#' and blanks.
int hash_directive_at(const char* text, int len, int i, Dialect dialect, int& end);

// Whether text[0..len) begins a preprocessor line: its first character but
// blanks is a '#'. (The caller knows that the line begins outside comments,
// strings and any line it goes on with.)
bool begins_with_hash(const char* text, int len);
