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
// that depth, as for any text that ends inside a comment; the scan's end
// tells that it was a line comment, which the end of the line closes.
// Inside a block comment "//" is text, as it is in C. A quote right behind
// a number's bytes is a digit separator (1'000'000), which opens nothing.
// What the line before carries in (carry) is taken first: the line begins
// inside that "//" comment, which then fills it, or inside that string or
// character constant (its first character escaped when the carry says so).
// The counters c come in as the line begins (opened_by_carry).

// The body of a string or character constant whose quote is ch, from
// text[i] on: the position of its closing quote, or len when the text ends
// first. A backslash passes over the character after it, unless the text
// ends there; escaped (Modern) takes the place of each character passed
// over so.
template <bool Modern>
inline int skip_body(const char* text, int i, int len, char ch, int& escaped) {
  while (i < len && text[i] != ch) {
    if (text[i] == '\\') {
      if (i + 1 < len) {
        if (Modern) escaped = i + 1;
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

template <bool Modern, class Record>
void scan(const char* text, int len, LexCounters& c, const Record& record, ScanEnd* end = nullptr,
          int carry = kCarryNone) {
  const auto& kStops = stops_for<Record::kCandidates>();
  int i = 0;
  // Modern dialect: where the last string or character constant ended, the
  // earliest place a number that holds a quote can begin; the place of the
  // last character a string body passed over as escaped.
  int token_from = 0;
  int escaped = -1;
  bool line_comment = false;
  char open_quote = 0;
  // The rest of the text from `from` on is a "//" comment at depth 1:
  // every '.' in it is a candidate.
  const auto rest_is_line_comment = [&](int from) {
    line_comment = true;
    if (Record::kCandidates) {
      for (int p = from; p < len; ++p)
        if (text[p] == '.') record.candidate('.', p + 1 < len ? text[p + 1] : '\0', c);
    }
    i = len;
  };
  if constexpr (Modern) {
    const int kind = carry & kCarryKind;
    if (kind == kCarryLineComment) {
      rest_is_line_comment(0);
    } else if (kind != kCarryNone) {
      const char quote = kind == kCarryString ? '"' : '\'';
      if ((carry & kCarryEscape) && len > 0) {
        escaped = 0;
        i = 1;
      }
      i = skip_body<Modern>(text, i, len, quote, escaped);
      if (i < len) {  // the closing quote
        c.quotes = step(c.quotes, -1);
        ++i;
        record.changed(i, c);
        token_from = i;
      } else {
        open_quote = quote;
      }
    }
  }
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
      rest_is_line_comment(i + 2);
    } else if (ch == '/' && has_next && next == '*') {
      c.comment = step(c.comment, +1);
      i += 2;
      record.changed(i, c);
    } else if (ch == '*' && has_next && next == '/') {
      c.comment = step(c.comment, -1);
      i += 2;
      record.changed(i, c);
    } else if (Modern && ch == '\'' && c.comment == 0 && pp_number::is_digit_separator(text, token_from, i)) {
      ++i;
    } else if ((ch == '"' || ch == '\'') && c.comment == 0) {
      c.quotes = step(c.quotes, +1);
      ++i;
      record.changed(i, c);
      i = skip_body<Modern>(text, i, len, ch, escaped);
      if (i < len) {  // the closing quote
        c.quotes = step(c.quotes, -1);
        ++i;
        record.changed(i, c);
        if (Modern) token_from = i;
      } else if (Modern) {
        open_quote = ch;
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
  if (Modern && end) {
    end->line_comment = line_comment;
    end->open_quote = open_quote;
    end->escaped = escaped;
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

}  // namespace

void lex_scan(const char* text, int len, LexCounters& c) { scan<false>(text, len, c, NoRecord{}); }

void lex_scan(const char* text, int len, LexCounters& c, Dialect dialect, ScanEnd* end) {
  if (end) *end = ScanEnd{};
  if (dialect == Dialect::kModern) {
    const int carry = c.carry;
    c = opened_by_carry(c);
    scan<true>(text, len, c, NoRecord{}, end, carry);
  } else {
    c.carry = kCarryNone;
    scan<false>(text, len, c, NoRecord{});
  }
}

std::int16_t carry_into_next(const char* text, int len, const ScanEnd& end) {
  int b = len;
  while (b > 0 && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  if (b == 0 || text[b - 1] != '\\') return kCarryNone;
  if (end.line_comment) return kCarryLineComment;
  if (end.open_quote == 0) return kCarryNone;
  int carry = end.open_quote == '"' ? kCarryString : kCarryCharacter;
  // The join is the backslash at b - 1; when the body passed over it as
  // escaped, the backslash before it escapes the next line's first byte.
  if (end.escaped == b - 1) carry |= kCarryEscape;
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

inline LexCounters LineLexMap::begin_build(const LexCounters& start, int len, bool modern) {
  len_ = len < 0 ? 0 : len;
  start_ = start;
  LexCounters c = start;
  c.quotes = 0;
  c.carry = kCarryNone;
  if (modern) {
    c = opened_by_carry(start);
  } else {
    start_.carry = kCarryNone;  // only the modern dialect carries anything across lines
  }
  // Position 0 always opens the first change, so every position has one at
  // or before it (the map always has room for one).
  changes_[0] = Change{0, c.brace, c.comment, c.quotes};
  count_ = 1;
  end_ = ScanEnd{};
  directive_start_ = false;
  return c;
}

[[gnu::noinline]] std::uint64_t LineLexMap::build_classic(const LexCounters& start, const char* text, int len) {
  LexCounters c = begin_build(start, len, false);
  scan<false>(text, len_, c, LexMapRecorder{*this});
  return pack(c);
}

[[gnu::noinline]] std::uint64_t LineLexMap::build_modern(const LexCounters& start, const char* text, int len) {
  LexCounters c = begin_build(start, len, true);
  scan<true>(text, len_, c, LexMapRecorder{*this}, &end_, start.carry);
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
