// The C keywords (with the memory-model and calling-convention words of the
// 16-bit DOS compilers), and their marking for bold printing: bit 7 set on
// the first letter of each keyword outside comments and strings.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/settings.h"

class LineLexMap;

// Yes when word is one of the 44 keywords exactly (case-sensitive).
bool is_keyword(std::string_view word);
// Yes when word is one of the modern dialect's 60 keywords (C23's, their
// older _Bool-style spellings, asm) exactly.
bool is_modern_keyword(std::string_view word);
// The keyword test of the dialect.
bool is_keyword(std::string_view word, Dialect dialect);

// Where the keywords of a line begin, in increasing order, kept beside the
// text for a listing whose bytes from 0x80 are characters of their own
// (UTF-8) and so cannot carry a mark. Every keyword of a line is kept,
// however long the line: the room grows as a line needs it and stays for
// the lines after, so a line costs no allocation once the longest has been
// seen. Invariant: at[0..count) are the places; at may hold more room.
struct KeywordMarks {
  int count = 0;
  std::vector<int> at;

  void clear() { count = 0; }
  void add(int place) {
    if (count == static_cast<int>(at.size()))
      at.push_back(place);
    else
      at[static_cast<std::size_t>(count)] = place;
    ++count;
  }
};

// Marks the keywords of text[0..len): lower-cased runs of letters, not
// directly after '#', outside comments and strings. Without marks the first
// letter of each gets bit 7 in place; with marks the text stays as it is and
// their places are recorded there instead (marks cleared first), all of them. map is
// the lexical map of exactly this text (marking changes letters only, which
// mean nothing to the lexer, so the map of the line as read serves).
// In the modern dialect a keyword is a whole identifier in its own case, a
// '#' word is none, no part of a number is one, and nothing behind an
// "#include" as the directive scan reads it is one (but on a line that goes
// on with a preprocessor line: continued_directive).
void mark_keywords(char* text, int len, const LineLexMap& map, KeywordMarks* marks = nullptr,
                   Dialect dialect = Dialect::kClassic, bool continued_directive = false);
