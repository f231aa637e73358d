// Reading a listing back. The pages are taken apart (headers, footers and
// form feeds dropped), each source line is recovered from behind its margin,
// its line-number prefix and its brace graph, the continuation lines of a
// wrapped line are joined to it, and the result is compared with the lines
// of the source file as the program reads them (pieces of 197 characters,
// tabs expanded). The comparison undoes the keyword sequences (or the
// overstrike) and the visible control characters, so it finds every lost,
// repeated, misplaced, misnumbered or mangled line.
//
// The reader knows the page layout only; it shares no code with the
// program. It is meant for listings without cross-references and without
// suppressed pages; listings of include files may be read when the format
// allows announcement lines and blank separator lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the reader must know of the run that made the listing: the settings
// as held during the run (WIDTH lowered by two, LENGTH by five) and the
// switches that change a line's layout.
struct ListingFormat {
  int width = 130;
  int length = 61;
  int margin = 5;
  int depth = 8;  // the brace graph's width at the start of the run
  bool brace_graph = false;
  bool highlight = false;      // -H: the first letter of a keyword may print bold
  bool doublestrike = false;   // bold by overstriking; bdark and edark are then empty
  bool includes = false;       // allow the announcement and separator lines of includes
  bool announcements = false;  // allow "NAME:" lines only (an include that did not open)
  // DIALECT "MODERN": a bold run is a whole identifier of C23's keywords,
  // and rows follow the modern layout: the graph no wider than half of a
  // row's text room (its outer levels left out), the indentation drawn at
  // most as deep as leaves a quarter of the row, rows that end behind a
  // blank or punctuation mark in their last quarter, continuation rows
  // under the line's indentation, no empty continuation row.
  bool modern = false;
  // ENCODING "UTF-8": characters in their terminal columns, bytes of no
  // character as two hexadecimal digits, no mark carried by a source byte.
  bool utf8 = false;
  std::string initialize = "\x0f";
  std::string normal = "\x12";
  std::string bdark = "\x1bG", edark = "\x1bH";
  std::string bcntl = "", ecntl = "\b_";
  std::string hline = "-", vline = "|", tcrnr = ",", bcrnr = "`";
};

// One physical line of a listed source line: where its text begins in the
// joined text, and the column count the renderer starts it with.
struct ListedSegment {
  std::size_t offset = 0;
  int start_column = 0;
};

// A source line as the listing shows it.
struct ListedLine {
  unsigned listing_line = 0;  // as printed
  unsigned file_line = 0;
  std::string file_name;  // the "Source file" of the page it begins on
  int indent = 0;         // leading blanks drawn as brace-graph cells
  bool indent_capped = false;  // modern: drawn as deep as allowed, more may have been left out
  std::string text;       // the text of all its physical lines, still encoded
  std::vector<ListedSegment> segments;
};

struct ListingRead {
  std::vector<ListedLine> lines;
  std::vector<std::string> announcements;  // the "NAME:" lines, in order
  int pages = 0;
  std::string error;  // empty when the listing has the shape of pages
};

// Takes a listing apart. On a malformed listing error names the byte offset
// and what was found there; the lines read up to that point are kept.
ListingRead read_listing(std::string_view listing, const ListingFormat& format);

// A line the listing should show.
struct ExpectedLine {
  unsigned listing_line = 0;
  unsigned file_line = 0;
  std::string file_name;
  std::string text;
};

// The lines of a file as the program reads them: a CR directly before a LF
// is dropped, a line feed ends a line, and a line of more than 197
// characters arrives in pieces of 197, each a line of its own.
// With whole_lines (the modern dialect) a physical line is one line up to
// long_line characters, and a longer one arrives in pieces of long_line
// characters, each a line of its own. With utf8 a piece cut before its
// line's end ends before a character the cut would part (up to three bytes
// short), when the bytes after the cut complete that character.
inline constexpr std::size_t kModernLongLine = std::size_t{16} << 20;
std::vector<std::string> source_pieces(std::string_view content, bool whole_lines = false, bool utf8 = false,
                                       std::size_t long_line = kModernLongLine);

// Replaces each tab by the blanks up to the next stop, stops every
// `tabstops` columns of the text itself (counted as under UTF-8 when utf8).
std::string expand_tabs_like_listing(std::string_view piece, int tabstops, bool utf8 = false);

// Appends the lines of one listing of a file whose every line is printed:
// numbered from 1 in the listing and in the file, both as 16-bit counts.
// shown_name is the name the header shows (upper case, ".C" appended).
void append_expected(std::vector<ExpectedLine>& into, std::string_view content, const std::string& shown_name,
                     int tabstops, bool utf8 = false, bool whole_lines = false,
                     std::size_t long_line = kModernLongLine);

// Compares what was read with what was expected. Gives "" when every
// expected line is there, in order, with its numbers, its file and its text,
// each physical line holding what the page width allows, and nothing else
// is there; otherwise a description of the first difference.
std::string compare_listing(const ListingRead& read, const std::vector<ExpectedLine>& expected,
                            const ListingFormat& format);

// read_listing and compare_listing in one: "" when nothing is lost.
std::string check_nothing_lost(std::string_view listing, const ListingFormat& format,
                               const std::vector<ExpectedLine>& expected);

// True when the content holds a word that could be the directive of that
// name (a '.' and a leading part of the name without its point, in any
// case, not followed by a letter), wherever it stands in the lines as the
// program reads them: the cut of a long line into pieces ends a word too.
bool may_hold_directive(std::string_view content, std::string_view name);

// Whether the bytes are valid UTF-8, by libutf8proc's decoder.
bool valid_utf8(std::string_view s);

// True when the content may hold a ".nolist" directive: such a file may
// legitimately hide lines.
inline bool may_hide_lines(std::string_view content) { return may_hold_directive(content, "nolist"); }
