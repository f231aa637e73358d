// The C keywords (with the memory-model and calling-convention words of the
// 16-bit DOS compilers), and their marking for bold printing: bit 7 set on
// the first letter of each keyword outside comments and strings.
#pragma once

#include <string_view>

#include "config/settings.h"

class LineLexMap;

// Yes when word is one of the 44 keywords exactly (case-sensitive).
bool is_keyword(std::string_view word);
// Yes when word is one of the modern dialect's 60 keywords (C23's, their
// older _Bool-style spellings, asm) exactly.
bool is_modern_keyword(std::string_view word);
// The keyword test of the dialect.
bool is_keyword(std::string_view word, Dialect dialect);

// Marks the keywords of text[0..len) in place: lower-cased runs of letters,
// not directly after '#', outside comments and strings; in the modern
// dialect whole identifiers in their own case, no '#' word and nothing
// behind an "#include". map is the lexical map of exactly this text
// (marking changes letters only, which mean nothing to the lexer, so the
// map of the line as read serves).
void mark_keywords(char* text, int len, const LineLexMap& map, Dialect dialect = Dialect::kClassic);
