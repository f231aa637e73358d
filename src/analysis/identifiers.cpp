#include "analysis/identifiers.h"

#include <array>
#include <cstring>
#include <string_view>

#include "analysis/directives.h"
#include "analysis/keywords.h"
#include "analysis/lexer.h"
#include "analysis/pp_number.h"
#include "platform/ascii.h"

namespace {

// Character classes of the scan (platform/ascii.h): an identifier begins
// with a letter or '_' and goes on with letters, digits and '_'; space
// characters are skipped between a name and its '(' and inside the
// parenthesis walk.
using ascii::is;
using ascii::kDigit;
using ascii::kIdentPart;
using ascii::kIdentStart;
using ascii::kSpace;

int skip_spaces(const char* text, int len, int i) {
  while (i < len && is(text[i], kSpace)) ++i;
  return i;
}

int end_of_word(const char* text, int len, int i) {
  while (i < len && is(text[i], kIdentPart)) ++i;
  return i;
}

// The parenthesis walk from the '(' at open: each character taken counts
// '(' up and ')' down, space characters after it are skipped, and the walk
// stops at the end of the line or when the count is back at 0. Gives the
// position where it stopped (len for the end of the line). Strings and
// comments are not looked into: only parentheses count.
int walk_parentheses(const char* text, int len, int open) {
  int depth = 0;
  int i = open;
  while (true) {
    if (text[i] == '(')
      ++depth;
    else if (text[i] == ')')
      --depth;
    i = skip_spaces(text, len, i + 1);
    if (i >= len || depth == 0) return i;
  }
}

// The lexical state of the line before a position, asked for only where an
// identifier needs it. The pipeline hands over the map it built for the
// line; without one, the first question rescans the line's prefix and a
// second one builds the map of the whole line.
struct LazyLex {
  LazyLex(const LexCounters& s, const char* t, int n, const LineLexMap* given, Dialect d)
      : start(s), text(t), len(n), line_map(given), dialect(d) {}

  LexCounters start;
  const char* text;
  int len;
  const LineLexMap* line_map;
  Dialect dialect;
  int asked = 0;
  LineLexMap map;

  LexCounters at(int position) {
    if (line_map) return line_map->at(position);
    if (asked++ == 0) return lexical_state_at(start, text, position, dialect);
    if (asked == 2) map.build(start, text, len, dialect);
    return map.at(position);
  }
  // The map of the whole line: the one handed over, or one built here.
  const LineLexMap& whole() {
    if (line_map) return *line_map;
    if (asked < 2) {
      asked = 2;
      map.build(start, text, len, dialect);
    }
    return map;
  }
  // Where the stretch of one lexical state that holds text[position]
  // begins: no token that ends in it begins before.
  int stretch_start(int position) {
    const LineLexMap& m = whole();
    return m.change_position(m.change_index(position));
  }
};

// What one scan of a line needs to know as it goes. Made by a constructor:
// made as an aggregate, the whole record (the lexer's map inside it too)
// was filled with zeros first, a few hundred bytes a line.
struct LineScan {
  LineScan(IdentifierSink& s, const IdentifierScan& in, bool is_modern)
      : sink(s),
        text(in.text),
        len(in.len),
        lex(in.start, in.text, in.len, in.map, in.dialect),
        modern(is_modern),
        directive_line(is_modern && in.directive_line),
        continued_directive(is_modern && in.continued_directive),
        report_names(in.mode != 0),
        start_brace(in.start.brace),
        macro_name(-1) {}

