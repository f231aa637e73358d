#include "output/page.h"

#include <cstdio>
#include <string>

#include "output/header.h"
#include "output/text_width.h"
#include "platform/visible_text.h"
#include "run/context.h"

namespace {

// s right-aligned in width columns ("%*s").
void put_right(ListingWriter& out, const std::string& s, int width) {
  out.blanks(width - static_cast<long>(s.size()));
  out.text(s);
}

// A heading text from the source (title, subtitle, author). Under UTF-8 a
// byte of no character (or of a C1 control) is shown as its two hexadecimal
// digits between BCNTL and ECNTL, as in the source lines, and counted so by
// the centring; under BYTES, and for every other byte, the text goes out as
// it stands.
void put_heading_text(const Run& run, ListingWriter& out, const std::string& text) {
  if (run.set.ENCODING != kEncodingUtf8) {
    out.text(text);
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const int n = static_cast<int>(text.size());
  int start = 0;  // the first byte not yet written
  int i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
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
void print_author_line(Run& run) {
  ListingState& st = run.st;
  ListingWriter& out = run.listing;
  const std::string& author = stack_top(st.author_stack);
  print_margin(run);
  const int h = (run.set.WIDTH - run.set.MARGIN) / 2;
  if (!author.empty()) {
    // Left-aligned in h columns ("%-*s", a longer text kept whole), counted
    // as columns: under UTF-8 they may be fewer than the bytes.
    const std::string left = "Author: " + author + " ";
    put_heading_text(run, out, left);
    out.blanks(h - static_cast<long>(text_columns(left, run.set.ENCODING)));
  } else {
    out.blanks(h);
  }
  if (!st.current_function.empty()) put_right(out, "function " + st.current_function + "()", h);
  out.line_end();
  ++run.page.page_line;
}

void print_heading_line(Run& run, const std::string& text) {
  if (text.empty()) return;
  print_margin(run);
  put_heading_text(run, run.listing, text);
  run.listing.line_end();
  ++run.page.page_line;
}

// The header line: header_format (composed by compose_header: a format with
// exactly two text conversions, every '%' of the texts in it doubled) with
// the include marker and the file name. Formatted on the stack: a header
// is written for every page, and a line of a page's width fits.
void put_header_line(const Run& run, ListingWriter& out) {
  const bool in_include = run.st.include_depth > 1;
  const char* const a = in_include ? "Include file" : "";
  // The name with its control bytes made visible (a copy only when it has any).
  const std::string shown =
      in_include && needs_visible(run.st.file_name) ? visible_text(run.st.file_name) : std::string();
  const std::string& name = shown.empty() ? run.st.file_name : shown;
  const char* b = in_include ? name.c_str() : "";
  // The include file's name fills its field of twelve ("%-12s") by
  // columns: under UTF-8 it comes padded to them, and "%-12s" adds nothing.
  std::string padded;
  if (in_include && run.set.ENCODING == kEncodingUtf8) {
    const int columns = text_columns(name, kEncodingUtf8);
    if (columns < 12) {
      padded = name + std::string(static_cast<std::size_t>(12 - columns), ' ');
      b = padded.c_str();
    }
  }
  const char* const format = run.st.header_format.c_str();
  char line[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(line, sizeof line, format, a, b);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof line) {
    out.text(line, static_cast<std::size_t>(n));
    return;
  }
  // A long file name: the whole line, on the heap.
  std::string whole(static_cast<std::size_t>(n), '\0');
  std::snprintf(whole.data(), whole.size() + 1, format, a, b);
#pragma GCC diagnostic pop
  out.text(whole);
}

}  // namespace

void write_blanks(Run& run, int n) { run.listing.blanks(n); }

void print_margin(Run& run) {
  run.page.at_page_top = false;
  if (run.page.page_line >= run.set.LENGTH) {
    eject_page(run);
    print_header(run);
  }
  run.listing.blanks(run.set.MARGIN);
}

void new_line(Run& run) {
  run.page.at_page_top = false;
  run.listing.line_end();
  ++run.page.page_line;
  // Only a second line end on a full page breaks it here; a line end that
  // makes the page exactly full leaves the break to the next margin.
  if (run.page.page_line > run.set.LENGTH) {
    eject_page(run);
    print_header(run);
  }
}

void print_header(Run& run) {
  ListingState& st = run.st;
  if (st.suppress_pages) return;
  run.page.page_line = 0;
  print_margin(run);
  put_header_line(run, run.listing);
  run.listing.line_end();
  ++run.page.page_line;
  if (!stack_top(st.author_stack).empty() || !st.current_function.empty()) print_author_line(run);
  print_heading_line(run, stack_top(st.title_stack));
  print_heading_line(run, stack_top(st.subtitle_stack));
  run.listing.line_end();
  ++run.page.page_line;
}

void eject_page(Run& run) {
  ListingState& st = run.st;
  PageState& page = run.page;
  ListingWriter& out = run.listing;
  // Nothing at all for a page that holds nothing: no empty page is printed.
  if (st.suppress_pages || page.page_line == 0) return;
  while (page.page_line < run.set.LENGTH) {
    out.line_end();
    ++page.page_line;
  }
  out.line_end();
  out.blanks(run.set.WIDTH - 8);
  char footer[32];
  const int n = std::snprintf(footer, sizeof footer, st.lzero ? "Page %03d" : "Page %3d", page.page_number);
  out.text(footer, static_cast<std::size_t>(n));
  out.page_end(page.page_number);
  ++page.page_number;
  page.page_line = 0;
  page.at_page_top = true;
}

void begin_section(Run& run) {
  if (run.page.page_line == 0)
    print_header(run);
  else
    new_line(run);
}
