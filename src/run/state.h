// The one record of the listing state of a run: the options the switches
// set, the listing's counts, lexical state and flags, its open files, the
// cross-reference store, the filter and the configuration reader. What the
// page engine and the renderer own (page state, headings, print switches)
// lives in the run's ListingOutput. A run owns exactly one (inside `Run`); a test
// builds a fresh one. Fields start zero-filled except where noted; the run
// driver then applies the option defaults.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/directives.h"
#include "analysis/keywords.h"
#include "analysis/lexer.h"
#include "config/config_reader.h"
#include "config/filter.h"
#include "platform/dos_path.h"
#include "platform/source_line.h"
#include "platform/text_file.h"
#include "xref/store.h"

// Where an include file was listed in place: the page and listing line of
// its first printed line.
struct ListedPlace {
  std::int32_t page = 0;
  std::uint16_t line = 0;
};

// Include files nest at most this deep below the file being listed. Every
// level keeps its file open (so that a pipe or a FIFO is read once, through)
// and holds its read block and line buffers, up to about 75 KB: the bound
// keeps a chain of includes from taking a file descriptor and that memory
// per level without end, and stays below the usual limit of 1024 open files.
// An include deeper than this is refused (one error) and the includer goes on.
inline constexpr int kMaxIncludeNesting = 1000;

// One level of file nesting: the open file, the line being processed, its
// copy as it stood before keyword marking (for an "#include" name), the
// line's lexical map and the directive scan's own, and where the second
// directive pass of the line stands while an include it entered is listed.
// Levels live on the heap, one per open file, so that nesting costs no stack.
struct FileLevel {
  TextFile file;
  FileId id;
  bool has_id = false;  // the system told the file's identity
  SourceLine line;
  SourceLine unmarked;
  bool has_unmarked = false;
  LineLexMap pass_map;
  LineLexMap line_map;  // the current line's, from its one lexical scan
  KeywordMarks marks;  // the line's keywords, when they are kept beside it (UTF-8)
  LineCount file_line = 1;
  // Modern dialect: the line read last went on past the bound of a line
  // (ListingState::long_line_piece), and the next piece is more of it.
  bool line_goes_on = false;
  // Pass 2 of the current line: due (set after rendering, when the line
  // holds ".nolist" or "#include"), and the scan that resumes after an
  // include that it entered.
  bool pass_two_due = false;
  bool pass_two_begun = false;
  DirectiveScan pass_two;
  // An include level: the includer's file name, shown again when it ends.
  std::string includer_name;
  std::string includer_place;  // and its place (ListingState::file_place)
  // The directory of the file (host form, "" for the current one), where
  // the modern dialect looks for a quoted include first.
  std::string directory;
  // Modern dialect: the includer is announced again after this include
  // only when a line was printed meanwhile; else the announcement pending
  // before it stays as it was.
  std::uint64_t printed_before = 0;
  bool announce_before = false;
  // Modern dialect: this include file counts as listed once one of its
  // lines is printed; until then (under .nolist, -S) a later include of it
  // lists it in place again.
  bool place_due = false;
};

// Options set by the command-line switches; they change only between file
// arguments, so a listing in progress never sees them change.
struct RunOptions {
  int xref_mode = 0;  // 0 none, 1 variables, 2 functions, 3 both; negative: memory ran out
  bool xref_global = false;
  bool opt_suppress_source = false;
  bool opt_list_includes = false;
  bool opt_highlight = false;
  bool opt_brace_graph = false;
  int copies = 0;
  bool page_before_include = false;
  bool page_after_include = false;
  bool page_before_function = false;
  bool page_after_function = false;

  bool operator==(const RunOptions&) const = default;
};

// The errors of the listing in progress. Invariants: errors counts every
// error counted since the listing began; abandoned, once set, holds until
// the next listing begins (nothing more is listed from it).
struct ListingDiagnostics {
  std::int32_t errors = 0;
  bool abandoned = false;

  // Counts one error; abandon ends the listing.
  void count(bool abandon) {
    ++errors;
    if (abandon) abandoned = true;
  }
  // The count as a listing gives it: negative when it was abandoned.
  std::int32_t signed_count() const { return abandoned ? -errors : errors; }
};

struct ListingState {
  RunOptions opt;

