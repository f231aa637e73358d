#include "output/row_break.h"

#include <array>
#include <cstdint>

#include "config/settings.h"
#include "output/text_width.h"

namespace {

// The bytes a wrap may follow: a blank, and the ASCII punctuation marks but
// '_', which is a letter of identifiers. A mark is a break only when no
// other follows it, so that "->", "&&" or "))" stay whole on one row.
constexpr std::array<bool, 256> kPunctuation = [] {
  std::array<bool, 256> t{};
  for (int c = '!'; c <= '~'; ++c)
    t[c] = !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && c != '_';
  return t;
}();

bool break_after(unsigned char prev, unsigned char next) {
  return prev == ' ' || (kPunctuation[prev] && !kPunctuation[next]);
}

// Whether the text at p begins with a character of no columns (a combining
// mark), which stays with the character before it.
bool starts_mark(const unsigned char* p, int n) {
  if (p[0] < 0x80) return false;
  const TextPiece piece = text_piece(p, n);
  return piece.as_text && piece.columns == 0;
}

}  // namespace

int row_end(const unsigned char* text, int from, int len, int room, int encoding, bool at_word_ends) {
  const bool utf8 = encoding == kEncodingUtf8;
  // Every unit takes at most two columns: a rest of half the room fits.
  if (2 * (len - from) <= room || (!utf8 && len - from <= room)) return len;
  // A wrap at a word's end must leave the row at least three quarters full.
  const int word_end_from = room - room / 4;
  int columns = 0;
  int i = from;
  int word_end = -1;
  while (i < len) {
    int length = 1;
    int width = 1;
    if (utf8 && text[i] >= 0x80) {
      const TextPiece piece = text_piece(text + i, len - i);
      if (piece.as_text) {
        length = piece.length;
        width = piece.columns;
      } else {
        // Each byte of no character is shown on its own, in two columns.
        width = kHexByteColumns;
      }
    }
    if (columns + width > room && i > from) break;
    i += length;
    columns += width;
    if (at_word_ends && columns >= word_end_from && i < len && break_after(text[i - 1], text[i]) &&
        !(utf8 && starts_mark(text + i, len - i)))
      word_end = i;
  }
  if (i >= len) return len;
  return word_end > from ? word_end : i;
}
