#include "run/line_steps.h"

#include <cstdio>
#include <string>

#include "analysis/identifiers.h"
#include "analysis/keywords.h"
#include "output/header.h"
#include "output/listing_output.h"
#include "output/name_uses.h"
#include "platform/visible_text.h"
#include "run/context.h"
#include "run/diagnostics.h"
#include "run/state.h"
#include "run/xref_entries.h"
#include "xref/store.h"

namespace {

void warn(Run& run, const char* text) {
  report(run, kUhOh, text);
  std::fprintf(run.err, "%u. Ignoring.\n", static_cast<unsigned>(run.st.listing_line));
}

// Pass 1's action for a directive: word is its word lowered (shown for an
// unknown one), text the rest of the line behind it, as it stands in the
// line (a text begins behind its word, and every word before it ends before
// it, so the lowering of words never shows in a text).
void pass_one(Run& run, int code, std::string_view word, std::string_view text) {
  ListingState& st = run.st;
  const int page_width = run.set.WIDTH - run.set.MARGIN;
  // The modern dialect shows a heading's tabs as the blanks they stand for.
  const int tab_stops = run.set.dialect == Dialect::kModern ? run.set.TABSTOPS : 0;
  switch (code) {
    case kDirectivePage: run.output.page.page_after_pending = true; break;
    case kDirectiveTitle: {
      TextStack& titles = run.output.head.title_stack;
      push_text(titles, text, page_width, run.set.ENCODING, tab_stops);
      // A title the pages will show is the document's (a PDF's) title too.
      if (!titles.empty() && titles.back().find_first_not_of(' ') != std::string::npos) {
        run.output.listing.device().title_given(titles.back());
      }
      break;
    }
    case kDirectiveSubtitle:
      push_text(run.output.head.subtitle_stack, text, page_width, run.set.ENCODING, tab_stops);
      break;
    case kDirectiveList: st.list_source = true; break;
    case kDirectiveInclude: st.list_includes = true; break;
    case kDirectiveNoinclude: st.list_includes = false; break;
    case kDirectiveFunctions:
      st.show_function = true;
      run.output.head.current_function.clear();
      break;
    case kDirectiveNofunctions:
      st.show_function = false;
      run.output.head.current_function.clear();
      break;
    // The author fills the left half of its header line (the function
    // name takes the right half), behind "Author: ".
    case kDirectiveAuthor:
      push_text(run.output.head.author_stack, text, page_width / 2 - 8, run.set.ENCODING, tab_stops);
      break;
    case kDirectiveLzero: run.output.lzero = true; break;
    case kDirectiveNolzero: run.output.lzero = false; break;
    // A macro that expands to a brace must not move the nesting.
    case kDirectiveHashDefine: st.brace_depth = st.line_start_brace_depth; break;
    case kDirectiveUnknown:
      report(run, kWhat, "Unknown directive: ");
      std::fprintf(run.err, "%s - line %u. Ignoring.\n", visible_text(word).c_str(),
                   static_cast<unsigned>(st.listing_line));
      break;
    default: break;  // acts in pass 2, or not a directive
  }
}

// What the identifier scan reports, applied to the listing: a function's
// start or a declaration changes whether the lines are inside a function
// (and may ask for a page end), every name is offered to the
// cross-reference.
class ListingIdentifiers final : public IdentifierSink {
 public:
  // The line's counts for the store are taken once: nothing in the scan of
  // a line changes them (a memory failure ends the recording for the line).
  // When the listing links names, the output's names take the uses of the
  // names the cross-reference will list, placed in text (the line scanned).
  ListingIdentifiers(Run& run, std::uint16_t file_line, const char* text)
      : run_(run), file_line_(file_line), at_(xref_line(run)), text_(text) {}

