#include "output/page.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "output/decimal.h"
#include "output/header.h"
#include "output/listing_output.h"
#include "output/text_width.h"
#include "platform/visible_text.h"

namespace {

// s right-aligned in width columns ("%*s").
void put_right(ListingWriter& out, const std::string& s, int width) {
  out.blanks(width - static_cast<long>(s.size()));
  out.text(s);
}

// A heading text from the source (title, subtitle, author). In the modern
// dialect a control character is shown as the source lines show it, its
// letter between BCNTL and ECNTL, one column (its tabs were made blanks when
// it was pushed; one left over is a blank): an escape sequence in a title
// must not retitle or clear the reader's terminal. The classic dialect
// sends them as they stand, as a printer user may mean them. Under UTF-8 a
// byte of no character (or of a C1 control) is shown as its two
// hexadecimal digits between BCNTL and ECNTL, as in the source lines, and
// counted so by the centring; every other byte goes out as it stands.
void put_heading_text(const Settings& set, ListingWriter& out, const std::string& text) {
  const bool utf8 = set.ENCODING == kEncodingUtf8;
  const bool controls = set.dialect == Dialect::kModern;
  if (!utf8 && !controls) {
    out.text(text);
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const int n = static_cast<int>(text.size());
  int start = 0;  // the first byte not yet written
  int i = 0;
  while (i < n) {
    if (p[i] < 0x20 && controls) {
      out.text(text.data() + start, static_cast<std::size_t>(i - start));
      if (p[i] == '\t') {
        out.text(' ');
      } else {
        out.sequence(Sequence::BeginControl);
        out.text(static_cast<char>(p[i] + 64));
        out.sequence(Sequence::EndControl);
      }
      start = ++i;
      continue;
    }
    if (p[i] < 0x80 || !utf8) {
      ++i;
      continue;
    }
    const TextPiece piece = text_piece(p + i, n - i);
    if (!piece.as_text) {
      out.text(text.data() + start, static_cast<std::size_t>(i - start));
      for (int k = 0; k < piece.length; ++k) {
        char digits[2];
        hex_digits(p[i + k], digits);
        out.sequence(Sequence::BeginControl);
        out.text(digits, 2);
        out.sequence(Sequence::EndControl);
      }
      start = i + piece.length;
    }
    i += piece.length;
  }
  out.text(text.data() + start, static_cast<std::size_t>(n - start));
}

// The author line: the author text left-aligned in the left half, the
// function being listed right-aligned in the right half. Texts too long for
// their half are printed whole.
void print_author_line(ListingOutput& o) {
  const PageHeadings& head = o.head;
  ListingWriter& out = o.listing;
  const std::string& author = stack_top(head.author_stack);
  print_margin(o);
  const int h = (o.set.WIDTH - o.set.MARGIN) / 2;
  if (!author.empty()) {
    // Left-aligned in h columns ("%-*s", a longer text kept whole), counted
    // as columns: under UTF-8 they may be fewer than the bytes.
    const std::string left = "Author: " + author + " ";
    put_heading_text(o.set, out, left);
    out.blanks(h - static_cast<long>(text_columns(left, o.set.ENCODING)));
  } else {
    out.blanks(h);
  }
  if (!head.current_function.empty()) put_right(out, "function " + head.current_function + "()", h);
  out.line_end();
  ++o.page.page_line;
}

void print_heading_line(ListingOutput& o, const std::string& text) {
  if (text.empty()) return;
  print_margin(o);
  put_heading_text(o.set, o.listing, text);
  o.listing.line_end();
  ++o.page.page_line;
}

// The header line: header_format (composed by compose_header: a format with
// exactly two text conversions, every '%' of the texts in it doubled) with
// the include marker and the file name, into text.
void compose_header_line(const ListingOutput& o, std::string& text) {
  const PageHeadings& head = o.head;
  const bool in_include = head.in_include;
  const char* const a = in_include ? "Include file" : "";
  // The name with its control bytes made visible (a copy only when it has any).
  const std::string shown =
      in_include && needs_visible(head.file_name) ? visible_text(head.file_name) : std::string();
  const std::string& name = shown.empty() ? head.file_name : shown;
  const char* b = in_include ? name.c_str() : "";
  // The include file's name fills its field of twelve ("%-12s") by
  // columns: under UTF-8 it comes padded to them, and "%-12s" adds nothing.
  std::string padded;
  if (in_include && o.set.ENCODING == kEncodingUtf8) {
    const int columns = text_columns(name, kEncodingUtf8);
    if (columns < 12) {
      padded = name + std::string(static_cast<std::size_t>(12 - columns), ' ');
      b = padded.c_str();
    }
  }
  const char* const format = head.header_format.c_str();
  // Formatted on the stack: a line of a page's width fits.
  char line[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(line, sizeof line, format, a, b);
  if (n < 0) {
    text.clear();
  } else if (static_cast<std::size_t>(n) < sizeof line) {
    text.assign(line, static_cast<std::size_t>(n));
  } else {
    // A long file name: the whole line, on the heap.
    text.assign(static_cast<std::size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, format, a, b);
  }
#pragma GCC diagnostic pop
  // The modern dialect keeps the header within the page, as every row.
  if (o.set.dialect == Dialect::kModern && text_columns(text, o.set.ENCODING) > o.set.WIDTH - o.set.MARGIN)
    text = fitted_header_line(head, o.set, in_include ? std::string_view(head.file_name) : std::string_view());
}

// The header line, composed again only when what it is made of changed: a
// header is written on every page, and its text changes only with the
// listing, the include being listed or the encoding.
void put_header_line(ListingOutput& o) {
  HeaderLineCache& c = o.page.header_line;
  const PageHeadings& head = o.head;
  const bool in_include = head.in_include;
  static const std::string kNoName;
  const std::string& name = in_include ? head.file_name : kNoName;
  if (!c.valid || c.in_include != in_include || c.encoding != o.set.ENCODING || c.format != head.header_format ||
      c.name != name) {
    compose_header_line(o, c.line);
    c.valid = true;
    c.in_include = in_include;
    c.encoding = o.set.ENCODING;
    c.format = head.header_format;
    c.name = name;
  }
  o.listing.text(c.line);
}

// The footer's text, "Page %03d" under LZERO or "Page %3d", into p (room for
// 16 bytes); gives its length. Formatted by hand, as the line numbers are;
// a negative number, which no listing reaches, goes through snprintf.
int format_footer(char* p, std::int32_t number, bool lzero) {
  if (number < 0) return std::snprintf(p, 16, lzero ? "Page %03d" : "Page %3d", number);
  std::memcpy(p, "Page ", 5);
  const unsigned v = static_cast<unsigned>(number);
  const int digits = decimal::length(v);
  int len = 5;
  for (int k = digits; k < 3; ++k) p[len++] = lzero ? '0' : ' ';
  decimal::put(p + len, v, digits);
  return len + digits;
}

}  // namespace

void write_blanks(ListingOutput& o, int n) { o.listing.blanks(n); }

void print_margin(ListingOutput& o) {
  o.page.at_page_top = false;
  if (o.page.page_line >= o.set.LENGTH) {
    eject_page(o);
    print_header(o);
  }
  o.listing.blanks(o.set.MARGIN);
}

void new_line(ListingOutput& o) {
  o.page.at_page_top = false;
  o.listing.line_end();
  ++o.page.page_line;
  // Only a second line end on a full page breaks it here; a line end that
  // makes the page exactly full leaves the break to the next margin.
  if (o.page.page_line > o.set.LENGTH) {
    eject_page(o);
    print_header(o);
  }
}

void print_header(ListingOutput& o) {
  if (o.suppress_pages) return;
  o.page.page_line = 0;
  print_margin(o);
  put_header_line(o);
  o.listing.line_end();
  ++o.page.page_line;
  if (!stack_top(o.head.author_stack).empty() || !o.head.current_function.empty()) print_author_line(o);
  print_heading_line(o, stack_top(o.head.title_stack));
  print_heading_line(o, stack_top(o.head.subtitle_stack));
  o.listing.line_end();
  ++o.page.page_line;
}

void eject_page(ListingOutput& o) {
  PageState& page = o.page;
  ListingWriter& out = o.listing;
  // Nothing at all for a page that holds nothing: no empty page is printed.
  if (o.suppress_pages || page.page_line == 0) return;
  while (page.page_line < o.set.LENGTH) {
    out.line_end();
    ++page.page_line;
  }
  out.line_end();
  char footer[32];
  const int n = format_footer(footer, page.page_number, o.lzero);
  // The footer ends in column WIDTH: its eight columns behind WIDTH - 8
  // blanks (a page number of four digits and more ends further right,
  // except in the modern dialect, where no row passes WIDTH).
  out.blanks(o.set.dialect == Dialect::kModern && n > 8 ? o.set.WIDTH - n : o.set.WIDTH - 8);
  out.text(footer, static_cast<std::size_t>(n));
  out.page_end(page.page_number);
  ++page.page_number;
  page.page_line = 0;
  page.at_page_top = true;
}

void begin_section(ListingOutput& o) {
  if (o.page.page_line == 0)
    print_header(o);
  else
    new_line(o);
}
