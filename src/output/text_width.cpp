#include "output/text_width.h"

#include <utf8proc.h>

#include "config/settings.h"
#include "platform/utf8.h"

int char_columns(char32_t code) {
  if (code >= 0x80 && code <= 0x9F) return -1;
  if (is_bidi_control(code)) return -1;
  const int w = utf8proc_charwidth(static_cast<utf8proc_int32_t>(code));
  // The table gives 0, 1 or 2; anything else would be a library fault, and
  // one column is the terminal's own guess.
  return w >= 0 && w <= 2 ? w : 1;
}

TextPiece text_piece(const unsigned char* p, int n) {
  const Utf8Sequence s = decode_utf8(p, n);
  if (s.form == Utf8Form::kValid) {
    const int w = char_columns(s.code);
    if (w >= 0) return {s.length, w, true};
  }
  return {s.length, s.length * kHexByteColumns, false};
}

void hex_digits(unsigned char b, char out[2]) {
  constexpr char kDigits[] = "0123456789abcdef";
  out[0] = kDigits[b >> 4];
  out[1] = kDigits[b & 15];
}

std::size_t fitting_prefix(std::string_view text, int columns, int encoding) {
  if (columns < 0) columns = 0;
  if (encoding != kEncodingUtf8)
    return text.size() < static_cast<std::size_t>(columns) ? text.size() : static_cast<std::size_t>(columns);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const int n = static_cast<int>(text.size());
  int used = 0;
  int i = 0;
  while (i < n) {
    TextPiece piece{1, 1, true};
    if (p[i] >= 0x80) piece = text_piece(p + i, n - i);
    // An ill-formed piece is shown byte by byte, so it may be cut between
    // its bytes; a character is kept whole or left out.
    if (!piece.as_text && used + kHexByteColumns <= columns && used + piece.columns > columns)
      piece = {1, kHexByteColumns, false};
    if (used + piece.columns > columns) break;
    used += piece.columns;
    i += piece.length;
  }
  return static_cast<std::size_t>(i);
}