  void function_header(std::string_view name, bool declaration, bool after_hash) override {
    ListingState& st = run_.st;
    if (declaration) {
      st.xref.in_function = false;
      return;
    }
    st.xref.in_function = true;
    begin_function(run_, name);
    at_.mode = st.opt.xref_mode;  // negative when the function's name found no room
    if (!after_hash && st.opt.page_before_function && !run_.output.page.at_page_top)
      run_.output.page.page_before_pending = true;
  }
  void identifier(std::string_view name, bool called, int depth) override {
    if (at_.mode <= 0) return;
    XrefStore& store = run_.st.xref;
    const bool listed = record_reference(store, at_, name, called ? 1 : 0, file_line_, depth);
    if (store.ran_out) {
      report_xref_exhaustion(run_);
      at_.mode = run_.st.opt.xref_mode;
    }
    if (listed && run_.output.link_names) note_use(name, called);
  }

 private:
  Run& run_;
  std::uint16_t file_line_;
  XrefLine at_;
  const char* text_;

  // A use of a listed name, noted for the device that links it. Out of
  // line: the scan's calls of the sink stay small enough to be compiled
  // into it.
  [[gnu::noinline]] void note_use(std::string_view name, bool called) {
    run_.output.names.add(at_.lines_read, static_cast<int>(name.data() - text_), name, called);
  }
};

}  // namespace

LexCounters line_start(const Run& run) {
  LexCounters c;
  c.brace = run.st.line_start_brace_depth;
  c.comment = run.st.line_start_comment_depth;
  c.carry = run.st.line_start_carry;
  return c;
}

namespace {

// The modern reading of a line: what the line before carried in, and
// preprocessor lines. A preprocessor line (a '#' first on a line that
// begins outside comments and strings, and every line it goes on into) is
// no part of the file's structure: it keeps the brace depth it began with,
// so a macro body that opens or closes braces never moves the nesting,
// draws no corner of the graph and no "extra }" warning.
LexOutcome lex_modern_line(Run& run, const SourceLine& line, LineLexMap* map) {
  ListingState& st = run.st;
  st.line_start_carry = st.carry;
  st.directive_continued = st.directive_continues;
  const LexCounters start = line_start(run);
  LexOutcome o = lex_line(start, line.text, line.len, map, Dialect::kModern, st.directive_continued);
  // Whether the line begins one: most lines hold no '#' outside comments
  // and strings at all, which the line's map knows already.
  const bool may_begin = map ? map->has_directive_start() : true;
  const bool begins = may_begin && !st.directive_continued && start.carry == kCarryNone && start.comment == 0 &&
                      begins_with_hash(line.text, line.len);
  if (begins) {
    o.end.brace = start.brace;
    o.extra_brace = false;
  }
  st.directive_line = st.directive_continued || begins;
  st.carry = o.end.carry;
  // It goes on into the next line across a backslash-newline, and across
  // the line ends of a comment opened in it (a comment is one blank to C).
  st.directive_continues = st.directive_line && (ends_in_backslash(line.text, line.len) || o.end.comment > 0);
  return o;
}

}  // namespace

void update_lexical_state(Run& run, const SourceLine& line, LineLexMap* map) {
  ListingState& st = run.st;
  st.line_start_comment_depth = st.comment_depth;
  st.line_start_brace_depth = st.brace_depth;
  const LexOutcome o = run.set.dialect == Dialect::kModern
                           ? lex_modern_line(run, line, map)
                           : lex_line(line_start(run), line.text, line.len, map, Dialect::kClassic, false);
  st.brace_depth = o.end.brace;
  st.comment_depth = o.end.comment;
  if (o.extra_comment_end) warn(run, "Apparent extra */ in source, listing line ");
  if (o.extra_brace) warn(run, "Apparent extra } in source, listing line ");
  if (o.open_quote) warn(run, "Apparent mismatched quotes in source, listing line ");
}

void act_in_pass_two(Run& run, const DirectiveAt& d) {
  // Acts after its own line was printed, so the .nolist line shows.
  if (d.code == kDirectiveNolist) run.st.list_source = false;
}