  // --- listing (set at every listing start) ---
  ListingDiagnostics diag;
  LineCount listing_line = 0;
  // Lines read in this listing, never wrapping: whether the listing has any
  // line at all must not depend on the 16-bit count.
  std::uint64_t lines_read = 0;
  // Source lines printed in this listing.
  std::uint64_t lines_printed = 0;
  int include_depth = 0;
  // Depths keep their historical 16-bit width; the tracker repairs a
  // negative value at the end of each line.
  std::int16_t comment_depth = 0;
  std::int16_t brace_depth = 0;
  std::int16_t line_start_comment_depth = 0;
  std::int16_t line_start_brace_depth = 0;
  // Modern dialect: what the line carries into the next across its
  // backslash-newline (a LineCarry: a "//" comment, a string), and what the
  // current line began with.
  std::int16_t carry = 0;
  std::int16_t line_start_carry = 0;
  // Modern dialect: preprocessor lines. The current line is one (its first
  // character but blanks is a '#', or it goes on with the one before); it
  // goes on with the one before (continued); the next line goes on with
  // this one (a backslash ends it, or a comment opened in it is still open).
  bool directive_line = false;
  bool directive_continued = false;
  bool directive_continues = false;
  // Modern dialect: the most characters of a line read whole; a longer
  // line is listed in pieces of this size. A test sets a smaller one (at
  // least kLinePiece).
  std::size_t long_line_piece = kLongLinePiece;
  int epoch_warned = 0;  // set for the run once SOURCE_DATE_EPOCH was found unusable
  // The last year SOURCE_DATE_EPOCH may name: a PDF's dates have four
  // digits for it, a text listing's header two (any year will do).
  int latest_year = 2147483647;
  // Listings begun in the run (file arguments and copies that named a file):
  // the number of the listing in progress, as devices count them.
  std::uint32_t listings_begun = 0;
  // What tells the file apart from others of the same name in a global
  // cross-reference: the file argument whole, in upper case, or the
  // include name; "" stands for file_name.
  std::string file_place;
  bool list_includes = false;
  bool list_source = false;
  bool show_function = false;

  // --- the open source files ---
  // The levels of files being read, the main file first: the first
  // levels_open of them; those behind are kept for reuse, their files closed.
  std::vector<std::unique_ptr<FileLevel>> levels;
  std::size_t levels_open = 0;
  // The identities of the open files: an include that names a file already
  // open in this chain is not listed again.
  std::unordered_set<FileId> open_files;
  // Modern dialect: where the "#include" that is being entered stands (its
  // file's name as shown and its line in that file), for the messages of
  // an include that is not listed; includer is null at any other time.
  struct IncludeSite {
    const std::string* includer = nullptr;
    LineCount line = 0;
  } include_site;
  // Modern dialect: the include files listed in place in this listing (a
  // line of each printed), each listed once.
  std::unordered_map<FileId, ListedPlace> listed_files;
  // Modern dialect: the include files read in this listing, listed or not.
  // One read while the source was not printed is not read again until the
  // source is printed (so -S reads each header once).
  std::unordered_set<FileId> read_files;
  // The innermost level being read; levels_open > 0.
  FileLevel& level() { return *levels[levels_open - 1]; }

  // --- the cross-reference store ---
  XrefStore xref;

  // --- the filter file ---
  FilterState filter;
  // A listing made ahead of its turn reads the run's filter, loaded once for
  // all of them, instead of its own (null: filter is the one in force).
  const FilterState* shared_filter = nullptr;
  const FilterState& filter_in_force() const { return shared_filter ? *shared_filter : filter; }

  // --- the directories that file lookups have searched (for the run) ---
  DirectoryCache directories;

  // --- the configuration reader (its file open only while it is loaded) ---
  ConfigReader config;

  // A listing made ahead of its turn on another thread (run/listing_pool)
  // begins from a state of its own: it takes the values the run holds for
  // every listing from run (a field set at start-up and read by listings is
  // named here). When its turn comes the run takes what the listing left
  // (every field of the listing group, and the options, above: a field
  // added there is named in take_listing too); what holds heap is swapped,
  // so that the run's old values go with the listing, to be freed by the
  // thread that made it. The store, the filter and the count of listings
  // begun the pool hands over itself.
  void take_run_values(const ListingState& run) {
    long_line_piece = run.long_line_piece;
    latest_year = run.latest_year;
  }
  void take_listing(ListingState& made) {
    opt = made.opt;
    diag = made.diag;
    listing_line = made.listing_line;
    lines_read = made.lines_read;
    lines_printed = made.lines_printed;
    include_depth = made.include_depth;
    comment_depth = made.comment_depth;
    brace_depth = made.brace_depth;
    line_start_comment_depth = made.line_start_comment_depth;
    line_start_brace_depth = made.line_start_brace_depth;
    carry = made.carry;
    line_start_carry = made.line_start_carry;
    directive_line = made.directive_line;
    directive_continued = made.directive_continued;
    directive_continues = made.directive_continues;
    epoch_warned = made.epoch_warned;
    file_place.swap(made.file_place);
    include_site = {};
    listed_files.swap(made.listed_files);
    read_files.swap(made.read_files);
    list_includes = made.list_includes;
    list_source = made.list_source;
    show_function = made.show_function;
  }
};
