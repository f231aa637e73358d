#include "analysis/directives.h"

#include <cstdio>
#include <cstring>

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

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void pass_one(Run& run, int code, std::string_view word, std::string_view text) {
  ListingState& st = run.st;
  const int page_width = run.set.WIDTH - run.set.MARGIN;
  switch (code) {
    case kDirectivePage: st.page_after_pending = 1; break;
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

// Reads the word at copy[position] (a '#' or '.' and the letters right
// behind it, lowered in the copy itself), classifies it and acts for the
// pass. The word is held whole, whatever its length.
void handle_directive(Run& run, char* copy, int len, int position, int pass) {
  int end = position + 1;
  while (end < len && is_letter(copy[end])) {
    if (copy[end] <= 'Z') copy[end] = static_cast<char>(copy[end] - 'A' + 'a');
    ++end;
  }
  const std::string_view word(copy + position, end - position);
  const std::string_view text(copy + end, len - end);

  const int code = classify_directive(word);
  if (code == kDirectiveNone) return;
  if (pass == 1) {
    pass_one(run, code, word, text);
  } else if (pass == 2) {
    const FileLevel& level = run.st.level();
    pass_two(run, code,
             level.has_unmarked && level.unmarked.len == len
                 ? std::string_view(level.unmarked.text + end, len - end)
                 : text);
  }
}

}  // namespace

int classify_directive(std::string_view word) {
  if (word.size() <= 1) return kDirectiveNone;  // a lone '#' or '.'
  for (const DirectiveName& d : kDirectiveNames)
    if (d.name.starts_with(word)) return d.code;
  return word[0] == '#' ? kDirectiveNone : kDirectiveUnknown;
}

void directive_pass(Run& run, const SourceLine& line, int pass) {
  const int len = line.len;
  // Most lines hold neither character: they cost two memchr and no more.
  if (len <= 0 || (!std::memchr(line.text, '#', len) && !std::memchr(line.text, '.', len)))
    return;

  // The pass works on a copy of its own: the words are lowered in it, and
  // the texts handed on point into it. The copy and its map belong to the
  // file level, since pass 2 recurses into an include file while its own
  // copy is still being searched.
  FileLevel& level = run.st.level();
  char* const copy = level.pass_copy;
  std::memcpy(copy, line.text, static_cast<std::size_t>(len));
  copy[len] = '\0';

  // Built at the first candidate, from the snapshots in force; built again
  // if a directive changed them (an include switch leaves those of the
  // include file's last line), so every answer is what lexical_state_at
  // would give at that moment.
  LineLexMap& map = level.pass_map;
  bool built = false;
  std::int16_t built_brace = 0, built_comment = 0;

  for (int i = 0; i < len; ++i) {
    const char ch = copy[i];
    if (ch != '#' && ch != '.') continue;
    if (!built || built_brace != run.st.line_start_brace_depth ||
        built_comment != run.st.line_start_comment_depth) {
      built_brace = run.st.line_start_brace_depth;
      built_comment = run.st.line_start_comment_depth;
      map.build(run, copy, len);
      built = true;
    }
    // Every candidate is examined, also those inside an earlier directive's
    // word or text, so several directives on a line act in their order.
    if (is_directive_start(ch, map.at(i))) handle_directive(run, copy, len, i, pass);
  }
}
