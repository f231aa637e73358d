// The page engine. Everything that reaches the listing passes through these
// operations; together they keep the page position in the listing state and
// break pages lazily: when body lines fill a page, the next page and its
// header begin only when the next line is begun.
#pragma once

struct Run;
struct ControlSequence;
class ListingBuffer;

// Writes the sequence's bytes; an empty or negative-length sequence nothing.
void write_sequence(Run& run, const ControlSequence& seq);
// Begins a listing line: the page-full test, then MARGIN blanks.
void print_margin(Run& run);
// Ends a listing line and counts it; breaks the page when it overflows.
void new_line(Run& run);

// The same two for a line collected in a buffer (the renderer writes a
// source line in one piece): the page test and the counting as above, the
// blanks or the line end put into out. A page end and the next header are
// written to the stream after out has been flushed, so the order is kept.
void print_margin(Run& run, ListingBuffer& out);
void new_line(Run& run, ListingBuffer& out);
// Prints the header lines of a new page (nothing while pages are suppressed).
void print_header(Run& run);
// Fills the page, prints the footer and the form feed. Does nothing while
// pages are suppressed, or while the current page holds nothing at all.
void eject_page(Run& run);
// The header when the page has not begun, else one blank line.
void begin_section(Run& run);

// Writes n blanks to the listing.
void write_blanks(Run& run, int n);
