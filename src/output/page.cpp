#include "output/page.h"

#include <cstdio>
#include <cstring>

#include "output/header.h"
#include "output/listing_buffer.h"
#include "platform/visible_text.h"
#include "run/context.h"

namespace {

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
    std::fprintf(run.out, "%-*s", h, left.c_str());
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
  std::fwrite(text.data(), 1, text.size(), run.out);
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
  std::fprintf(run.out, st.header_format.c_str(), in_include ? "Include file" : "",
               in_include ? visible_text(st.file_name).c_str() : "");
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
