// The C keywords (with the memory-model and calling-convention words of the
// 16-bit DOS compilers), and their marking for bold printing: bit 7 set on
// the first letter of each keyword outside comments and strings.
#pragma once

#include <string_view>

class LineLexMap;

// Yes when word is one of the 44 keywords exactly (case-sensitive).
bool is_keyword(std::string_view word);

// Marks the keywords of text[0..len) in place: lower-cased runs of letters,
// not directly after '#', outside comments and strings. map is the lexical
// map of exactly this text (marking changes letters only, which mean nothing
// to the lexer, so the map of the line as read serves).
void mark_keywords(char* text, int len, const LineLexMap& map);
