// Listing text as HTML: the bytes a device receives, escaped so that none
// of them can become markup, with every byte visible. Source lines, file
// names, titles and configuration values all reach the document through
// here, whatever they hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How the listing counted the columns of its text: under UTF-8 a valid
// character takes char_columns(code) columns (1 when char_columns is null;
// -1 for one it never sends as it stands); under BYTES every byte is a
// column.
struct HtmlTextForm {
  bool utf8_columns = true;
  int (*char_columns)(char32_t) = nullptr;
};

// Appends the n bytes at p to out as HTML text and gives the columns they
// take in the listing:
// - '&', '<', '>' and '"' as character references (so the same text may
//   stand in an attribute value);
// - a control byte (below 0x20, or DEL) as its caret letter ('@' for NUL,
//   '[' for ESC, '?' for DEL) in the control style, one column;
// - under UTF-8 columns, a valid character as its own bytes, a character of
//   two columns in a box of two; a byte that belongs to no character (and
//   each byte of a character the listing never sends as it stands: a C1
//   control, or a noncharacter, which HTML does not admit) as its two
//   hexadecimal digits in the control style, two columns;
// - under BYTES, a valid character of n bytes in a box of n columns, and a
//   byte of no character as its two digits squeezed into its one column.
// Where the text stands: in the body (as above), in the control style
// already (whose element is not opened again inside it), or where no
// element may stand (the title, an attribute value): there a control byte
// is its caret pair ("^["), a byte of no character its digits in angle
// brackets ("<ff>"), and a character of any width is just itself.
// Out is a std::string or an HtmlOut (html_out.h), the device's own.
enum class HtmlTextIn : unsigned char { kBody, kControl, kPlain };
template <class Out>
int append_html_text(Out& out, const unsigned char* p, std::size_t n, const HtmlTextForm& form,
                     HtmlTextIn in = HtmlTextIn::kBody);
template <class Out>
inline int append_html_text(Out& out, std::string_view text, const HtmlTextForm& form,
                            HtmlTextIn in = HtmlTextIn::kBody) {
  return append_html_text(out, reinterpret_cast<const unsigned char*>(text.data()), text.size(), form, in);
}
