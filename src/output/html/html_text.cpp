#include "output/html/html_text.h"

#include "platform/utf8.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

// A code point HTML admits in text: not a noncharacter (U+FDD0..U+FDEF and
// the last two of every plane) and not a C1 control.
bool admitted(char32_t c) {
  if (c >= 0x80 && c <= 0x9F) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  return (c & 0xFFFE) != 0xFFFE;
}

// The control style round what a byte shows, where elements may stand and
// the text does not stand in it already; in plain text, the marks given.
void open_control(std::string& out, HtmlTextIn in, const char* cls, char plain) {
  if (in == HtmlTextIn::kPlain) {
    if (plain) out += plain;
    return;
  }
  if (in == HtmlTextIn::kControl) return;
  out += "<u";
  if (cls) {
    out += " class=\"";
    out += cls;
    out += '"';
  }
  out += '>';
}
void close_control(std::string& out, HtmlTextIn in, const char* plain) {
  if (in == HtmlTextIn::kPlain)
    out += plain;
  else if (in == HtmlTextIn::kBody)
    out += "</u>";
}

// The two hexadecimal digits of b, squeezed into one column or in two.
void hex_byte(std::string& out, unsigned char b, bool squeezed, HtmlTextIn in) {
  open_control(out, in, squeezed ? "x" : nullptr, 0);
  if (in == HtmlTextIn::kPlain) out += "&lt;";
  out += kHex[b >> 4];
  out += kHex[b & 15];
  close_control(out, in, "&gt;");
}

}  // namespace

int append_html_text(std::string& out, const unsigned char* p, std::size_t n, const HtmlTextForm& form,
                     HtmlTextIn in) {
  int columns = 0;
  std::size_t i = 0;
  while (i < n) {
    // A run of bytes that stand for themselves goes out at once.
    std::size_t j = i;
    while (j < n && p[j] >= 0x20 && p[j] < 0x7F && p[j] != '&' && p[j] != '<' && p[j] != '>' && p[j] != '"') ++j;
    if (j > i) {
      out.append(reinterpret_cast<const char*>(p + i), j - i);
      columns += static_cast<int>(j - i);
      i = j;
      continue;
    }
    const unsigned char b = p[i];
    switch (b) {
      case '&': out += "&amp;"; ++columns; ++i; continue;
      case '<': out += "&lt;"; ++columns; ++i; continue;
      case '>': out += "&gt;"; ++columns; ++i; continue;
      case '"': out += "&quot;"; ++columns; ++i; continue;
      default: break;
    }
    if (b < 0x20 || b == 0x7F) {
      open_control(out, in, nullptr, '^');
      out += static_cast<char>(b == 0x7F ? '?' : b + 64);
      close_control(out, in, "");
      ++columns;
      ++i;
      continue;
    }
    const Utf8Sequence s = decode_utf8(p + i, static_cast<int>(n - i));
    const std::size_t len = static_cast<std::size_t>(s.length);
    if (s.form == Utf8Form::kValid && admitted(s.code)) {
      int w = static_cast<int>(len);
      if (form.utf8_columns) w = form.char_columns ? form.char_columns(s.code) : 1;
      if (w >= 0) {
        // A character that takes more than one column keeps them, whatever
        // width the browser's font gives it.
        if (in == HtmlTextIn::kPlain) w = 1;
        if (w > 1) {
          out += "<span class=\"w";
          out += static_cast<char>('0' + (w > 4 ? 4 : w));
          out += "\">";
        }
        out.append(reinterpret_cast<const char*>(p + i), len);
        if (w > 1) out += "</span>";
        columns += w;
        i += len;
        continue;
      }
    }
    // Bytes of no character the document may hold: each shown in hex.
    for (std::size_t k = 0; k < len; ++k) {
      hex_byte(out, p[i + k], !form.utf8_columns, in);
      columns += form.utf8_columns ? 2 : 1;
    }
    i += len;
  }
  return columns;
}
