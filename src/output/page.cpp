#include "output/page.h"

#include <cstdio>
#include <cstring>

#include "output/header.h"
#include "output/listing_buffer.h"
#include "output/text_width.h"
#include "run/context.h"

namespace {

// A heading text from the source (title, subtitle, author). Under UTF-8 a
// byte of no character (or of a C1 control) is shown as its two hexadecimal
// digits between BCNTL and ECNTL, as in the source lines, and counted so by
// the centring; under BYTES, and for every other byte, the text goes out as
// it stands.
void write_heading_text(Run& run, const std::string& text) {
  if (run.set.ENCODING != kEncodingUtf8) {
    std::fwrite(text.data(), 1, text.size(), run.out);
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
      std::fwrite(p + start, 1, static_cast<std::size_t>(i - start), run.out);
      for (int k = 0; k < piece.length; ++k) {
        char digits[2];
        hex_digits(p[i + k], digits);
        write_sequence(run, run.set.BCNTL);
        std::fwrite(digits, 1, 2, run.out);
        write_sequence(run, run.set.ECNTL);
      }
      start = i + piece.length;
    }
    i += piece.length;
  }
  std::fwrite(p + start, 1, static_cast<std::size_t>(n - start), run.out);
}

constexpr char kBlanks[] =
    "                                                                "
    "                                                                ";
constexpr int kBlankRun = sizeof kBlanks - 1;

// The author line: the author text left-aligned in the left half, the
// function being listed right-aligned in the right half. Texts too long for
// their half are printed whole.
void print_author_line(Run& run) {
  ListingState& st = run.st;
  const std::string& author = stack_top(st.author_stack);
  print_margin(run);
  const int h = (run.set.WIDTH - run.set.MARGIN) / 2;
  if (!author.empty()) {
    const std::string left = "Author: " + author + " ";
    if (run.set.ENCODING == kEncodingUtf8) {
      // "%-*s" by columns.
      write_heading_text(run, left);
      write_blanks(run, h - text_columns(left, kEncodingUtf8));
    } else {
      std::fprintf(run.out, "%-*s", h, left.c_str());
    }
  } else {
    std::fprintf(run.out, "%*s", h, "");
  }
  if (!st.current_function.empty()) {
    const std::string right = "function " + st.current_function + "()";
    std::fprintf(run.out, "%*s", h, right.c_str());
  }
  std::fputc('\n', run.out);
  ++st.page_line;
}

void print_heading_line(Run& run, const std::string& text) {
  if (text.empty()) return;
  print_margin(run);
  write_heading_text(run, text);
  std::fputc('\n', run.out);
  ++run.st.page_line;
}

}  // namespace

void write_blanks(Run& run, int n) {
  while (n > 0) {
    const int chunk = n < kBlankRun ? n : kBlankRun;
    std::fwrite(kBlanks, 1, static_cast<std::size_t>(chunk), run.out);
    n -= chunk;
  }
}

void write_sequence(Run& run, const ControlSequence& seq) {
  if (seq.length > 0) std::fwrite(seq.bytes, 1, static_cast<std::size_t>(seq.length), run.out);
}

void print_margin(Run& run) {
  ListingBuffer out(run.out);
  print_margin(run, out);
}

void print_margin(Run& run, ListingBuffer& out) {
  run.st.at_page_top = 0;
  if (run.st.page_line >= run.set.LENGTH) {
    out.flush();
    eject_page(run);
    print_header(run);
  }
  out.blanks(run.set.MARGIN);
}

void new_line(Run& run) {
  ListingBuffer out(run.out);
  new_line(run, out);
}

void new_line(Run& run, ListingBuffer& out) {
  run.st.at_page_top = 0;
  out.put(static_cast<unsigned char>('\n'));
  ++run.st.page_line;
  // Only a second line end on a full page breaks it here; a line end that
  // makes the page exactly full leaves the break to the next margin.
  if (run.st.page_line > run.set.LENGTH) {
    out.flush();
    eject_page(run);
    print_header(run);
  }
}

void print_header(Run& run) {
  ListingState& st = run.st;
  if (st.suppress_pages) return;
  st.page_line = 0;
  print_margin(run);
  const bool in_include = st.include_depth > 1;
  // header_format is composed by compose_header: a format with exactly two
  // text conversions, every '%' of the texts in it doubled.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The include file's name fills its field of twelve ("%-12s") by
  // columns: under UTF-8 it comes padded to them, and "%-12s" adds nothing.
  std::string include_name = in_include ? st.file_name : std::string();
  if (in_include && run.set.ENCODING == kEncodingUtf8) {
    const int columns = text_columns(include_name, kEncodingUtf8);
    if (columns < 12) include_name.append(static_cast<std::size_t>(12 - columns), ' ');
  }
  std::fprintf(run.out, st.header_format.c_str(), in_include ? "Include file" : "", include_name.c_str());
#pragma GCC diagnostic pop
  std::fputc('\n', run.out);
  ++st.page_line;
  if (!stack_top(st.author_stack).empty() || !st.current_function.empty()) print_author_line(run);
  print_heading_line(run, stack_top(st.title_stack));
  print_heading_line(run, stack_top(st.subtitle_stack));
  std::fputc('\n', run.out);
  ++st.page_line;
}

void eject_page(Run& run) {
  ListingState& st = run.st;
  // Nothing at all for a page that holds nothing: no empty page is printed.
  if (st.suppress_pages || st.page_line == 0) return;
  while (st.page_line < run.set.LENGTH) {
    std::fputc('\n', run.out);
    ++st.page_line;
  }
  std::fputc('\n', run.out);
  write_blanks(run, run.set.WIDTH - 8);
  std::fprintf(run.out, st.lzero ? "%s %03d%c" : "%s %3d%c", "Page", st.page_number, 12);
  ++st.page_number;
  st.page_line = 0;
  st.at_page_top = 1;
}

void begin_section(Run& run) {
  if (run.st.page_line == 0)
    print_header(run);
  else
    new_line(run);
}
