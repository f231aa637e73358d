// Following C text through a file: the depth of { } blocks, of /* */
// comments (which nest), and whether a string or character constant on the
// current line was left open. Apparent mismatches are warned about and
// repaired at the end of each line.
#pragma once

#include <cstdint>
#include <memory>

#include "config/settings.h"

// What a line that ends in a backslash carries into the next one (modern
// dialect). C joins the two lines (the backslash and the line end go)
// before it reads comments and strings, so a "//" comment, a string or a
// character constant still open at the end of the one goes on at the start
// of the other. With a string or a character constant an escape may be
// pending too: of the backslashes that end the line the last is the join,
// and an odd number before it leaves one that escapes the next line's first
// character (after s = "a\\ and the join, the quote that begins the next
// line "b"; is escaped, and the string goes on to the second one).
enum LineCarry : std::int16_t {
  kCarryNone = 0,
  kCarryLineComment = 1,
  kCarryString = 2,     // inside "..."
  kCarryCharacter = 3,  // inside '...'
  kCarryKind = 3,       // the bits of the three above
  kCarryEscape = 4,     // with a string or a character: its first character is escaped
};

// The three counters of a scan. Each keeps the 16-bit width of the
// tracker: a depth wraps like the 16-bit count it has always been. The
// counters a line is scanned from carry also what the line before carries
// into it (a LineCarry, modern dialect); the counters a scan gives and
// those at a position hold kCarryNone there.
struct LexCounters {
  std::int16_t brace = 0;
  std::int16_t comment = 0;
  std::int16_t quotes = 0;
  std::int16_t carry = kCarryNone;
};

// Scans text[0..len) and updates the counters in place. No other effect.
void lex_scan(const char* text, int len, LexCounters& c);
// The same in the given dialect, from what c.carry carries in;
// line_comment (when given) tells whether the text ends inside a "//"
// comment (the counters then hold its depth 1, which the end of a line
// takes away again).
void lex_scan(const char* text, int len, LexCounters& c, Dialect dialect, bool* line_comment = nullptr);

// Whether the line ends in a backslash (blanks after it allowed): a line
// that goes on on the next one. Compilers take the blanks as the join all
// the same (with a warning).
bool ends_in_backslash(const char* text, int len);

// What a modern line, scanned from start, carries into the next (a
// LineCarry): nothing unless it ends in a backslash; then its "//" comment
// (line_comment: the scan ended in one), or the string or character
// constant left open (quote_open), with a pending escape when the
// backslash before the join escaped it.
std::int16_t carry_into_next(const LexCounters& start, const char* text, int len, bool line_comment,
                             bool quote_open);

class LineLexMap;

// What the scan of one whole line found: the depths at its end, repaired,
// and the apparent faults, in the order they are to be warned about.
struct LexOutcome {
  LexCounters end;               // brace and comment repaired to 0 when negative; carry into the next line
  bool extra_comment_end = false;  // a */ too many: the comment depth fell below 0
  bool extra_brace = false;        // a } too many: the brace depth fell below 0
  bool open_quote = false;         // a string or character constant left open (and not carried on)
};

// Scans text[0..len) from the line-start depths of start and what the line
// before carries in (its quote count is not used: a line starts outside
// every string but a carried one), in the dialect given. When map is given,
// the same scan builds it: the map of the line from that start. In the
// modern dialect a line comment ends with the line unless the line ends in
// a backslash, which carries it, or an open string, into the next (then
// that string is no mismatch); keep_brace (a preprocessor line, modern
// dialect) keeps the brace depth the line began with.
// Inline (below, after the map): its caller reads the outcome's fields
// straight from registers; an outcome handed back from a call is written to
// memory field by field and read back in wider loads, which stall.
inline LexOutcome lex_line(const LexCounters& start, const char* text, int len, LineLexMap* map = nullptr,
                           Dialect dialect = Dialect::kClassic, bool keep_brace = false);

