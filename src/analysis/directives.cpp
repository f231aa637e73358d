#include "analysis/directives.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "analysis/byte_search.h"
#include "analysis/includes.h"
#include "analysis/lexer.h"
#include "output/header.h"
#include "run/context.h"
#include "run/diagnostics.h"
#include "run/state.h"

namespace {

// The directive names in the order they are tried: a word selects the first
// name that begins with it, so the order decides the abbreviations (.n is
// .nolist, not .noinclude; .l is .list, not .lzero or .lib). .c, .h and .lib
// are here only so that file names written in comments (util.c) are not
// taken for unknown directives.
struct DirectiveName {
  std::string_view name;
  int code;
};
constexpr DirectiveName kDirectiveNames[] = {
    {".page", kDirectivePage},
    {".title", kDirectiveTitle},
    {".subtitle", kDirectiveSubtitle},
    {".nolist", kDirectiveNolist},
    {".list", kDirectiveList},
    {".include", kDirectiveInclude},
    {".noinclude", kDirectiveNoinclude},
    {".functions", kDirectiveFunctions},
    {".nofunctions", kDirectiveNofunctions},
    {".author", kDirectiveAuthor},
    {".lzero", kDirectiveLzero},
    {".nolzero", kDirectiveNolzero},
    {".c", kDirectiveNone},
    {".h", kDirectiveNone},
    {".lib", kDirectiveNone},
    {"#include", kDirectiveHashInclude},
    {"#define", kDirectiveHashDefine},
};

// Where the '#' names begin; every name after it is one, none before it.
constexpr std::size_t kFirstHashName = [] {
  std::size_t k = 0;
  while (k < std::size(kDirectiveNames) && kDirectiveNames[k].name[0] != '#') ++k;
  return k;
}();
static_assert([] {
  for (std::size_t k = kFirstHashName; k < std::size(kDirectiveNames); ++k)
    if (kDirectiveNames[k].name[0] != '#') return false;
  return true;
}(), "the '#' names close the table");

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void pass_one(Run& run, int code, std::string_view word, std::string_view text) {
  ListingState& st = run.st;
  const int page_width = run.set.WIDTH - run.set.MARGIN;
  switch (code) {
    case kDirectivePage: run.page.page_after_pending = true; break;
    case kDirectiveTitle: push_text(st.title_stack, text, page_width); break;
    case kDirectiveSubtitle: push_text(st.subtitle_stack, text, page_width); break;
    case kDirectiveList: st.list_source = 1; break;
    case kDirectiveInclude: st.list_includes = 1; break;
    case kDirectiveNoinclude: st.list_includes = 0; break;
    case kDirectiveFunctions:
      st.show_function = 1;
      st.current_function.clear();
      break;
    case kDirectiveNofunctions:
      st.show_function = 0;
      st.current_function.clear();
      break;
    // The author fills the left half of its header line (the function
    // name takes the right half), behind "Author: ".
    case kDirectiveAuthor: push_text(st.author_stack, text, page_width / 2 - 8); break;
    case kDirectiveLzero: st.lzero = 1; break;
    case kDirectiveNolzero: st.lzero = 0; break;
    // A macro that expands to a brace must not move the nesting.
    case kDirectiveHashDefine: st.brace_depth = st.line_start_brace_depth; break;
    case kDirectiveUnknown:
      report(run, kWhat, "Unknown directive: ");
      std::fprintf(run.err, "%.*s - line %u. Ignoring.\n", static_cast<int>(word.size()),
                   word.data(), static_cast<unsigned>(st.listing_line));
      break;
    default: break;  // acts in pass 2, or not a directive
  }
}

// text: the rest of the line behind the word, at the same place in the line
// as it stood before keyword marking (the marks are no part of an include
// name: "#include <float.h>" names FLOAT.H under -H too).
void pass_two(Run& run, int code, std::string_view text) {
  ListingState& st = run.st;
  switch (code) {
    // Acts after its own line was printed, so the .nolist line shows.
    case kDirectiveNolist: st.list_source = 0; break;
    case kDirectiveHashInclude:
      // The switch changes the line-start snapshots; directive_pass notices
      // and answers the rest of the line from the include file's last line.
      if (st.list_includes) switch_to_include(run, text.data(), static_cast<int>(text.size()));
      break;
    default: break;  // acted in pass 1, or not a directive
  }
}

// The longest directive name: a longer word is the beginning of none.
constexpr std::size_t kLongestName = [] {
  std::size_t n = 0;
  for (const DirectiveName& d : kDirectiveNames) n = d.name.size() > n ? d.name.size() : n;
  return n;
}();

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The code of the word at text[position] (a '#' or '.' and the letters right
// behind it, lowered), and in end where the word ends. The word is lowered
// on the side, into word when it fits (the longest name and one more
// character); a longer word is the beginning of no name.
int classify_at(const char* text, int len, int position, int& end, char (&word)[kLongestName + 1]) {
  end = position + 1;
  while (end < len && is_letter(text[end])) ++end;
  const std::size_t n = static_cast<std::size_t>(end - position);
  if (n > kLongestName) return text[position] == '#' ? kDirectiveNone : kDirectiveUnknown;
  word[0] = text[position];
  for (std::size_t k = 1; k < n; ++k) word[k] = lower(text[position + k]);
  return classify_directive(std::string_view(word, n));
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Modern dialect: a '.' at text[i] begins a directive word only at the start
// of a word (first in the line or in its comment, or after a blank), and
// the word must end at a blank, the end of the comment or the end of the
// line; any other '.' is prose ("i.e.", "nvg.unit.no", "1..N").
bool stands_alone(const char* text, int len, int i, int end) {
  const bool starts =
      i == 0 || is_blank(text[i - 1]) ||
      (i >= 2 && text[i - 2] == '/' && (text[i - 1] == '*' || text[i - 1] == '/'));
  if (!starts) return false;
  return end == len || is_blank(text[end]) || (text[end] == '*' && end + 1 < len && text[end + 1] == '/');
}

// Modern dialect: "#", blanks, then "include" or "define" (in any case) is
// that directive as if written without the blanks. Gives its code and in
// end where its word ends, or kDirectiveNone.
int spaced_hash_directive(const char* text, int len, int i, int& end) {
  int j = i + 1;
  while (j < len && is_blank(text[j])) ++j;
  int k = j;
  while (k < len && is_letter(text[k])) ++k;
  char word[8];
  const int n = k - j;
  if (n != 6 && n != 7) return kDirectiveNone;
  for (int m = 0; m < n; ++m) word[m] = lower(text[j + m]);
  const std::string_view w(word, static_cast<std::size_t>(n));
  end = k;
  if (w == "include") return kDirectiveHashInclude;
  if (w == "define") return kDirectiveHashDefine;
  return kDirectiveNone;
}

// Acts for the pass on the directive of the given code whose word runs from
// position to end. The texts handed on point into the line itself: a text
// begins behind its word, and every word before it ends before it, so the
// lowering of words (the one difference a copy would make) never shows in
// a text. Only the word of an unknown directive is shown, lowered.
void handle_directive(Run& run, int code, const char* text, int len, int position, int end,
                      std::string_view lowered, int pass) {
  const std::string_view rest(text + end, static_cast<std::size_t>(len - end));
  if (pass == 1) {
    std::string long_word;
    if (code == kDirectiveUnknown && lowered.empty()) {
      // A word longer than any name: lowered here, whole.
      long_word.assign(text + position, static_cast<std::size_t>(end - position));
      for (char& c : long_word) c = lower(c);
      lowered = long_word;
    }
    pass_one(run, code, lowered, rest);
  } else if (pass == 2) {
    const FileLevel& level = run.st.level();
    pass_two(run, code,
             level.has_unmarked && level.unmarked.len == len
                 ? std::string_view(level.unmarked.text + end, static_cast<std::size_t>(len - end))
                 : rest);
  }
}

// Whether a map answers for a line of len characters from the line-start
// snapshots in force now.
bool map_fits(const Run& run, const LineLexMap& map, int len) {
  const LexCounters start = map.change_counters(0);
  return map.length() == len && start.brace == run.st.line_start_brace_depth &&
         start.comment == run.st.line_start_comment_depth;
}

}  // namespace

int classify_directive(std::string_view word) {
  if (word.size() <= 1) return kDirectiveNone;  // a lone '#' or '.'
  // A name can hold the word only when it is as long and agrees in its first
  // two characters: that test passes over most names without a comparison.
  // The '#' names close the table, so a '#' word starts the walk there.
  for (std::size_t k = word[0] == '#' ? kFirstHashName : 0; k < std::size(kDirectiveNames); ++k) {
    const DirectiveName& d = kDirectiveNames[k];
    if (d.name.size() >= word.size() && d.name[0] == word[0] && d.name[1] == word[1] &&
        d.name.starts_with(word))
      return d.code;
  }
  return word[0] == '#' ? kDirectiveNone : kDirectiveUnknown;
}

bool directive_pass(Run& run, const SourceLine& line, int pass, const LineLexMap* line_map) {
  const int len = line.len;
  const char* const text = line.text;
  // The candidates: every '#' and '.'. Most lines hold neither and cost one
  // search and no more.
  static constexpr unsigned char kCandidateBytes[] = {'#', '.'};
  static constexpr ByteSet<2> kCandidates(kCandidateBytes);
  const int first = find_any_of(text, 0, len, kCandidates);
  if (first >= len) return false;

  // The map belongs to the file level, since pass 2 recurses into an
  // include file while this line is still being searched.
  FileLevel& level = run.st.level();
  const bool modern = run.set.dialect == Dialect::kModern;

  // The map of the line: the caller's while it fits the snapshots in force,
  // else one built here at the first candidate, and built again if a
  // directive changed the snapshots (an include switch leaves those of the
  // include file's last line), so every answer is what lexical_state_at
  // would give at that moment.
  const LineLexMap* map = nullptr;
  std::int16_t map_brace = 0, map_comment = 0;
  bool pass_two_work = false;

  for (int i = first; i < len; i = find_any_of(text, i + 1, len, kCandidates)) {
    const char ch = text[i];
    if (!map || map_brace != run.st.line_start_brace_depth ||
        map_comment != run.st.line_start_comment_depth) {
      map_brace = run.st.line_start_brace_depth;
      map_comment = run.st.line_start_comment_depth;
      if (line_map && map_fits(run, *line_map, len)) {
        map = line_map;
      } else {
        level.pass_map.build(run, text, len);
        map = &level.pass_map;
      }
    }
    // Every candidate is examined, also those inside an earlier directive's
    // word or text, so several directives on a line act in their order.
    if (!is_directive_start(ch, map->at(i))) continue;
    int end = 0;
    char word[kLongestName + 1];
    int code = 0;
    if (modern && ch == '#' && i + 1 < len && is_blank(text[i + 1])) {
      code = spaced_hash_directive(text, len, i, end);
    } else {
      code = classify_at(text, len, i, end, word);
      // Modern dialect: prose is no directive, and an unknown word no mistake.
      if (modern && ch == '.' && (code == kDirectiveUnknown || !stands_alone(text, len, i, end))) continue;
    }
    if (code == kDirectiveNone) continue;
    // A macro continued by backslashes keeps its first line's brace depth
    // to its last line (the lexer holds it there on the lines that follow).
    if (modern && pass == 1 && code == kDirectiveHashDefine && ends_in_backslash(text, len))
      run.st.macro_continues = 1;
    const std::size_t n = static_cast<std::size_t>(end - i);
    handle_directive(run, code, text, len, i, end,
                     n <= kLongestName ? std::string_view(word, n) : std::string_view(), pass);
    if (code == kDirectiveNolist || code == kDirectiveHashInclude) pass_two_work = true;
  }
  return pass_two_work;
}
