// The texts of the page header: the header line composed once per listing,
// and the title, subtitle and author stacks that directives and the
// cross-reference listing push onto, already centred or right-justified.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"

// A stack of heading texts (title, subtitle, author). The header shows the
// top entry; an empty stack and an empty top text both hide the line.
using TextStack = std::vector<std::string>;

// What the page header shows, as the listing sets it while it runs.
// Invariant: header_format is composed (compose_header) from file_name and
// date_text as they stood when the listing began; an include's name in the
// header comes from file_name at the time of each page.
struct PageHeadings {
  TextStack title_stack, subtitle_stack, author_stack;
  std::string current_function;  // "" outside function bodies
  std::string date_text;
  std::string file_name;  // upper case, no directory; held whole
  std::string header_format;
  // What header_format was made of: the program text chosen for its field
  // and the listing's file name (as shown), for a header composed anew.
  std::string program_text;
  std::string source_name;
  bool in_include = false;  // the file being listed is an include file
};

// The text, its leading space characters skipped, centred in width columns
// (the blanks before it rounded down); a text of width or more is kept whole.
// Its columns are counted under the encoding (a TextEncoding).
std::string center_text(std::string_view text, int width, int encoding = kEncodingBytes);
// The same, right-aligned in width columns.
std::string right_justify(std::string_view text, int width, int encoding = kEncodingBytes);

// Composes the headings' header_format from their file_name and date_text,
// WIDTH, MARGIN and ENCODING.
void compose_header(PageHeadings& head, const Settings& set);

// The modern dialect's header line, for a page whose classic header line
// (as composed from header_format) is wider than WIDTH - MARGIN columns:
// the program text, then (include_name not empty) "Include file NAME", and
// "Source file NAME" flush right, a blank at least between them, within
// that width. What does not fit gives way in this order: the include
// file's name loses its first characters ("Include file ...ip_tables.h"),
// the program text shrinks to the date, the source file's name loses its
// first characters. Columns counted under ENCODING; names shown visible.
std::string fitted_header_line(const PageHeadings& head, const Settings& set, std::string_view include_name);

// Interprets a directive text and pushes it onto (or pops) the stack:
// "<" pops, "0" pushes an empty text, ">" right-justifies, "|" centres,
// anything else is pushed as it is. The text is trimmed, cut at "*/", its
// tabs expanded to blanks when tab_stops is above 0 (stops every tab_stops
// columns from the text's first character, as the body's tabs are; 0 keeps
// them as they stand), and cut to width columns (under UTF-8 never inside a
// character).
void push_text(TextStack& stack, std::string_view text, int width, int encoding = kEncodingBytes,
               int tab_stops = 0);

// The same as push_text(stack, "<", ...) followed by push_text(stack, text,
// width): the top text (if any) gives way to the text, its storage reused.
void replace_top_text(TextStack& stack, std::string_view text, int width);

// The top text of a stack, "" for an empty stack.
const std::string& stack_top(const TextStack& stack);