// The counters just before text[position], scanned from the line-start
// depths of start and a quote count of 0.
LexCounters lexical_state_at(const LexCounters& start, const char* text, int position,
                             Dialect dialect = Dialect::kClassic);

// The same answers for every position of a line from one scan: build once,
// then ask by position. Built from the line-start snapshots in force. The
// counters change only at the few bytes that mean something to the scanner,
// so the map holds the changes, not a record per position: building costs a
// store per change and asking a binary search. Up to kCapacity changes are
// held in the map itself (a line rarely has a dozen); a line with more keeps
// them in a heap block, which the map keeps for the lines after it.
class LineLexMap {
 public:
  static constexpr int kCapacity = 64;

  // User-provided, and the storage small: a map is made for nearly every
  // line, and a map held in a braced aggregate is zero-filled by the
  // compiler before it is constructed. Until it is built, a map answers as
  // that of an empty text from counters of 0.
  LineLexMap() { inline_[0] = Change{0, 0, 0, 0}; }
  LineLexMap(const LineLexMap&) = delete;
  LineLexMap& operator=(const LineLexMap&) = delete;

  // Builds the map of text[0..len) from the line-start depths of start
  // and its carry (its quote count is not used: a line starts outside every
  // string but a carried one).
  // Gives the counters at the end of the text (those of at_end()), straight
  // from the scan: read back from the map they were just stored in, in a
  // wider load than the stores, they would stall the caller.
  LexCounters build(const LexCounters& start, const char* text, int len, Dialect dialect = Dialect::kClassic) {
    // Two functions of their own: a test of the dialect inside the scan's
    // function costs the classic scan registers (and about 2 % of a
    // listing's instructions), a call a few instructions a line.
    return unpack(dialect == Dialect::kModern ? build_modern(start, text, len) : build_classic(start, text, len));
  }
  // The counters just before text[position]; position is held to 0..len.
  LexCounters at(int position) const { return change_counters(change_index(position)); }
  // The change in force just before text[position] (position held to
  // 0..len): the last one at or before it.
  int change_index(int position) const;
  // The counters at the end of the text: those of the last change.
  LexCounters at_end() const { return change_counters(count_ - 1); }
  // The length of the text the map was built from.
  int length() const { return len_; }
  // Whether the text ends inside a "//" comment (modern dialect only).
  bool ends_in_line_comment() const { return line_comment_; }
  // Whether this is the map of a text of len bytes built from start's
  // depths and carry: the map of the line from the snapshots in force.
  bool built_from(const LexCounters& start, int len) const {
    return len_ == len && start_.brace == start.brace && start_.comment == start.comment &&
           start_.carry == start.carry;
  }
  // Whether some position of the text may begin a directive: a '#' for
  // which is_directive_start(text[p], at(p)) holds, or such a '.' with a
  // letter behind it (a '.' alone is a word of one character, which no
  // directive is). False: the text holds no directive.
  bool has_directive_start() const { return directive_start_; }

  // The changes themselves, in order of position: change k holds from
  // change_position(k) up to the next change (or the end of the text). The
  // first is at position 0. A change falls only right after a byte that the
  // lexer acts on, never inside a run of letters.
  int change_count() const { return count_; }
  int change_position(int k) const { return changes_[k].position; }
  LexCounters change_counters(int k) const {
    LexCounters c;
    c.brace = changes_[k].brace;
    c.comment = changes_[k].comment;
    c.quotes = changes_[k].quotes;
    return c;
  }

