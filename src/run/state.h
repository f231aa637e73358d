// The one record of mutable state of a run: the options the switches set,
// the state of the listing being produced, of the page being filled and of
// the current source line. A run owns exactly one (inside `Run`); a test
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
#include "platform/text_file.h"
#include "xref/store.h"

// Listing and file line numbers are 16-bit counts: they wrap after 65535,
// as the printed numbers of long listings have always done.
using LineCount = std::uint16_t;

// A physical line arrives in pieces of at most this many characters.
inline constexpr int kLinePiece = 197;

// Room for a piece after tab expansion: every character may be a tab, and a
// tab yields at most TABSTOPS (10 at most) blanks. Nothing is ever cut.
inline constexpr int kLineBufferSize = kLinePiece * 10 + 8;

// The text of a source line: held in place, in room for a piece of
// kLinePiece characters and its tab expansion, unless a longer line (the
// modern dialect reads a physical line whole) asks for more, which comes
// from the heap and stays for the lines after it. It reads as a char
// pointer to the first character, so the pipeline indexes it like the
// array it mostly is.
// Invariant: data() has room for capacity() bytes, of which the first
// kLineBufferSize at least.
class LineText {
 public:
  LineText() = default;
  LineText(const LineText& other) { *this = other; }
  LineText& operator=(const LineText& other) {
    if (this != &other) {
      reserve(other.capacity_, 0);
      std::memcpy(p_, other.p_, static_cast<std::size_t>(other.capacity_));
    }
    return *this;
  }

  // One conversion only (a const and a non-const one would make `text + i`
  // ambiguous); a const line's text is read, never written, by the steps.
  operator char*() const { return p_; }
  char* data() const { return p_; }
  int capacity() const { return capacity_; }

  // Makes room for at least n bytes, keeping the first `keep`. Doubles, so
  // a line that grows piece by piece costs few copies.
  void reserve(int n, int keep) {
    if (n <= capacity_) return;
    int grown = capacity_ * 2;
    if (grown < n) grown = n;
    std::unique_ptr<char[]> block(new char[static_cast<std::size_t>(grown)]);
    std::memcpy(block.get(), p_, static_cast<std::size_t>(keep));
    heap_ = std::move(block);
    p_ = heap_.get();
    capacity_ = grown;
  }

 private:
  char inline_[kLineBufferSize];
  std::unique_ptr<char[]> heap_;
  // inline_ or heap_; a pointer rather than a test, since every step reads
  // the text through it. Copying a line copies its text, so p_ never points
  // into another line.
  char* p_ = inline_;
  int capacity_ = kLineBufferSize;
};

// One source line as the pipeline carries it. The text is held with its
// length, so a NUL byte in the source is an ordinary (control) character;
// text[len] is always 0 for the convenience of readers.
struct SourceLine {
  LineText text;
  int len = 0;
};

// Where an include file was listed in place: the page and listing line of
// its first printed line (of its first line, while none is printed).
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
  // Pass 2 of the current line: due (set after rendering, when the line
  // holds ".nolist" or "#include"), and the scan that resumes after an
  // include that it entered.
  bool pass_two_due = false;
  bool pass_two_begun = false;
  DirectiveScan pass_two;
  // An include level: the includer's file name, shown again when it ends.
  std::string includer_name;
  std::string includer_place;  // and its place (ListingState::file_place)
  // Modern dialect: the place of this include file, still to be fixed by
  // its first printed line.
  ListedPlace* place = nullptr;
};

// A stack of heading texts (title, subtitle, author). The header shows the
// top entry; an empty stack and an empty top text both hide the line.
using TextStack = std::vector<std::string>;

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
  int include_depth = 0;
  // Depths keep their historical 16-bit width; the tracker repairs a
  // negative value at the end of each line.
  std::int16_t comment_depth = 0;
  std::int16_t brace_depth = 0;
  std::int16_t line_start_comment_depth = 0;
  std::int16_t line_start_brace_depth = 0;
  // Modern dialect: the last line was a "#define" line (or one continuing
  // it) that ends in a backslash, and this line continues that macro.
  int macro_continues = 0;
  int macro_line = 0;
  TextStack title_stack, subtitle_stack, author_stack;
  std::string current_function;
  std::string date_text;
  int epoch_warned = 0;  // set for the run once SOURCE_DATE_EPOCH was found unusable
  std::string file_name;  // upper case, no directory; held whole
  // What tells the file apart from others of the same name in a global
  // cross-reference: the file argument whole, in upper case, or the
  // include name; "" stands for file_name.
  std::string file_place;
  bool lzero = false;
  bool list_includes = false;
  bool suppress_pages = false;
  bool list_source = false;
  bool show_function = false;
  bool source_printed = false;
  std::string header_format;

  // --- the open source files ---
  bool announce_file = false;
  // The levels of files being read, the main file first: the first
  // levels_open of them; those behind are kept for reuse, their files closed.
  std::vector<std::unique_ptr<FileLevel>> levels;
  std::size_t levels_open = 0;
  // The identities of the open files: an include that names a file already
  // open in this chain is not listed again.
  std::unordered_set<FileId> open_files;
  // Modern dialect: the include files listed in place in this listing,
  // each listed once. Node-based, so a level's place pointer stays valid.
  std::unordered_map<FileId, ListedPlace> listed_files;
  // Buffers for routines called outside any file level (tests call the
  // pipeline's steps directly).
  std::unique_ptr<FileLevel> loose_level;

  // The buffers of the innermost level being read.
  FileLevel& level() {
    if (levels_open > 0) return *levels[levels_open - 1];
    if (!loose_level) loose_level = std::make_unique<FileLevel>();
    return *loose_level;
  }

  // --- the cross-reference store ---
  XrefStore xref;

  // --- the filter file ---
  FilterState filter;

  // --- the directories that file lookups have searched (for the run) ---
  DirectoryCache directories;

  // --- the configuration reader (its file open only while it is loaded) ---
  ConfigReader config;
};
