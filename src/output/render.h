// Turning one source line into listing output: tab expansion, the forced
// page ends, the file announcement, the line-number prefix, the brace graph,
// highlighted keywords, visible control characters and the wrap.
#pragma once

#include <cstdint>

struct Run;
struct SourceLine;

// Replaces the tabs of the line by blanks, in place; tab stops lie every
// TABSTOPS columns of the source text. The buffer always has room.
void expand_tabs(const Run& run, SourceLine& line);

// Prints the line. Gives the number of the page on which its first row
// (the one with the prefix) was printed, after any page end made before
// it; 0 when nothing of the line was printed, because the write of the
// prefix failed (which abandons the listing).
std::int32_t render_line(Run& run, const SourceLine& line, std::uint16_t file_line);
