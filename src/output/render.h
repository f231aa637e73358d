// Turning one source line into listing output: tab expansion, the forced
// page ends, the file announcement, the line-number prefix, the brace graph,
// highlighted keywords, visible control characters and the wrap.
#pragma once

#include <cstdint>
#include <string_view>

struct Run;
struct SourceLine;
struct KeywordMarks;

// Replaces the tabs of the line by blanks, in place; tab stops lie every
// TABSTOPS columns of the source text, columns counted under the run's
// ENCODING. marks, when given, are moved with the letters they stand on.
// The buffer always has room.
void expand_tabs(const Run& run, SourceLine& line, KeywordMarks* marks = nullptr);

// Prints a line of the listing that is no source line (the place of an
// include file listed before): behind the margin, under the text of the
// source lines, with no numbers and no graph.
void render_note(Run& run, std::string_view text);

// Prints the line. marks, when given, are the places of its keywords (the
// text itself carries none); without them a keyword's first letter carries
// bit 7. Under ENCODING "UTF-8" a character is sent whole as its bytes and
// takes its terminal columns, and a byte of no character is shown as two
// hexadecimal digits between BCNTL and ECNTL. Gives the number of the page
// on which its first row (the one with the prefix) was printed, after any
// page end made before it; 0 when nothing of the line was printed, because
// the write of the prefix failed (which abandons the listing).
std::int32_t render_line(Run& run, const SourceLine& line, std::uint16_t file_line,
                         const KeywordMarks* marks = nullptr);
