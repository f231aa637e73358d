#include "analysis/identifiers.h"

#include <array>
#include <string_view>

#include "analysis/keywords.h"
#include "analysis/lexer.h"
#include "run/context.h"
#include "run/state.h"
#include "xref/store.h"

namespace {

// Character classes of the scan, ASCII only (bytes of 128 and above belong
// to none): an identifier begins with a letter or '_' and goes on with
// letters, digits and '_'; space characters are skipped between a name and
// its '(' and inside the parenthesis walk.
enum : std::uint8_t { kIdentStart = 1, kIdentPart = 2, kSpace = 4 };

constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kIdentStart | kIdentPart;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kIdentStart | kIdentPart;
  t['_'] = kIdentStart | kIdentPart;
  for (int c = '0'; c <= '9'; ++c) t[c] = kIdentPart;
  for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[c] = kSpace;
  return t;
}();

bool is(char c, std::uint8_t cls) { return (kClass[static_cast<unsigned char>(c)] & cls) != 0; }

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

// The lexical map of the line, built at the first identifier that needs it:
// most identifiers without -C are never asked about.
struct LazyMap {
  const Run& run;
  const char* text;
  int len;
  LineLexMap map;
  bool built = false;

  LexCounters at(int position) {
    if (!built) {
      map.build(run, text, len);
      built = true;
    }
    return map.at(position);
  }
};

}  // namespace

void begin_function(Run& run, std::string_view name) {
  if (run.st.show_function) run.st.current_function.assign(name);
  // Earlier copies stay: references recorded before point at them.
  renew_xref_function_name(run, name);
}

void scan_identifiers(Run& run, char* text, int len, std::uint16_t file_line) {
  ListingState& st = run.st;
  // Memory ran out: no identifier is offered and no definition recognised
  // until a later -C switch.
  if (st.opt.xref_mode < 0) return;
  const int mode = st.opt.xref_mode;
  // Whether record_reference would store a variable: when not, an
  // identifier that is not followed by '(' has no effect at all and is
  // passed over without asking for its lexical state. (One followed by '('
  // may begin a definition, which is looked for in every mode.)
  const bool record_variables = mode == 1 || mode == 3;

  LazyMap lex{run, text, len, {}, false};
  bool seen_hash = false;
  int i = 0;
  while (i < len) {
    const char c = text[i];
    if (c == '#') {
      // The preprocessor word is never offered; "include" (wherever the '#'
      // stands, in a comment or a string too) ends the line's scan at once.
      seen_hash = true;
      const int end = end_of_word(text, len, i + 1);
      if (std::string_view(text + i + 1, static_cast<std::size_t>(end - i - 1)) == "include")
        return;
      i = end;
      continue;
    }
    if (!is(c, kIdentStart)) {
      ++i;  // digits too: 0x1F gives x1F, 10L gives L, 1e5 gives e5
      continue;
    }

    const int start = i;
    const int end = end_of_word(text, len, i);
    i = end;
    const std::string_view name(text + start, static_cast<std::size_t>(end - start));
    const int p = skip_spaces(text, len, end);
    const bool called = p < len && text[p] == '(';
    if (!called && !record_variables) continue;

    const LexCounters before = lex.at(start);
    if (before.comment != 0 || before.quotes != 0) continue;
    if (is_keyword(name)) continue;

    if (called && before.brace == 0) {
      const int stop = walk_parentheses(text, len, p);
      if (stop < len && text[stop] == ';') {
        st.xref.in_function = 0;  // a declaration
      } else {
        st.xref.in_function = 1;
        begin_function(run, name);
        if (!seen_hash && st.opt.page_before_function && !st.at_page_top)
          st.page_before_pending = 1;
      }
    }
    record_reference(run, name, called ? 1 : 0, file_line, before.brace);
  }

  // The line began inside braces and ends outside all of them: whatever was
  // open at file scope (a body, a struct, an initialiser) is closed.
  if (st.line_start_brace_depth != 0 && st.brace_depth == 0) {
    if (st.xref.in_function && st.opt.page_after_function && !st.at_page_top)
      st.page_after_pending = 1;
    st.xref.in_function = 0;
    st.current_function.clear();
  }
}