namespace {

// The directive pass of a line that may hold a directive, from its first
// candidate on (see directive_pass). Out of line: most lines never get
// here, and the frame of the loop below costs them nothing.
[[gnu::noinline]] bool scan_directives(Run& run, const SourceLine& line, int pass, const LineLexMap* line_map,
                                       LineLexMap& scratch, int first) {
  DirectiveScan scan;
  scan.begin(line.text, line.len, line_map, &scratch, run.set.dialect, first, run.st.directive_continued);
  bool pass_two_work = false;
  DirectiveAt d;
  for (;;) {
    if (!scan.next(line_start(run), d)) break;
    if (pass == 1) {
      const std::string_view rest(line.text + d.end, static_cast<std::size_t>(line.len - d.end));
      if (d.code == kDirectiveUnknown)
        pass_one(run, d.code, d.word_of(line.text), rest);
      else
        pass_one(run, d.code, d.word(), rest);
    } else if (pass == 2) {
      act_in_pass_two(run, d);
    }
    if (d.code == kDirectiveNolist || d.code == kDirectiveHashInclude) pass_two_work = true;
  }
  return pass_two_work;
}

}  // namespace

bool directive_pass(Run& run, const SourceLine& line, int pass, const LineLexMap* line_map, LineLexMap& scratch) {
  // The line's map, when it is the map of this line from the snapshots in
  // force, knows already whether any '#' or '.' of it may start a
  // directive: most lines hold none, and a line that holds one is scanned
  // from its start. Without such a map one search finds the first candidate.
  if (line_map && line_map->built_from(line_start(run), line.len)) {
    if (!line_map->has_directive_start()) return false;
    return scan_directives(run, line, pass, line_map, scratch, 0);
  }
  const int first = DirectiveScan::first_candidate(line.text, line.len);
  if (first >= line.len) return false;
  return scan_directives(run, line, pass, line_map, scratch, first);
}

void mark_keywords(Run& run, SourceLine& line, const LineLexMap* line_map, KeywordMarks* marks) {
  // The caller's map when it is the map of this line from the snapshots in
  // force; else one built here.
  const LexCounters start = line_start(run);
  const bool continued = run.st.directive_continued;
  if (line_map && line_map->built_from(start, line.len)) {
    mark_keywords(line.text, line.len, *line_map, marks, run.set.dialect, continued);
    return;
  }
  LineLexMap own;
  own.build(start, line.text, line.len, run.set.dialect);
  mark_keywords(line.text, line.len, own, marks, run.set.dialect, continued);
}

void begin_function(Run& run, std::string_view name) {
  if (run.st.show_function) run.output.head.current_function.assign(name);
  // Earlier copies stay: references recorded before point at them.
  renew_xref_function_name(run, name);
}

void scan_identifiers(Run& run, const char* text, int len, std::uint16_t file_line, const LineLexMap* map) {
  ListingState& st = run.st;
  // Memory ran out: no identifier is offered and no definition recognised
  // until a later -C switch.
  if (st.opt.xref_mode < 0) return;
  if (!identifiers_can_matter(st.opt.xref_mode, st.line_start_brace_depth, st.brace_depth, text, len)) return;
  IdentifierScan in;
  in.text = text;
  in.len = len;
  in.map = map;
  in.start = line_start(run);
  in.end_brace = st.brace_depth;
  in.mode = st.opt.xref_mode;
  in.dialect = run.set.dialect;
  in.directive_line = st.directive_line;
  in.continued_directive = st.directive_continued;
  ListingIdentifiers sink(run, file_line, text);
  if (!scan_identifiers(in, sink)) return;

  // The line began inside braces and ends outside all of them: whatever was
  // open at file scope (a body, a struct, an initialiser) is closed.
  if (st.line_start_brace_depth != 0 && st.brace_depth == 0) {
    if (st.xref.in_function && st.opt.page_after_function && !run.output.page.at_page_top)
      run.output.page.page_after_pending = true;
    st.xref.in_function = false;
    run.output.head.current_function.clear();
  }
}
