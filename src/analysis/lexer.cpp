#include "analysis/lexer.h"

#include <algorithm>
#include <array>

#include "analysis/byte_search.h"
#include "analysis/pp_number.h"
#include "platform/ascii.h"

namespace {

// The depths are 16-bit counts; a step past the end of the range wraps, as
// it always has (update_lexical_state then repairs a negative value).
std::int16_t step(std::int16_t v, int delta) { return static_cast<std::int16_t>(v + delta); }

// Does nothing: lex_scan wants no per-position record, nor the directive
// candidates.
struct NoRecord {
  static constexpr bool kCandidates = false;
  void changed(int, const LexCounters&) const {}
  void candidate(char, char, const LexCounters&) const {}
  void quote(char) const {}
  void escaped(int) const {}
};

// The bytes the scanner acts on; every other byte (NUL included) changes
// nothing and is passed over in a run, which is what most of a line is.
constexpr unsigned char kMeaningfulBytes[] = {'/', '*', '"', '\'', '\\', '{', '}'};
constexpr ByteSet<7> kMeaningful(kMeaningfulBytes);
// The same with the bytes a directive begins with, for a recorder that
// notes them: the scan that knows the counters at every byte tells whether
// the line holds a directive start at all, which spares most lines the
// directive pass's own search.
constexpr unsigned char kMeaningfulOrCandidateBytes[] = {'/', '*', '"', '\'', '\\', '{', '}', '#', '.'};
constexpr ByteSet<9> kMeaningfulOrCandidate(kMeaningfulOrCandidateBytes);
// What ends a string body: its own quote, or a backslash that escapes the
// next character.
constexpr unsigned char kDoubleQuoteEnds[] = {'"', '\\'};
constexpr unsigned char kSingleQuoteEnds[] = {'\'', '\\'};
constexpr ByteSet<2> kDoubleQuoted(kDoubleQuoteEnds);
constexpr ByteSet<2> kSingleQuoted(kSingleQuoteEnds);


// The bytes a scan stops at: with the candidates or without.
template <bool Candidates>
constexpr const auto& stops_for() {
  if constexpr (Candidates)
    return kMeaningfulOrCandidate;
  else
    return kMeaningful;
}

// The one scanner behind lex_scan and LineLexMap, so both follow the same
// rules by construction. It walks text[0..len) as a small state machine:
//
//   "/*"       comment + 1, at any depth (that is how nesting is counted)
//   "*/"       comment - 1, also at depth 0 (a stray close goes to -1)
//   " or '     comment depth not 0: nothing; else quotes + 1 and the body is
//              skipped to the same quote (a backslash passes over the next
//              character, unless the text ends there); a close: quotes - 1
//   \          at depth 0: consumes a following \ " or ' (so \" opens nothing)
//   { }        at depth 0: brace + 1 / brace - 1
//   anything   ignored; "//" means nothing
//
// A pair is one unit: "/*/" only opens, "*/*" only closes. The recorder is
// told of every change, with the first position p whose counters it gives:
// the counters that a scan of text[0..p) alone would give hold from there
// on, up to the next change. A change is told right behind the unit that
// made it (behind the second character of a pair: the shorter scan that
// ends between the two sees the first alone, and a lone '/' or '*' changes
// nothing); a string body holds the quote open, up to and with its closing
// quote. Between changes nothing is told, so a run of text costs the
// recorder nothing. A recorder that wants them (kCandidates) is also told
// of every '#' and '.' outside string bodies, with the character after it
// ('\0' at the end) and the counters just before it.
//
// In the modern dialect (Modern), "//" at comment depth 0 begins a comment
// of depth 1 that ends with the line: the rest of the text is comment, and
// a "/*" or "*/" in it means nothing. The counters a scan hands back keep
// that depth, as for any text that ends inside a comment; line_comment
// tells that it was a line comment, which the end of the line closes.
// Inside a block comment "//" is text, as it is in C. A quote right behind
// a number's bytes is a digit separator (1'000'000), which opens nothing.
// The scan begins at text[from] (take_carried has taken what the line
// before carried in up to there). A recorder is also told of the quote of
// each string or constant it opens (quote) and of each character a body
// passes over as escaped (escaped): only the one that looks for what a
// line carries on wants them, and for the others they cost nothing.

// The body of a string or character constant whose quote is ch, from
// text[i] on: the position of its closing quote, or len when the text ends
// first. A backslash passes over the character after it, unless the text
// ends there.
template <class Record>
[[gnu::always_inline]] inline int skip_body(const char* text, int i, int len, char ch, const Record& record) {
  while (i < len && text[i] != ch) {
    if (text[i] == '\\') {
      if (i + 1 < len) {
        record.escaped(i + 1);
        i += 2;
      } else {
        i += 1;
      }
    } else {
      i = ch == '"' ? find_any_of(text, i + 1, len, kDoubleQuoted) : find_any_of(text, i + 1, len, kSingleQuoted);
    }
  }
  return i;
}

// Always inlined: each caller keeps the counters in registers (a scan that
// is called updates them in memory at every change).
template <bool Modern, class Record>
[[gnu::always_inline]] inline void scan(const char* text, int len, LexCounters& c, const Record& record,
                                        bool* line_comment = nullptr, int from = 0) {
  const auto& kStops = stops_for<Record::kCandidates>();
  int i = from;
  // Modern dialect: where the last string or character constant ended, the
  // earliest place a number that holds a quote can begin.
  int token_from = from;
  while (i < len) {
    const char ch = text[i];
    if (!kStops.member[static_cast<unsigned char>(ch)]) {
      i = find_any_of(text, i + 1, len, kStops);
      continue;
    }
    const bool has_next = i + 1 < len;
    const char next = has_next ? text[i + 1] : '\0';

    if (Modern && ch == '/' && has_next && next == '/' && c.comment == 0) {
      c.comment = 1;
      record.changed(i + 2, c);
      if (line_comment) *line_comment = true;
      // The rest is comment, at depth 1: every '.' in it is a candidate.
      if (Record::kCandidates) {
        for (int p = i + 2; p < len; ++p)
          if (text[p] == '.') record.candidate('.', p + 1 < len ? text[p + 1] : '\0', c);
      }
      i = len;
    } else if (ch == '/' && has_next && next == '*') {
      c.comment = step(c.comment, +1);
      i += 2;
      record.changed(i, c);
    } else if (ch == '*' && has_next && next == '/') {
      c.comment = step(c.comment, -1);
      i += 2;
      record.changed(i, c);
    } else if ((ch == '"' || ch == '\'') && c.comment == 0) {
      if (Modern && ch == '\'' && pp_number::is_digit_separator(text, token_from, i)) {
        ++i;
        continue;
      }
      c.quotes = step(c.quotes, +1);
      record.quote(ch);
      ++i;
      record.changed(i, c);
      i = skip_body(text, i, len, ch, record);
      if (i < len) {  // the closing quote
        c.quotes = step(c.quotes, -1);
        ++i;
        record.changed(i, c);
        if (Modern) token_from = i;
      }
    } else if (ch == '\\' && c.comment == 0) {
      if (has_next && (next == '\\' || next == '"' || next == '\''))
        i += 2;
      else
        ++i;
    } else if (ch == '{' && c.comment == 0) {
      c.brace = step(c.brace, +1);
      ++i;
      record.changed(i, c);
    } else if (ch == '}' && c.comment == 0) {
      c.brace = step(c.brace, -1);
      ++i;
      record.changed(i, c);
    } else if (Record::kCandidates && (ch == '#' || ch == '.')) {
      record.candidate(ch, next, c);
      ++i;
    } else {
      ++i;
    }
  }
}

// The counters a line begins with: its start's depths, no quote, and what
// the carry opens there: a "//" comment's depth 1, or a quote.
inline LexCounters opened_by_carry(const LexCounters& start) {
  LexCounters c = start;
  c.quotes = 0;
  c.carry = kCarryNone;
  const int kind = start.carry & kCarryKind;
  if (kind == kCarryLineComment)
    c.comment = 1;
  else if (kind != kCarryNone)
    c.quotes = 1;
  return c;
}

// Modern dialect: the part of a line that what the line before carried in
// (carry, not kCarryNone) fills, with c as the line begins
// (opened_by_carry): the whole line for a "//" comment (line_comment set),
// or the string or constant up to its closing quote. Gives where the
// ordinary scan goes on. Out of line: few lines begin so.
template <class Record>
[[gnu::noinline]] int take_carried(const char* text, int len, LexCounters& c, const Record& record, int carry,
                                   bool* line_comment) {
  const int kind = carry & kCarryKind;
  if (kind == kCarryLineComment) {
    if (line_comment) *line_comment = true;
    if (Record::kCandidates) {
      for (int p = 0; p < len; ++p)
        if (text[p] == '.') record.candidate('.', p + 1 < len ? text[p + 1] : '\0', c);
    }
    return len;
  }
  const char quote = kind == kCarryString ? '"' : '\'';
  record.quote(quote);
  int i = 0;
  if ((carry & kCarryEscape) && len > 0) {
    record.escaped(0);
    i = 1;
  }
  i = skip_body(text, i, len, quote, record);
  if (i == len) return len;
  c.quotes = step(c.quotes, -1);  // the closing quote
  ++i;
  record.changed(i, c);
  return i;
}

// What a modern scan of a line tells beyond its counters, for what the line
// carries on: the quote of the last string or constant it opened, and the
// last character a body passed over as escaped.
struct CarryRecord {
  static constexpr bool kCandidates = false;
  mutable char last_quote = 0;
  mutable int last_escaped = -1;
  void changed(int, const LexCounters&) const {}
  void candidate(char, char, const LexCounters&) const {}
  void quote(char ch) const { last_quote = ch; }
  void escaped(int p) const { last_escaped = p; }
};

}  // namespace