 private:
  friend struct LexMapRecorder;
  // From `position` on (up to the next change) the counters are these.
  struct Change {
    std::int32_t position;
    std::int16_t brace, comment, quotes;
  };
  // Notes the counters from position on, unless they are those in force.
  void add(int position, const LexCounters& c) {
    if (count_ > 0) {
      const Change& last = changes_[count_ - 1];
      if (last.brace == c.brace && last.comment == c.comment && last.quotes == c.quotes) return;
    }
    if (count_ == capacity_) grow();
    changes_[count_++] = Change{position, c.brace, c.comment, c.quotes};
  }
  void grow();
  // The map emptied for a line of len bytes that starts at start: its first
  // change at position 0; gives the counters the scan begins with.
  inline LexCounters begin_build(const LexCounters& start, int len);
  // The scans behind build, one for each dialect.
  // Each gives the end counters packed in one word (pack): a small struct
  // handed back from a call is put together in memory and read back in a
  // wider load than its stores, which stalls on every line.
  std::uint64_t build_classic(const LexCounters& start, const char* text, int len);
  std::uint64_t build_modern(const LexCounters& start, const char* text, int len);
  // The modern scan of a line that begins inside what the line before
  // carried in: apart, so that the scan of every other line stays as lean.
  std::uint64_t build_carried(const LexCounters& start, const char* text, int len);
  static std::uint64_t pack(const LexCounters& c) {
    return std::uint64_t{static_cast<std::uint16_t>(c.brace)} |
           std::uint64_t{static_cast<std::uint16_t>(c.comment)} << 16 |
           std::uint64_t{static_cast<std::uint16_t>(c.quotes)} << 32;
  }
  static LexCounters unpack(std::uint64_t v) {
    LexCounters c;
    c.brace = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    c.comment = static_cast<std::int16_t>(static_cast<std::uint16_t>(v >> 16));
    c.quotes = static_cast<std::int16_t>(static_cast<std::uint16_t>(v >> 32));
    return c;
  }

  Change inline_[kCapacity];
  Change* changes_ = inline_;
  int capacity_ = kCapacity;
  int count_ = 1;
  int len_ = 0;
  LexCounters start_;
  bool line_comment_ = false;
  bool directive_start_ = false;
  std::unique_ptr<Change[]> heap_;
};

// Yes for a '#' at comment depth 0 outside strings, or a '.' at comment
// depth exactly 1, scanned from the line-start depths of start; no for
// anything else.
bool is_directive_start(const LexCounters& start, const char* text, int position,
                        Dialect dialect = Dialect::kClassic);
// The same test for a character and the counters just before it.
bool is_directive_start(char ch, const LexCounters& before);

inline LexOutcome lex_line(const LexCounters& start, const char* text, int len, LineLexMap* map,
                           Dialect dialect, bool keep_brace) {
  LexCounters c;
  bool line_comment = false;
  if (map) {
    c = map->build(start, text, len, dialect);
    line_comment = map->ends_in_line_comment();
  } else {
    c = start;
    c.quotes = 0;
    lex_scan(text, len, c, dialect, &line_comment);
  }
  // Only a modern line that ends in a "//" comment or in a string can carry
  // anything on, and only when it ends in a backslash: the test is left to
  // those lines.
  const std::int16_t carry = dialect == Dialect::kModern && (line_comment || c.quotes != 0)
                                 ? carry_into_next(start, text, len, line_comment, c.quotes != 0)
                                 : std::int16_t{kCarryNone};
  int brace = keep_brace ? start.brace : c.brace;
  // A line comment ends with its line (and goes on in the next one's carry);
  // a preprocessor line keeps the brace depth it began with.
  int comment = line_comment ? 0 : c.comment;
  // Repaired at the end of each line, so that one fault does not spoil the
  // depths of every line after it.
  const bool extra_comment_end = comment < 0;
  const bool extra_brace = brace < 0;
  if (extra_comment_end) comment = 0;
  if (extra_brace) brace = 0;
  LexOutcome o;
  o.end.brace = static_cast<std::int16_t>(brace);
  o.end.comment = static_cast<std::int16_t>(comment);
  o.end.quotes = c.quotes;
  o.end.carry = carry;
  o.extra_comment_end = extra_comment_end;
  o.extra_brace = extra_brace;
  // A string that goes on in the next line is no mismatch.
  o.open_quote = c.quotes != 0 && (carry & kCarryKind) < kCarryString;
  return o;
}
