#include "output/html/html_text.h"

#include <bit>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "output/html/html_out.h"
#include "platform/utf8.h"

using namespace std::string_view_literals;

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The bytes that stand for themselves in HTML text: printable ASCII but the
// four that markup reserves. Every other byte takes the slow path below.
constexpr struct PlainBytes {
  bool plain[256];
  constexpr PlainBytes() : plain() {
    for (int b = 0x20; b < 0x7F; ++b) plain[b] = b != '&' && b != '<' && b != '>' && b != '"';
  }
} kPlain;

// The length of the run of bytes at p (at most n) that stand for
// themselves. Sixteen at a step where SSE2 is there: a byte is plain when
// it lies in 0x20..0x7E (as a signed byte, above 0x1F and below 0x7F) and
// is none of the four.
std::size_t plain_run(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi8(0x1F), high = _mm_set1_epi8(0x7F);
  const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'), quot = _mm_set1_epi8('"');
  for (; i + 16 <= n; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i in_range = _mm_and_si128(_mm_cmpgt_epi8(b, low), _mm_cmplt_epi8(b, high));
    const __m128i reserved = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, amp), _mm_cmpeq_epi8(b, lt)),
                                          _mm_or_si128(_mm_cmpeq_epi8(b, gt), _mm_cmpeq_epi8(b, quot)));
    const unsigned plain = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(reserved, in_range)));
    if (plain != 0xFFFF) return i + static_cast<std::size_t>(std::countr_one(plain));
  }
#endif
  while (i < n && kPlain.plain[p[i]]) ++i;
  return i;
}

// A code point HTML admits in text: not a noncharacter (U+FDD0..U+FDEF and
// the last two of every plane) and not a C1 control.
bool admitted(char32_t c) {
  if (c >= 0x80 && c <= 0x9F) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  return (c & 0xFFFE) != 0xFFFE;
}

// The control style round what a byte shows, where elements may stand and
// the text does not stand in it already; in plain text, the marks given.
template <class Out>
void open_control(Out& out, HtmlTextIn in, const char* cls, char plain) {
  if (in == HtmlTextIn::kPlain) {
    if (plain) out += plain;
    return;
  }
  if (in == HtmlTextIn::kControl) return;
  out += "<u"sv;
  if (cls) {
    out += " class=\""sv;
    out += cls;
    out += '"';
  }
  out += '>';
}
template <class Out>
void close_control(Out& out, HtmlTextIn in, const char* plain) {
  if (in == HtmlTextIn::kPlain)
    out += plain;
  else if (in == HtmlTextIn::kBody)
    out += "</u>"sv;
}

// The two hexadecimal digits of b, squeezed into one column or in two.
template <class Out>
void hex_byte(Out& out, unsigned char b, bool squeezed, HtmlTextIn in) {
  open_control(out, in, squeezed ? "x" : nullptr, 0);
  if (in == HtmlTextIn::kPlain) out += "&lt;"sv;
  out += kHex[b >> 4];
  out += kHex[b & 15];
  close_control(out, in, "&gt;");
}

}  // namespace

template <class Out>
int append_html_text(Out& out, const unsigned char* p, std::size_t n, const HtmlTextForm& form, HtmlTextIn in) {
  int columns = 0;
  std::size_t i = 0;
  while (i < n) {
    // A run of bytes that stand for themselves goes out at once.
    const std::size_t j = i + plain_run(p + i, n - i);
    if (j > i) {
      out.append(reinterpret_cast<const char*>(p + i), j - i);
      columns += static_cast<int>(j - i);
      i = j;
      continue;
    }
    const unsigned char b = p[i];
    switch (b) {
      case '&': out += "&amp;"sv; ++columns; ++i; continue;
      case '<': out += "&lt;"sv; ++columns; ++i; continue;
      case '>': out += "&gt;"sv; ++columns; ++i; continue;
      case '"': out += "&quot;"sv; ++columns; ++i; continue;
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
          out += "<span class=\"w"sv;
          out += static_cast<char>('0' + (w > 4 ? 4 : w));
          out += "\">"sv;
        }
        out.append(reinterpret_cast<const char*>(p + i), len);
        if (w > 1) out += "</span>"sv;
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

template int append_html_text(std::string&, const unsigned char*, std::size_t, const HtmlTextForm&, HtmlTextIn);
template int append_html_text(HtmlOut&, const unsigned char*, std::size_t, const HtmlTextForm&, HtmlTextIn);
