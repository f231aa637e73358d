// The columns that text takes in the listing, under each encoding: what the
// renderer, the tab stops, the title centring and the cross-reference's
// fields count. Under UTF-8 a character takes the columns a terminal gives
// it (from the Unicode width data of libutf8proc), and a byte that belongs
// to no character, or to one that is not sent as it stands, is shown as two
// hexadecimal digits.
#pragma once

#include <cstddef>
#include <string_view>

#include "config/settings.h"

// Columns that a code point takes: 0 (combining marks, zero-width
// characters), 1, or 2 (East Asian wide characters, emoji). -1 for one that
// the listing does not send as it stands: the C1 control characters
// U+0080..U+009F, which some terminals take as the start of an escape
// sequence, and the bidirectional controls (see is_bidi_control), which
// make a reader see the text in another order than the compiler reads it;
// their bytes are shown in hexadecimal instead, in every device.
int char_columns(char32_t code);

// A byte shown in hexadecimal takes two columns (its two digits).
inline constexpr int kHexByteColumns = 2;

// What the listing shows for the bytes at p (n >= 1 of them, p[0] >= 0x80)
// under UTF-8: one character of `columns` columns sent as its `length`
// bytes, or (as_text false) `length` bytes shown each in hexadecimal,
// kHexByteColumns columns apiece.
struct TextPiece {
  int length;
  int columns;
  bool as_text;
};
TextPiece text_piece(const unsigned char* p, int n);

// The two lower-case hexadecimal digits of b. Lower case, so that they are
// never taken for the letter of a visible control character (@, A to Z,
// [, \, ], ^, _) that the same BCNTL and ECNTL surround.
void hex_digits(unsigned char b, char out[2]);

// Columns of a text under the encoding (a TextEncoding): under BYTES its
// length; under UTF-8 the sum of its pieces, a byte below 0x80 one column.
// Inline: tab expansion counts the columns of every run between tabs.
inline int text_columns(std::string_view text, int encoding) {
  if (encoding != kEncodingUtf8) return static_cast<int>(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const int n = static_cast<int>(text.size());
  int columns = 0;
  for (int i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++columns;
      ++i;
      continue;
    }
    const TextPiece piece = text_piece(p + i, n - i);
    columns += piece.columns;
    i += piece.length;
  }
  return columns;
}

// The length in bytes of the longest start of text that takes at most
// `columns` columns; under UTF-8 it never ends inside a character, and a
// character of no columns stays with the one before it.
std::size_t fitting_prefix(std::string_view text, int columns, int encoding);