void lex_scan(const char* text, int len, LexCounters& c) { scan<false>(text, len, c, NoRecord{}); }

void lex_scan(const char* text, int len, LexCounters& c, Dialect dialect, bool* line_comment) {
  if (line_comment) *line_comment = false;
  if (dialect == Dialect::kModern) {
    const int carry = c.carry;
    int from = 0;
    if (carry != kCarryNone) {
      c = opened_by_carry(c);
      from = take_carried(text, len, c, NoRecord{}, carry, line_comment);
    }
    scan<true>(text, len, c, NoRecord{}, line_comment, from);
  } else {
    c.carry = kCarryNone;
    scan<false>(text, len, c, NoRecord{});
  }
}

std::int16_t carry_into_next(const LexCounters& start, const char* text, int len, bool line_comment,
                             bool quote_open) {
  int b = len;
  while (b > 0 && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  if (b == 0 || text[b - 1] != '\\') return kCarryNone;
  if (line_comment) return kCarryLineComment;
  if (!quote_open) return kCarryNone;
  // The string or constant open at the end: the line scanned once more,
  // for its quote and its escapes (a line that ends so is rare).
  const CarryRecord record;
  LexCounters c = opened_by_carry(start);
  int from = 0;
  if (start.carry != kCarryNone) from = take_carried(text, len, c, record, start.carry, nullptr);
  scan<true>(text, len, c, record, nullptr, from);
  int carry = record.last_quote == '"' ? kCarryString : kCarryCharacter;
  // The join is the backslash at b - 1; when the body passed over it as
  // escaped, the backslash before it escapes the next line's first byte.
  if (record.last_escaped == b - 1) carry |= kCarryEscape;
  return static_cast<std::int16_t>(carry);
}

bool ends_in_backslash(const char* text, int len) {
  // Blanks after the backslash are taken as the compilers take them: the
  // line is continued all the same.
  while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '\t')) --len;
  return len > 0 && text[len - 1] == '\\';
}

