// The C keywords (with the memory-model and calling-convention words of the
// 16-bit DOS compilers), and their marking for bold printing: bit 7 set on
// the first letter of each keyword outside comments and strings.
#pragma once

#include <string_view>

#include "config/settings.h"

struct Run;
struct SourceLine;
class LineLexMap;

// Yes when word is one of the 44 keywords exactly (case-sensitive).
bool is_keyword(std::string_view word);
// Yes when word is one of the modern dialect's 60 keywords (C23's, their
// older _Bool-style spellings, asm) exactly.
bool is_modern_keyword(std::string_view word);
// The keyword test of the dialect.
bool is_keyword(std::string_view word, Dialect dialect);

// Marks the keywords of the line in place: lower-cased runs of letters, not
// directly after '#', outside comments and strings; in the modern dialect
// whole identifiers in their own case, no '#' word and nothing behind an
// "#include". Runs while the line-start
// snapshots of the current line are in force. line_map, when given, is the
// lexical map of this line from those snapshots; else one is built at the
// first keyword.
void mark_keywords(Run& run, SourceLine& line, const LineLexMap* line_map = nullptr);
