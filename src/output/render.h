// Turning one source line into listing output: tab expansion, the forced
// page ends, the file announcement, the line-number prefix, the brace graph,
// highlighted keywords, visible control characters and the wrap.
#pragma once

#include <cstdint>
#include <string_view>

struct ListingOutput;
struct Settings;
struct SourceLine;
struct KeywordMarks;
struct NameUses;

// Replaces the tabs of the line by blanks, in place; tab stops lie every
// TABSTOPS columns of the source text, columns counted under ENCODING.
// marks, when given, are moved with the letters they stand on, and so are
// names. The buffer always has room.
void expand_tabs(const Settings& set, SourceLine& line, KeywordMarks* marks = nullptr);
void expand_tabs(const Settings& set, SourceLine& line, KeywordMarks* marks, NameUses& names);

// Prints a line of the listing that is no source line (the place of an
// include file listed before), after the header of a page that has not
// begun: behind the margin and blanks under the prefix, with the graph the
// vertical lines of depth (the depth the line above ends at) and then the
// text as it stands, wrapped within WIDTH as a source line is.
void render_note(ListingOutput& out, std::string_view text, int depth);

// How a line went out: written is false when the write of its prefix (the
// one write of a line that is checked, with everything before it) failed,
// and then nothing of the line was printed; else page is the number of the
// page on which its first row (the one with the prefix) was printed, after
// any page end made before it.
struct RenderedLine {
  bool written = false;
  std::int32_t page = 0;
};

// Prints the line: the pending page end before it, the header of a new
// page, the file announcement when one is pending, the prefix, the graph
// (when out.brace_graph) and the text, wrapped at WIDTH; then the pending
// page end after it. marks, when given, are the places of its keywords (the
// text itself carries none); without them a keyword's first letter carries
// bit 7. Under ENCODING "UTF-8" a character is sent whole as its bytes and
// takes its terminal columns, and a byte of no character is shown as two
// hexadecimal digits between BCNTL and ECNTL. A failed write is the
// caller's to report; it leaves the rest of the line unprinted.
// Beside the text the prefix shows listing_line and file_line, and the graph
// the brace depths at the line's start and end (each a plain argument, held
// in a register: the call is made for every line).
RenderedLine render_line(ListingOutput& out, const SourceLine& line, std::uint16_t listing_line,
                         std::uint16_t file_line, int start_depth, int end_depth,
                         const KeywordMarks* marks = nullptr);
// The same for a device other than the printer (the listing's device must
// be one): it also hears where each row's source text begins
// (source_text), and, when names are given (the line's uses of listed
// names), each use around its text (name_begins .. name_ends), ended
// before a wrap and begun again on the continuation row. A call of its
// own, so that the printer's path passes nothing more; the events of text,
// sequences and rows are the same as render_line's.
RenderedLine render_device_line(ListingOutput& out, const SourceLine& line, std::uint16_t listing_line,
                                std::uint16_t file_line, int start_depth, int end_depth, const KeywordMarks* marks,
                                const NameUses* names);