  IdentifierSink& sink;
  const char* text;
  int len;
  LazyLex lex;
  bool modern;
  // Modern dialect: a preprocessor line (no function header, braces that
  // move nothing), one that goes on with the line before (no '#' in it
  // begins a directive).
  bool directive_line;
  bool continued_directive;
  bool report_names;  // a cross-reference is kept (mode not 0)
  int start_brace;    // the brace depth the line began with
  // Modern dialect: where the name that a "#define" of the line defines
  // begins (-1: none found yet).
  int macro_name;
};

// The end of the blanks at text[i] (modern dialect: "# include" is
// "#include"), or i itself in the classic one.
int skip_hash_blanks(const char* text, int len, int i, bool modern) {
  if (modern)
    while (i < len && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}

// Where the blanks before text[i] begin (modern dialect), or i itself;
// at least 1 when i is.
int skip_back_hash_blanks(const char* text, int i, bool modern) {
  if (modern)
    while (i > 1 && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
  return i;
}

// Step 3 for the identifier text[start..end), whose next character that is
// not a space stands at p: the tests, a function header at depth 0, and the
// report of the name.
void examine(LineScan& ls, int start, int end, int p, bool seen_hash,
             const LexCounters* known = nullptr) {
  const std::string_view name(ls.text + start, static_cast<std::size_t>(end - start));
  // A macro's name is a function's only when '(' follows it at once
  // (#define F(x)); "#define F (x)" defines F as (x).
  bool called = p < ls.len && ls.text[p] == '(';
  if (start == ls.macro_name) called = end < ls.len && ls.text[end] == '(';
  const LexCounters before = known ? *known : ls.lex.at(start);
  if (before.comment != 0 || before.quotes != 0) return;
  if (!ls.modern) {
    if (is_keyword(name)) return;
  } else if (is_modern_keyword(name) || name == "defined") {
    return;  // the preprocessor's operator is no identifier either
  }

  // A preprocessor line holds no function header (modern dialect): what
  // looks like one is a macro's name or part of its body. Its braces move
  // nothing, so its names stand at the depth the line began with.
  if (ls.directive_line) {
    if (ls.report_names) ls.sink.identifier(name, called, ls.start_brace);
    return;
  }
  if (called && before.brace == 0) {
    const int stop = walk_parentheses(ls.text, ls.len, p);
    ls.sink.function_header(name, stop < ls.len && ls.text[stop] == ';', seen_hash);
  }
  // Without a cross-reference no name is stored: the call to the sink
  // (virtual, one per identifier) is left out.
  if (ls.report_names) ls.sink.identifier(name, called, before.brace);
}

// Modern dialect: whether text[i] stands outside comments and strings.
bool outside(LineScan& ls, int i) {
  const LexCounters c = ls.lex.at(i);
  return c.comment == 0 && c.quotes == 0;
}

// Modern dialect: where the name that a "#define" whose word ends at
// text[from] defines begins: the first identifier behind it outside
// comments and strings (numbers passed over whole); -1 when there is none.
int macro_name_after(LineScan& ls, int from) {
  for (int i = from; i < ls.len;) {
    if (is(ls.text[i], kIdentStart) && outside(ls, i)) return i;
    i = pp_number::starts_at(ls.text, i, ls.len) ? pp_number::end_at(ls.text, i, ls.len) : i + 1;
  }
  return -1;
}

// A '#' at text[i]: notes it, and gives the position after its word, or -1
// when the word makes it an "#include", which ends the line's scan. The
// word is never offered. Classic: the word is "include" exactly, wherever
// the '#' stands (in a comment or a string too). Modern: the '#' stands
// outside comments and strings (the caller sees to it), and its word is an
// "#include" or a "#define" as the directive scan reads them (#INCLUDE,
// #inc, # include), none on a line that goes on with a preprocessor line;
// the name after a "#define" is noted. The modern reading is kept out of
// line (modern_hash_word), so that the classic walk stays as small.
[[gnu::noinline]] int modern_hash_word(LineScan& ls, int i) {
  const int from = skip_hash_blanks(ls.text, ls.len, i + 1, true);
  const int end = end_of_word(ls.text, ls.len, from);
  if (ls.continued_directive) return end;
  int word_end = 0;
  const int code = hash_directive_at(ls.text, ls.len, i, Dialect::kModern, word_end);
  if (code == kDirectiveHashInclude) return -1;
  if (code == kDirectiveHashDefine && ls.macro_name < 0) ls.macro_name = macro_name_after(ls, end);
  return end;
}

inline int hash_word(LineScan& ls, int i, bool& seen_hash) {
  seen_hash = true;
  if (ls.modern) return modern_hash_word(ls, i);
  const int from = i + 1;
  const int end = end_of_word(ls.text, ls.len, from);
  if (std::string_view(ls.text + from, static_cast<std::size_t>(end - from)) == "include") return -1;
  return end;
}

// The walk over every identifier of text[from..to), in order, all of which
// stand in the same lexical state (given, or asked of the lexer per
// identifier when none is). Gives false when an "#include" ended it.
// Modern: the dialect (ls.modern), as a constant of the walk, which is
// the inner loop of the scan.
template <bool Modern>
bool scan_range(LineScan& ls, int from, int to, bool& seen_hash, const LexCounters* known) {
  const char* text = ls.text;
  const int len = ls.len;
  int i = from;
  while (i < to) {
    const char c = text[i];
    if (c == '#') {
      i = hash_word(ls, i, seen_hash);
      if (i < 0) return false;
      continue;
    }
    if (!is(c, kIdentStart)) {
      // Modern dialect: a number is passed over whole (0x1FULL, 1e5f,
      // 1'000); classic passes over a digit, so that 0x1F gives x1F, 10L
      // gives L and 1e5 gives e5. (The byte that begins a number is a digit
      // or a '.', which most bytes here are not: one test of the class
      // first.)
      if (Modern && (is(c, kDigit) || c == '.') && pp_number::starts_at(text, i, len))
        i = pp_number::end_at(text, i, len);
      else
        ++i;
      continue;
    }
    const int start = i;
    i = end_of_word(text, len, i);
    examine(ls, start, i, skip_spaces(text, len, i), seen_hash, known);
  }
  return true;
}

// The walk over every identifier, in order. Gives false when an "#include"
// ended it. With the line's map (always in the modern dialect), the line is
// taken stretch by stretch: the
// lexical state holds still between two changes, and a change never falls
// inside a word. In a comment or a string no identifier is offered, so
// there only the '#' words are looked at.
// Modern: the dialect, a constant of the walk (see scan_range).
template <bool Modern>
bool scan_all(LineScan& ls) {
  bool seen_hash = false;
  // The modern dialect's numbers are taken whole, which only the stretches
  // can tell apart from the digits of a character constant ('1'x): its
  // scan always goes by them.
  if (const LineLexMap* map = Modern ? &ls.lex.whole() : ls.lex.line_map) {
    const int changes = map->change_count();
    for (int k = 0; k < changes; ++k) {
      const int from = map->change_position(k);
      const int to = k + 1 < changes ? map->change_position(k + 1) : ls.len;
      if (from >= to) continue;
      const LexCounters state = map->change_counters(k);
      if (state.comment == 0 && state.quotes == 0) {
        if (!scan_range<Modern>(ls, from, to, seen_hash, &state)) return false;
        continue;
      }
      // Modern dialect: a '#' in a comment or a string is text.
      if (Modern) continue;
      for (const void* h = std::memchr(ls.text + from, '#', static_cast<std::size_t>(to - from)); h;) {
        const int end = hash_word(ls, static_cast<int>(static_cast<const char*>(h) - ls.text), seen_hash);
        if (end < 0) return false;
        h = end < to ? std::memchr(ls.text + end, '#', static_cast<std::size_t>(to - end)) : nullptr;
      }
    }
    return true;
  }
  return scan_range<false>(ls, 0, ls.len, seen_hash, nullptr);
}

// The same walk where only identifiers followed by '(' can have an effect
// (no variables are stored): it goes from '(' to '(' and looks back for the
// identifier that the walk over every identifier would have found there.
// That is the run of letters, digits and '_' before the blanks before the
// '(', from its first letter or '_' on; none when the run is all digits or
// is the word of a '#'. Gives false when an "#include" ended the scan.
bool scan_calls(LineScan& ls) {
  const char* text = ls.text;
  const int len = ls.len;
  // Nothing behind the first "#include" is looked at. A '#' never stands
  // inside an identifier or a '#' word, so the walk over every identifier
  // meets each '#' of the line.
  // (Modern dialect: each '#' outside comments and strings, as the walk
  // over every identifier meets them, and its "#define" names a macro.)
  int limit = len;
  int first_hash = len;
  for (const void* h = std::memchr(text, '#', static_cast<std::size_t>(len)); h;) {
    const int at = static_cast<int>(static_cast<const char*>(h) - text);
    const int from = skip_hash_blanks(text, len, at + 1, ls.modern);
    const int end = end_of_word(text, len, from);
    h = end < len ? std::memchr(text + end, '#', static_cast<std::size_t>(len - end)) : nullptr;
    if (ls.modern && !outside(ls, at)) continue;
    if (first_hash == len) first_hash = at;
    bool ignored = false;
    if (hash_word(ls, at, ignored) < 0) {
      limit = at;
      break;
    }
  }

  for (const void* o = std::memchr(text, '(', static_cast<std::size_t>(limit)); o;) {
    const int p = static_cast<int>(static_cast<const char*>(o) - text);
    o = p + 1 < limit ? std::memchr(text + p + 1, '(', static_cast<std::size_t>(limit - p - 1)) : nullptr;
    int end = p;
    while (end > 0 && is(text[end - 1], kSpace)) --end;
    int run = end;
    while (run > 0 && is(text[run - 1], kIdentPart)) --run;
    if (run > 0 && text[skip_back_hash_blanks(text, run, ls.modern) - 1] == '#')
      continue;  // a preprocessor word
    int start = run;
    while (start < end && !is(text[start], kIdentStart)) ++start;
    if (start == end) continue;  // no word, or digits only
    // Modern dialect: the letters of a number (0x1f, 1.5e3f, 1e+f) are no
    // name; only a run right behind a byte that joins a number's letters to
    // what is before them can be part of one that began earlier.
    if (ls.modern && (start != run || (run > 0 && pp_number::is_joint(text[run - 1]) &&
                                       pp_number::reaches(text, ls.lex.stretch_start(run), run))))
      continue;
    examine(ls, start, end, p, first_hash < start);
  }
  return limit == len;
}

}  // namespace

bool scan_identifiers(const IdentifierScan& in, IdentifierSink& sink) {
  if (!identifiers_can_matter(in.mode, in.start.brace, in.end_brace, in.text, in.len)) return false;

  const bool modern = in.dialect == Dialect::kModern;
  LineScan ls(sink, in, modern);
  // Where no variable is stored, an identifier not followed by '(' has no
  // effect at all: only the calls need looking at.
  const bool variables = in.mode == 1 || in.mode == 3;
  if (!variables) return scan_calls(ls);
  return modern ? scan_all<true>(ls) : scan_all<false>(ls);
}
