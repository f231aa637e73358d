// The page engine. Everything that reaches the listing passes through these
// operations and the ListingWriter of the ListingOutput; together they keep the page
// position in PageState and break pages lazily: when body lines fill a
// page, the next page and its header begin only when the next line is begun.
#pragma once

#include <cstdint>
#include <string>

struct ListingOutput;

// The state of the page being filled, owned by the page engine and the
// renderer. Invariants: page_line counts the lines written on the current
// page (0: the page has not begun); at_page_top holds from a page end until
// the next line is begun; graph_width is 0 until the brace graph first draws,
// then at least DEPTH.
// The header line as last written and what it was made of (see
// print_header): the format, the include marker, the include's name and the
// encoding. valid is false until a header has been written.
struct HeaderLineCache {
  std::string line;
  std::string format;
  std::string name;
  int encoding = 0;
  bool in_include = false;
  bool valid = false;
};

struct PageState {
  // The number the next footer prints; with a global cross-reference it runs
  // on through every listing of the run.
  std::int32_t page_number = 0;
  std::int32_t page_line = 0;
  bool at_page_top = false;
  // Page ends asked for by the current line (directives, function starts and
  // ends): before it is printed, and after.
  bool page_before_pending = false;
  bool page_after_pending = false;
  // The brace graph's width in cells: DEPTH, widened for good (for the rest
  // of the run) when a line ends as deep as the graph is wide.
  std::int32_t graph_width = 0;
  // The page engine's own: the header line, composed once for many pages.
  HeaderLineCache header_line;
};

// Begins a listing line: the page-full test, then MARGIN blanks.
void print_margin(ListingOutput& out);
// Ends a listing line and counts it; breaks the page when it overflows.
void new_line(ListingOutput& out);
// Prints the header lines of a new page (nothing while pages are suppressed).
void print_header(ListingOutput& out);
// Fills the page, prints the footer and the form feed. Does nothing while
// pages are suppressed, or while the current page holds nothing at all.
void eject_page(ListingOutput& out);
// The header when the page has not begun, else one blank line.
void begin_section(ListingOutput& out);

// Writes n blanks to the listing.
void write_blanks(ListingOutput& out, int n);
