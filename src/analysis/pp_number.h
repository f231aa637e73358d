// Preprocessing numbers as C reads them today: a digit, or '.' and a digit,
// then any run of letters, digits, '_' and '.', where an exponent letter
// (e E p P) takes a sign after it (1e+5, 0x1p-3) and a quote is a digit
// separator (C23: 1'000'000, 0x7fff'ffff). 0x1fULL, 1e3f and 10UL are each
// one number, not a number and a name. The modern dialect's lexer, keyword
// marking and identifier scan take numbers whole by these rules.
//
// Whether a byte belongs to a number depends only on the bytes before it,
// never on those after: a quote right behind a number's bytes always goes
// on with it (C23 asks for a letter, digit or '_' behind the quote, but no
// valid C puts a character constant straight after a number). So the lexer,
// which must answer for every prefix of a line as for the whole line, and
// the scans, which read the whole line, take the same bytes for a number.
#pragma once

#include "platform/ascii.h"

namespace pp_number {

// Whether a number begins at text[i] (i < len): a digit, or '.' and a digit.
inline bool starts_at(const char* text, int i, int len) {
  return ascii::is_digit(text[i]) || (text[i] == '.' && i + 1 < len && ascii::is_digit(text[i + 1]));
}

// The end of the number that begins at text[i] (starts_at holds): the first
// position from i on that is no part of it, or len.
inline int end_at(const char* text, int i, int len) {
  ++i;  // the digit, or the '.' before one
  while (i < len) {
    const char c = text[i];
    if (!ascii::is(c, ascii::kIdentPart) && c != '.' && c != '\'') break;
    ++i;
    if ((c == 'e' || c == 'E' || c == 'p' || c == 'P') && i < len && (text[i] == '+' || text[i] == '-')) ++i;
  }
  return i;
}

// Whether a byte may stand in a number right before letters that belong to
// it, where no identifier byte does: a '.', a sign behind an exponent, a
// digit separator. A run of letters behind anything else begins a name (or
// goes on with the identifier bytes before it).
inline bool is_joint(char c) { return c == '.' || c == '+' || c == '-' || c == '\''; }

// Whether a number that begins before text[i], at from or later, runs up to
// it (every byte from its start to i - 1 is part of it; text[i] is a
// letter, digit, '_' or quote, each of which then goes on with it). from is
// where the text may begin a token: the line's start, or just behind a
// string or character constant. Every byte of such a number is a letter,
// digit, '_', '.', a quote or a sign behind an exponent letter, so the walk
// goes back over those, then forward token by token (names, numbers,
// single bytes) to see whether a number reaches i: a sign taken on the way
// back that belongs to no number (the '-' of e-1) begins no token. Reads
// text[from..i) only. Asked only at a few bytes of a line (a quote, a
// keyword right behind '.', a sign or a quote), never for every byte: kept
// out of line, so that the loops that ask it keep their registers.
[[gnu::noinline]] inline bool reaches(const char* text, int from, int i) {
  int s = i;
  while (s > from) {
    const char c = text[s - 1];
    if (ascii::is(c, ascii::kIdentPart) || c == '.' || c == '\'') {
      --s;
    } else if ((c == '+' || c == '-') && s - 1 > from &&
               (text[s - 2] == 'e' || text[s - 2] == 'E' || text[s - 2] == 'p' || text[s - 2] == 'P')) {
      s -= 2;
    } else {
      break;
    }
  }
  int p = s;
  while (p < i) {
    if (starts_at(text, p, i)) {
      p = end_at(text, p, i);
      if (p == i) return true;
    } else if (ascii::is(text[p], ascii::kIdentStart)) {
      while (p < i && ascii::is(text[p], ascii::kIdentPart)) ++p;
    } else {
      ++p;
    }
  }
  return false;
}

// Whether the quote at text[i] separates digits of a number (C23) rather
// than opening a character constant: a number that begins at from or later
// runs up to it.
inline bool is_digit_separator(const char* text, int from, int i) {
  if (i == from) return false;
  const char before = text[i - 1];
  if (!ascii::is(before, ascii::kIdentPart) && !is_joint(before)) return false;
  return reaches(text, from, i);
}

}  // namespace pp_number