LexCounters lexical_state_at(const LexCounters& start, const char* text, int position, Dialect dialect) {
  LexCounters c = start;
  c.quotes = 0;
  lex_scan(text, position, c, dialect);
  return c;
}

struct LexMapRecorder {
  static constexpr bool kCandidates = true;
  LineLexMap& map;
  void changed(int position, const LexCounters& c) const { map.add(position, c); }
  // A '.' with no letter behind it is a word of one character, which no
  // directive is: only a '#' or a '.' and a letter can begin one.
  void candidate(char ch, char next, const LexCounters& c) const {
    if (is_directive_start(ch, c) && (ch == '#' || ascii::is_letter(next))) map.directive_start_ = true;
  }
  void quote(char) const {}
  void escaped(int) const {}
};

void LineLexMap::grow() {
  // Doubling: a line of n changes costs at most log2(n / kCapacity)
  // allocations, and the block stays for later lines.
  const int grown = capacity_ * 2;
  std::unique_ptr<Change[]> block(new Change[static_cast<std::size_t>(grown)]);
  std::copy(changes_, changes_ + count_, block.get());
  heap_ = std::move(block);
  changes_ = heap_.get();
  capacity_ = grown;
}

inline LexCounters LineLexMap::begin_build(const LexCounters& start, int len) {
  len_ = len < 0 ? 0 : len;
  start_ = start;
  LexCounters c = start;
  c.quotes = 0;
  c.carry = kCarryNone;
  // Position 0 always opens the first change, so every position has one at
  // or before it (the map always has room for one).
  changes_[0] = Change{0, c.brace, c.comment, c.quotes};
  count_ = 1;
  line_comment_ = false;
  directive_start_ = false;
  return c;
}

