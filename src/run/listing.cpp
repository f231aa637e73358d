#include "run/listing.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "analysis/directives.h"
#include "analysis/includes.h"
#include "analysis/identifiers.h"
#include "analysis/keywords.h"
#include "analysis/lexer.h"
#include "config/filter.h"
#include "config/search.h"
#include "output/header.h"
#include "output/page.h"
#include "output/render.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file_identity.h"
#include "platform/text_file.h"
#include "platform/visible_text.h"
#include "run/context.h"
#include "run/diagnostics.h"
#include "run/line_steps.h"
#include "run/xref_entries.h"
#include "xref/store.h"
#include "xref/xref_listing.h"

namespace {

// The line just printed gives its references the page of its first row;
// a line that has references is one a link may lead to, and the device
// keeps its place. Out of the line pipeline, which most lines pass through
// without a cross-reference.
[[gnu::noinline]] void settle_line_references(Run& run, std::int32_t page) {
  if (xref_settle_line_page(run.st.xref, run.st.lines_read, page)) run.output.listing.device().source_line_named();
}


// How the lines of a listing are read: in pieces of kLinePiece characters,
// or (the modern dialect) whole up to a bound of at least kLinePiece; and
// whether the text is UTF-8, whose characters a piece never parts.
struct LineReading {
  bool whole = false;
  bool utf8 = false;
  std::size_t bound = kLongLinePiece;
};

// The rest of a line whose first piece filled its room (len characters in
// line): read on while it is read whole, up to the bound, and under UTF-8
// ended before a character that the cut would part. Gives the line's
// length; sets cut as read_source_line does. Out of line: most lines are
// shorter than a piece.
[[gnu::noinline]] std::size_t read_long_line(TextFile& file, SourceLine& line, const LineReading& how,
                                             std::size_t len, bool& cut) {
  if (!how.whole) return how.utf8 ? file.end_piece_at_character(line.text, len) : len;
  // Pieces of a few pages: a long line costs few reads and few copies.
  constexpr std::size_t kMore = 4096;
  std::size_t piece = len;
  std::size_t room = len;
  while (piece == room) {
    if (len >= how.bound) {
      cut = file.line_goes_on();
      break;
    }
    room = how.bound - len < kMore ? how.bound - len : kMore;
    line.text.reserve(len + room + 1, len);
    if (!file.read_line(line.text.data() + len, room, piece)) break;
    len += piece;
  }
  return cut && how.utf8 ? file.end_piece_at_character(line.text, len) : len;
}

// Reads the next line into `line`: a piece of at most kLinePiece characters,
// or, reading whole, the physical line, in further pieces as long as each
// fills its room, up to the bound. (A piece of exactly its room followed by
// the line feed is followed by an empty piece, which ends the line too.) A
// line that goes on past the bound gives its first `bound` characters and
// sets `cut`: the next read goes on with the rest of it. Under UTF-8 a piece
// cut before the line's end ends before a character that the cut would
// part (up to three bytes short). False at the end of the file.
bool read_source_line(TextFile& file, SourceLine& line, const LineReading& how, bool& cut) {
  cut = false;
  std::size_t len = 0;
  if (!file.read_line(line.text, kLinePiece, len)) return false;
  if (len == static_cast<std::size_t>(kLinePiece)) [[unlikely]]
    len = read_long_line(file, line, how, len, cut);
  line.len = static_cast<int>(len);
  line.text[len] = 0;
  return true;
}

// The first piece of a line longer than the modern bound: said once for the
// line, which is listed as consecutive pieces, each a line of its own.
[[gnu::cold, gnu::noinline]] void warn_long_line(Run& run, LineCount file_line) {
  report(run, kWarning, "Line ");
  std::fprintf(run.err, "%u of %s longer than %zu characters, listed in pieces.\n", static_cast<unsigned>(file_line),
               visible_text(run.output.head.file_name).c_str(), run.st.long_line_piece);
}

}  // namespace