[[gnu::noinline]] std::uint64_t LineLexMap::build_classic(const LexCounters& start, const char* text, int len) {
  LexCounters c = begin_build(start, len);
  scan<false>(text, len_, c, LexMapRecorder{*this});
  return pack(c);
}

[[gnu::noinline]] std::uint64_t LineLexMap::build_modern(const LexCounters& start, const char* text, int len) {
  if (start.carry != kCarryNone) return build_carried(start, text, len);
  LexCounters c = begin_build(start, len);
  scan<true>(text, len_, c, LexMapRecorder{*this}, &line_comment_);
  return pack(c);
}

[[gnu::noinline]] std::uint64_t LineLexMap::build_carried(const LexCounters& start, const char* text, int len) {
  begin_build(start, len);
  // The line begins inside what the line before carried in.
  LexCounters c = opened_by_carry(start);
  changes_[0] = Change{0, c.brace, c.comment, c.quotes};
  const int from = take_carried(text, len_, c, LexMapRecorder{*this}, start.carry, &line_comment_);
  scan<true>(text, len_, c, LexMapRecorder{*this}, &line_comment_, from);
  return pack(c);
}

int LineLexMap::change_index(int position) const {
  if (position < 0) position = 0;
  if (position > len_) position = len_;
  // The last change at or before the position.
  const Change* const first = changes_;
  const Change* const past = std::upper_bound(
      first + 1, first + count_, position,
      [](int p, const Change& ch) { return p < ch.position; });
  return static_cast<int>(past - first) - 1;
}

bool is_directive_start(char ch, const LexCounters& c) {
  if (ch == '#') return c.comment == 0 && c.quotes == 0;
  if (ch == '.') return c.comment == 1;
  return false;
}

bool is_directive_start(const LexCounters& start, const char* text, int position, Dialect dialect) {
  const char ch = text[position];
  if (ch != '#' && ch != '.') return false;
  return is_directive_start(ch, lexical_state_at(start, text, position, dialect));
}