void get_run_date(Run& run) {
  EpochUse use = EpochUse::kUnset;
  const RunDate d = read_run_date(&use, run.clock, run.st.latest_year);
  // A SOURCE_DATE_EPOCH that cannot be used is said once a run: every
  // listing reads the date again, and would say it again.
  if ((use == EpochUse::kMalformed || use == EpochUse::kOutOfRange) && !run.st.epoch_warned) {
    run.st.epoch_warned = 1;
    report(run, kWarning,
           use == EpochUse::kMalformed
               ? "SOURCE_DATE_EPOCH is not a whole number of seconds. Using the system clock.\n"
               : "SOURCE_DATE_EPOCH is out of range. Using the system clock.\n");
  }
  // A clock before 1985 was never set; a reproducible date
  // (SOURCE_DATE_EPOCH) is the user's choice and is shown as given, its
  // year within the century as the header prints every year.
  if (clock_not_set(d, use)) {
    report(run, kUhOh, "System clock not set - fix and try again.");
    finish_run(run, kExitFatal);
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
  run.output.head.date_text = text;
}

void begin_listing(Run& run, std::string& arg, int listing_number, FileArgument kind) {
  ListingState& st = run.st;
  run.output.page.page_line = 0;
  st.listing_line = 0;
  st.lines_read = 0;
  st.lines_printed = 0;
  st.include_depth = 0;
  run.output.head.in_include = false;
  st.diag = ListingDiagnostics{};
  run.output.page.at_page_top = false;
  st.line_start_brace_depth = 0;
  st.brace_depth = 0;
  st.line_start_comment_depth = 0;
  st.comment_depth = 0;
  st.carry = 0;
  st.line_start_carry = 0;
  st.directive_line = false;
  st.directive_continued = false;
  st.directive_continues = false;
  st.listed_files.clear();
  st.read_files.clear();

  // With a global cross-reference the page numbers and the store run on
  // through every listing of the run.
  if (!st.opt.xref_global || listing_number == 1) {
    run.output.page.page_number = 1;
    // A cross-reference left unlisted by the listing before goes with the
    // reset: a device that linked its names hears that its entries never come.
    drop_unlisted_entries(run);
    reset_xref_store(run);
  }

  run.output.head.author_stack.clear();
  run.output.head.subtitle_stack.clear();
  run.output.head.title_stack.clear();
  run.output.head.current_function.clear();

  get_run_date(run);
  if (run.ended) return;
  if (st.opt.xref_mode > 0) ensure_filter(run);

  if (kind == FileArgument::kStandardInput) {
    run.output.head.file_name = kStandardInputName;
    st.file_place.clear();
  } else {
    run.output.head.file_name = listed_file_name(arg, kind);
    if (run.output.head.file_name.empty()) {
      report(run, kWhat, "Lots of path but no file to list! ");
      // Nothing of the argument can be listed: the listing is abandoned
      // before it begins (the tally is the same one error).
      count_error(run, true);
      return;
    }
    // The file is opened under the name the listing shows: ".c" appended as
    // there (a name found on disk is the file's own: nothing is appended).
    const std::size_t slash = arg.find_last_of("\\/");
    if (kind == FileArgument::kTyped && arg.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
      arg += ".c";
    st.file_place = arg;
    for (char& c : st.file_place) c = ascii::to_upper(c);
  }

  renew_xref_file_name(run);

  run.output.lzero = true;
  st.list_includes = st.opt.opt_list_includes;
  run.output.suppress_pages = st.opt.opt_suppress_source;
  run.output.brace_graph = st.opt.opt_brace_graph;
  st.list_source = !st.opt.opt_suppress_source;
  st.show_function = false;
  run.output.source_printed = false;
  run.output.link_names = run.output.listing.wants_names() && st.opt.xref_mode > 0;
  run.output.names.begin_listing();
  // A listing never opens with the announcement of a file that an earlier
  // listing left pending.
  run.output.announce_file = false;

  compose_header(run.output.head, run.set);
  report_progress(run, " Printing file %s\n", run.output.head.file_name);
  ++st.listings_begun;
  // A store that begins empty begins a cross-reference, numbered for links
  // by this listing; under -CG it goes on through the listings that follow.
  if (st.xref.xref_head == kXrefNone) st.xref.number = st.listings_begun;
  run.output.names.xref = st.xref.number;
  // A device names the file as the page header does (its outline, its
  // title): with its control bytes made visible.
  run.output.listing.device().listing_begins(visible_text(run.output.head.file_name));
  // Messages are collected while a listing runs; the sign-on and the name of
  // the file being listed show at once.
  flush_messages(run);
}

std::string listed_file_name(const std::string& arg, FileArgument kind) {
  if (kind == FileArgument::kStandardInput) return kStandardInputName;
  // The name part follows the last directory separator: the backslash of
  // DOS names and the slash of this host's own. A drive prefix stays in it.
  const std::size_t slash = arg.find_last_of("\\/");
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  if (name_start == arg.size()) return "";
  std::string name = arg.substr(name_start);
  if (kind == FileArgument::kTyped && name.find('.') == std::string::npos) name += ".c";
  for (char& c : name) c = ascii::to_upper(c);
  return name;
}

void ensure_filter(Run& run) {
  FilterState& f = run.st.filter;
  if (f.filter_read) return;
  load_filter(f);
  if (f.filter_dropped)
    report(run, kWarning, "Out of memory for the filter file. Cross-referencing every name.\n");
  if (!f.unusable_path.empty()) {
    report(run, kWarning, "Filter file ");
    std::fprintf(run.err, "%s is not a regular file. Cross-referencing every name.\n",
                 visible_text(f.unusable_path).c_str());
  }
}

bool open_source(Run& run, TextFile& file, const std::string& name, std::string* host_path) {
  const bool opened = search_open(file, name, "INCLUDE", host_path, &run.st.directories) ||
                      // The name itself was tried by the first search: only
                      // the second variable's directories remain.
                      search_along(file, name, run.set.SEARCHPATH, host_path, &run.st.directories);
  if (!opened) {
    report_open_failure(run, name);
    return false;
  }
  return !refuse_listing_output(run, file, name);
}

bool open_found(Run& run, TextFile& file, const std::string& name, const std::string& host_path) {
  if (!file.open(host_path)) {
    report_open_failure(run, name);
    return false;
  }
  return !refuse_listing_output(run, file, name);
}

bool refuse_listing_output(Run& run, TextFile& file, const std::string& name) {
  // The listing's own output file, read while it is written, would never
  // end (a listing appended to its source lists itself): it is refused as
  // a file that does not open is.
  FileId id;
  if (!run.listing_identity || !file.identity(id) || !(id == *run.listing_identity)) return false;
  file.close();
  report_refusal(run, "Input file is output file: ", name);
  return true;
}

void report_open_failure(Run& run, const std::string& name) {
  report_refusal(run, run.st.include_depth != 0 ? "Unable to open include file " : "Unable to open source file ",
                 name);
}

void report_refusal(Run& run, const char* text, const std::string& name) {
  report(run, kCant, text);
  // An include file that is missing costs one error; the main file, the
  // listing.
  count_error(run, run.st.include_depth == 0);
  say_name_and_line(run, name);
}

void say_name_and_line(Run& run, const std::string& name) {
  const ListingState& st = run.st;
  if (st.include_site.includer) {
    std::fprintf(run.err, "%s - line %u (%s, line %u).\n", visible_text(name).c_str(),
                 static_cast<unsigned>(st.listing_line), visible_text(*st.include_site.includer).c_str(),
                 static_cast<unsigned>(st.include_site.line));
    return;
  }
  std::fprintf(run.err, "%s - line %u.\n", visible_text(name).c_str(), static_cast<unsigned>(st.listing_line));
}

void close_source(Run& run, TextFile& file) {
  if (!file.is_open()) return;
  if (!file.close()) report(run, kUhOh, "Warning: unable to properly close a file.\n");
}

namespace {

// The directory part of a host path ("" when it has none: the current
// directory).
std::string directory_of(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? std::string() : host_path.substr(0, slash);
}

// Opens the named file (or standard input, or the file a search has found
// at *found) as a new level on top of the open chain, after the search and
// the refusal of a file that is open in the chain already, and for an
// include makes the break before it. Gives false, after reporting, when no
// level was entered.
bool enter_file(Run& run, const std::string& name, const std::string* found = nullptr, bool standard_input = false) {
  ListingState& st = run.st;
  // Levels are kept once made: a chain that goes down and up again reuses
  // the buffers and read block of its deeper levels.
  if (st.levels_open == st.levels.size()) st.levels.push_back(std::make_unique<FileLevel>());
  FileLevel& level = *st.levels[st.levels_open];
  std::string path;
  if (standard_input) {
    // Standard input is named STDIN in messages, as in the headers.
    if (!level.file.open_standard_input()) {
      report_open_failure(run, kStandardInputName);
      return false;
    }
    if (refuse_listing_output(run, level.file, kStandardInputName)) return false;
  } else if (found) {
    if (!open_found(run, level.file, name, *found)) return false;
    path = *found;
  } else if (!open_source(run, level.file, name, &path)) {
    return false;
  }

  // An include of a file that is already being read would nest without end
  // (two headers that include each other): it is not listed again, and the
  // includer goes on as after a missing include.
  level.has_id = level.file.identity(level.id);
  if (level.has_id && !st.open_files.insert(level.id).second) {
    level.file.close();
    report(run, kWarning, "Recursive include not listed: ");
    say_name_and_line(run, name);
    return false;
  }
  ++st.levels_open;
  level.file_line = 1;
  level.line_goes_on = false;
  level.pass_two_due = false;
  level.has_unmarked = false;
  // Standard input stands in the current directory.
  level.directory = directory_of(path);
  // Modern dialect: an include file is listed once; its place is that of
  // its first printed line.
  level.place_due = run.set.dialect == Dialect::kModern && st.include_depth != 0 && level.has_id;
  if (level.place_due) st.read_files.insert(level.id);

  const bool include = st.include_depth != 0;
  if (include) {
    if (st.opt.page_before_include && !run.output.page.at_page_top)
      eject_page(run.output);
    else
      begin_section(run.output);
    run.output.listing.device().include_begins(visible_text(name));
  }
  ++st.include_depth;
  run.output.head.in_include = st.include_depth > 1;
  return true;
}

// The includer's name (and place) again after an include, listed or not;
// announce: whether its name is printed before its next printed line.
void resume_includer(Run& run, std::string includer_name, std::string includer_place, bool announce) {
  ListingState& st = run.st;
  run.output.head.file_name = std::move(includer_name);
  st.file_place = std::move(includer_place);
  renew_xref_file_name(run);
  run.output.announce_file = announce;
  if (!st.diag.abandoned) report_progress(run, " Resuming file %s\n", run.output.head.file_name);
}

// Whether the includer is announced again after an include that began with
// printed_before lines printed and announce_before pending: always in the
// classic dialect; in the modern one only when the include printed a line
// (a missing include or one wholly under .nolist leaves no line between
// the includer's lines, and the announcement stays as it was).
bool announce_after_include(const Run& run, std::uint64_t printed_before, bool announce_before) {
  if (run.set.dialect != Dialect::kModern || run.st.lines_printed != printed_before) return true;
  return announce_before;
}

// Closes the innermost level; after an include, the break behind it and the
// includer's name again.
void leave_file(Run& run) {
  ListingState& st = run.st;
  FileLevel& level = *st.levels[st.levels_open - 1];
  close_source(run, level.file);
  if (level.has_id) st.open_files.erase(level.id);
  --st.levels_open;
  --st.include_depth;
  run.output.head.in_include = st.include_depth > 1;

  if (st.include_depth != 0) {
    run.output.listing.device().include_ends();
    if (st.opt.page_after_include && !run.output.page.at_page_top)
      eject_page(run.output);
    else
      begin_section(run.output);
  }
  if (st.levels_open > 0)
    resume_includer(run, std::move(level.includer_name), std::move(level.includer_place),
                    announce_after_include(run, level.printed_before, level.announce_before));
}

// A source line whose write failed: said, and the listing abandoned. Out of
// line: the listing path keeps only the test.
[[gnu::cold, gnu::noinline]] void abandon_unwritten_line(Run& run) {
  report(run, kUhOh, "Error on write, ");
  std::fprintf(run.err, "%s - line %u. Aborting.\n", visible_text(run.output.head.file_name).c_str(),
               static_cast<unsigned>(run.st.listing_line));
  count_error(run, true);
}

// Modern dialect: the file an include names, where C looks for it: a
// quoted name in the directory of the including file first, then (either
// form) in each directory of INCLUDE and of the SEARCHPATH variable; a name
// that begins with a separator is taken as it stands. Gives the host path.
bool find_include(Run& run, const WrittenInclude& include, std::string& path) {
  ListingState& st = run.st;
  const std::string& name = include.name;
  // A name that holds a NUL names no file here: the system would read it
  // only up to the NUL, and find another.
  if (name.find('\0') != std::string::npos) return false;
  if (name[0] == '/' || name[0] == '\\') return resolve_dos_path(name, path, &st.directories);
  if (include.form == IncludeForm::kQuoted) {
    const std::string& dir = st.level().directory;
    if (resolve_dos_path(dir.empty() ? name : dir + "/" + name, path, &st.directories)) return true;
  }
  return search_finds(name, "INCLUDE", false, &st.directories, &path) ||
         search_finds(name, run.set.SEARCHPATH, false, &st.directories, &path);
}

// Modern dialect: when the include file found at path was listed in place
// before in this listing (and is not being read now: that is a cycle, which
// enter_file refuses), prints one line under the "#include" line that says
// where, unless the source is not being printed, and gives true; the
// include is then done, with no messages. So it is, silently, when the file
// was read before and the source is not printed now: nothing of it could
// be listed. False: the include goes ahead.
bool note_listed_include(Run& run, const std::string& name, const std::string& path) {
  ListingState& st = run.st;
  if (st.read_files.empty()) return false;
  FileId id;
  if (!path_identity(path, id) || st.open_files.count(id) != 0) return false;
  const auto it = st.listed_files.find(id);
  if (it == st.listed_files.end()) return !st.list_source && st.read_files.count(id) != 0;
  if (!st.list_source) return true;
  char place[64];
  std::snprintf(place, sizeof place, ": listed before, page %03d, line %u",
                static_cast<int>(it->second.page), static_cast<unsigned>(it->second.line));
  render_note(run.output, visible_text(name) + place, st.brace_depth);
  return true;
}

// An "#include" whose name text is text[0..len) while include listing is
// on: announced, then entered as a new level unless it names nothing, nests
// too deep, cannot be opened or is open already. Gives true when a level was
// entered (its lines are read next).
bool begin_include(Run& run, const char* text, int len) {
  ListingState& st = run.st;
  const bool modern = run.set.dialect == Dialect::kModern;
  std::string name;
  // Modern dialect: the name as written, and the file C would include.
  std::string found;
  bool is_found = false;
  if (modern) {
    WrittenInclude written = written_include(text, len);
    // A name given by a macro (or none at all) names no file.
    if (written.form == IncludeForm::kNone) return false;
    is_found = find_include(run, written, found);
    name = std::move(written.name);
    // A file is listed once per listing (include guards mean nothing to a
    // lister); a second include only says where it stands.
    if (is_found && note_listed_include(run, name, found)) return false;
  } else {
    name = include_name(text, len);
    // A text without a letter names nothing: nothing is opened or reported.
    if (name.empty()) return false;
  }
  const std::uint64_t printed_before = st.lines_printed;
  const bool announce_before = run.output.announce_file;
  const LineCount include_line = st.level().file_line;

  std::string includer = std::move(run.output.head.file_name);
  std::string includer_place = std::move(st.file_place);
  run.output.head.file_name = std::move(name);
  // An include is told apart by its name as written, directory part and all.
  st.file_place.clear();
  report_progress(run, "Including file %s\n", run.output.head.file_name);
  renew_xref_file_name(run);
  run.output.announce_file = true;

  // The messages of an include that is not listed say where it stands.
  if (modern) st.include_site = {&includer, include_line};
  bool entered = false;
  if (st.include_depth > kMaxIncludeNesting) {
    report(run, kCant, "Include files nested too deep, not listed: ");
    count_error(run, false);
    say_name_and_line(run, run.output.head.file_name);
  } else if (modern && !is_found) {
    report_open_failure(run, run.output.head.file_name);
  } else {
    entered = enter_file(run, run.output.head.file_name, modern ? &found : nullptr);
  }
  st.include_site = {};
  if (!entered) {
    resume_includer(run, std::move(includer), std::move(includer_place),
                    announce_after_include(run, printed_before, announce_before));
    return false;
  }
  FileLevel& level = st.level();
  level.includer_name = std::move(includer);
  level.includer_place = std::move(includer_place);
  level.printed_before = printed_before;
  level.announce_before = announce_before;
  return true;
}

// Pass 2 of the level's current line, begun or resumed: ".nolist" acts, an
// "#include" is listed in place. Gives true when it entered an include: the
// pass is then suspended, and resumed here when the include ends.
bool run_pass_two(Run& run, FileLevel& level) {
  ListingState& st = run.st;
  const SourceLine& line = level.line;
  DirectiveAt d;
  for (;;) {
    // The snapshots in force now: an include listed from this line leaves
    // those of its own last line.
    if (!level.pass_two.next(line_start(run), d)) break;
    if (d.code != kDirectiveHashInclude) {
      act_in_pass_two(run, d);
      continue;
    }
    if (!st.list_includes) continue;
    // The name is read from the line as it stood before keyword marking
    // (the marks are no part of it: "#include <float.h>" names FLOAT.H
    // under -H too), at the same place.
    const char* const from = level.has_unmarked && level.unmarked.len == line.len
                                 ? level.unmarked.text
                                 : line.text;
    if (begin_include(run, from + d.end, line.len - d.end)) return true;
  }
  level.pass_two_due = false;
  return false;
}

}  // namespace

// Out of line: the line pipeline (process_line, called from here alone) is
// then inlined here, into a frame of its own; inlined into the run's
// argument walk, this left the pipeline out of line, a call per line.
[[gnu::noinline]] void process_file(Run& run, const std::string& name, bool standard_input) {
  ListingState& st = run.st;
  if (!enter_file(run, name, nullptr, standard_input)) return;
  // The modern dialect reads a physical line whole, up to its bound.
  LineReading how;
  how.whole = run.set.dialect == Dialect::kModern;
  how.utf8 = run.set.ENCODING == kEncodingUtf8;
  how.bound = st.long_line_piece;
  // The levels form an explicit stack: an include is entered by pushing a
  // level and left by popping it, so nesting depth costs heap, not stack.
  while (st.levels_open > 0) {
    FileLevel& level = st.level();
    bool entered = false;
    if (level.pass_two_due) {
      // Back from an include: the rest of the includer's line.
      entered = run_pass_two(run, level);
    } else {
      bool cut = false;
      if (!read_source_line(level.file, level.line, how, cut)) {
        // The reading stopped at a fault, not at the end: the rest of the
        // file is lost, and so is the listing (every level is left).
        if (level.file.failed() && !st.diag.abandoned && !run.ended) {
          report(run, kUhOh, "Error on read, ");
          std::fprintf(run.err, "%s - line %u. Aborting.\n", visible_text(run.output.head.file_name).c_str(),
                       static_cast<unsigned>(st.listing_line));
          count_error(run, true);
        }
        leave_file(run);
        continue;
      }
      ++st.listing_line;
      ++st.lines_read;
      if (cut && !level.line_goes_on) warn_long_line(run, level.file_line);
      level.line_goes_on = cut;
      entered = process_line(run, level);
    }
    if (entered) continue;
    ++level.file_line;
    if (st.diag.abandoned || run.ended) leave_file(run);
  }
}

bool process_line(Run& run, FileLevel& level) {
  ListingState& st = run.st;
  SourceLine& line = level.line;
  const std::uint16_t file_line = level.file_line;
  run.output.page.page_after_pending = false;
  run.output.page.page_before_pending = false;
  // The line feed is already cut: lines arrive from the reader without it.

  // One scan of the line gives the depths and the lexical map that the
  // later steps ask by position (directives, keywords). Marking changes only
  // letters and tab expansion only blanks, neither of which means anything
  // to the lexer, so the map holds for the marked line, and for the expanded
  // one while expansion left its length (and so every place) as it was.
  update_lexical_state(run, line, &level.line_map);
  // Pass 2 acts only on ".nolist" and "#include": a line that pass 1 found
  // without them has nothing for it.
  const bool pass_two = directive_pass(run, line, 1, &level.line_map, level.pass_map);
  // The identifier scan (functions, function page ends, the cross-reference)
  // reads the line as read, with the map of the scan above. For a device
  // that links names to their entries it notes where the listed names stand.
  scan_identifiers(run, line.text, line.len, file_line, &level.line_map);
  // Under UTF-8 a byte from 0x80 is a character's and cannot carry a mark:
  // the keywords' places are kept beside the line, which stays as read.
  KeywordMarks* const marks =
      st.opt.opt_highlight && run.set.ENCODING == kEncodingUtf8 ? &level.marks : nullptr;
  // Under -H an "#include" name is read from the line as it stood before
  // the marks went in (its tabs expanded alike, so places match).
  level.has_unmarked = st.opt.opt_highlight && !marks && pass_two &&
                       std::memchr(line.text, '#', static_cast<std::size_t>(line.len)) != nullptr;
  if (level.has_unmarked) {
    level.unmarked.text.reserve(line.text.capacity(), 0);
    std::memcpy(level.unmarked.text, line.text, static_cast<std::size_t>(line.len) + 1);
    level.unmarked.len = line.len;
  }
  if (st.opt.opt_highlight) mark_keywords(run, line, &level.line_map, marks);
  const int read_len = line.len;
  // A device other than the printer has calls of its own for the last
  // steps, which carry the line's uses of listed names when it links them:
  // the printer's path passes nothing more.
  const bool device = run.output.listing.text_device() == nullptr;
  NameUses* const names =
      device && run.output.link_names && run.output.names.of(st.lines_read) ? &run.output.names : nullptr;
  if (names)
    expand_tabs(run.set, line, marks, *names);
  else
    expand_tabs(run.set, line, marks);
  if (level.has_unmarked) expand_tabs(run.set, level.unmarked);
  if (st.list_source) {
    // The line's references name the page on which it was printed; a line
    // that is not printed leaves them the page current when it was scanned.
    // A listing that collects nothing (mode 0 from its start) has none.
    const RenderedLine shown =
        device ? render_device_line(run.output, line, st.listing_line, file_line, st.line_start_brace_depth,
                                    st.brace_depth, marks, names)
               : render_line(run.output, line, st.listing_line, file_line, st.line_start_brace_depth, st.brace_depth,
                             marks);
    if (!shown.written) {
      abandon_unwritten_line(run);
      return false;
    }
    ++st.lines_printed;
    if (st.opt.xref_mode != 0) settle_line_references(run, shown.page);
    // An include file's place is that of its first printed line: from
    // now on it counts as listed.
    if (level.place_due) {
      st.listed_files[level.id] = ListedPlace{shown.page, st.listing_line};
      level.place_due = false;
    }
  }
  if (st.diag.abandoned || !pass_two) return false;
  level.pass_two_due = true;
  level.pass_two.begin(line.text, line.len, line.len == read_len ? &level.line_map : nullptr,
                       &level.pass_map, run.set.dialect, 0, st.directive_continued);
  return run_pass_two(run, level);
}

void end_listing(Run& run) {
  eject_page(run.output);
  // Nothing while xref_global is set: the global one comes after the last argument.
  if (run.st.opt.xref_mode != 0) list_cross_reference(run);
  report_progress(run, "\a  Done listing %s\n\n", run.output.head.file_name);
}

void list_cross_reference(Run& run) {
  ListingState& st = run.st;
  if (st.opt.xref_global) return;
  if (!list_xref(run.output, st.xref, st.opt.xref_mode, run.quiet ? nullptr : run.err)) {
    report(run, kUhOh, "Error on write, aborting.\n");
    count_error(run, true);
  }
}

int list_file(Run& run, std::string& arg, int listing_number, FileArgument kind) {
  ListingState& st = run.st;
  begin_listing(run, arg, listing_number, kind);
  if (run.ended || st.diag.errors != 0) return st.diag.signed_count();
  process_file(run, arg, kind == FileArgument::kStandardInput);
  if (run.ended || st.diag.abandoned) return st.diag.signed_count();
  // Whether the listing has lines at all; the 16-bit listing_line would say
  // no for a file of exactly 65 536 lines.
  if (st.lines_read != 0) end_listing(run);
  if (st.comment_depth != 0 || st.brace_depth != 0) {
    report(run, kUhOh, "Unmatched block { }, comment /* */ or string \" \" delimiters in source!\n");
    count_error(run, false);
  }
  return st.diag.signed_count();
}
