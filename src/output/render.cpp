#include "output/render.h"

#include <cstdio>
#include <cstring>

#include "output/brace_graph.h"
#include "output/listing_buffer.h"
#include "output/page.h"
#include "run/context.h"
#include "run/diagnostics.h"

namespace {

constexpr char kBackspace = 8;

// What each byte of a line is to the renderer. A byte with bit 7 set and low
// seven bits of 0x41 or more is a keyword mark (the first letter of a
// keyword to print bold, or a source byte 0xC1..0xFF, which prints the same
// way); other bytes from 0x80 are written as they are; bytes below 32 are
// control characters made visible; the rest is plain text.
enum ByteClass : unsigned char { kPlain, kMark, kHigh, kControl };

struct ByteTable {
  ByteClass cls[256];
  bool letter[256];
  constexpr ByteTable() : cls(), letter() {
    for (int b = 0; b < 256; ++b) {
      if (b & 0x80)
        cls[b] = (b & 0x7f) >= 0x41 ? kMark : kHigh;
      else if (b < 32)
        cls[b] = kControl;
      else
        cls[b] = kPlain;
      letter[b] = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    }
  }
};
constexpr ByteTable kBytes;

// The prefix "%5u/%-4u ": the listing line number right-aligned in five
// columns, a slash, the file line number left-aligned in four, a blank.
int format_prefix(char* buf, unsigned listing_line, unsigned file_line) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + listing_line % 10);
    listing_line /= 10;
  } while (listing_line);
  int len = 0;
  for (int pad = 5 - n; pad > 0; --pad) buf[len++] = ' ';
  while (n) buf[len++] = digits[--n];
  buf[len++] = '/';
  do {
    digits[n++] = static_cast<char>('0' + file_line % 10);
    file_line /= 10;
  } while (file_line);
  const int width = n;
  while (n) buf[len++] = digits[--n];
  for (int pad = 4 - width; pad > 0; --pad) buf[len++] = ' ';
  buf[len++] = ' ';
  return len;
}

// The walk over the text of one line, with the column count and the keyword
// flag that a wrap has to know about. The pieces of a physical line are
// collected in `out` and written at its end; the buffer is flushed before
// the page engine writes (at a wrap), so the order is kept.
struct LineWriter {
  Run& run;
  ListingBuffer& out;
  std::int32_t column;
  bool keyword = false;

  // The continuation of a wrapped line: the margin, blanks under the prefix
  // and, with the graph, the vertical lines of the depth the line ends at.
  void wrap() {
    Settings& set = run.set;
    if (keyword) out.put(set.EDARK);
    out.flush();
    new_line(run);
    print_margin(run);
    out.put("           ", 11);
    column = set.MARGIN + 11;
    if (run.st.opt.opt_brace_graph) {
      run.st.line_start_brace_depth = run.st.brace_depth;
      draw_brace_graph(run, 0, out);
      column += set.DEPTH + 1;
    }
    if (keyword) out.put(set.BDARK);
  }

  void advance() {
    if (++column >= run.set.WIDTH) wrap();
  }

  void write_text(const unsigned char* text, int len) {
    const Settings& set = run.set;
    int i = 0;
    while (i < len) {
      const unsigned char b = text[i];
      switch (kBytes.cls[b]) {
        case kPlain:
          if (!keyword) {
            // A run of plain bytes goes out at once, up to the last column.
            int room = set.WIDTH - column;
            if (room < 1) room = 1;
            int n = 1;
            while (n < room && i + n < len && kBytes.cls[text[i + n]] == kPlain) ++n;
            out.put(text + i, static_cast<std::size_t>(n));
            i += n;
            column += n - 1;
            advance();
            continue;
          }
          out.put(b);
          if (set.DOUBLESTRIKE) {
            out.put(static_cast<unsigned char>(kBackspace));
            out.put(b);
          }
          break;
        case kMark:
          keyword = true;
          if (set.DOUBLESTRIKE) {
            out.put(static_cast<unsigned char>(b & 0x7f));
            out.put(static_cast<unsigned char>(kBackspace));
          } else {
            out.put(set.BDARK);
          }
          out.put(static_cast<unsigned char>(b & 0x7f));
          break;
        case kHigh:
          out.put(b);
          break;
        case kControl:
          out.put(set.BCNTL);
          out.put(static_cast<unsigned char>(b + 64));
          out.put(set.ECNTL);
          break;
      }
      ++i;
      advance();
      // A keyword goes on while letters follow; anything else closes it.
      if (keyword && !(i < len && kBytes.letter[text[i]])) {
        out.put(set.EDARK);
        keyword = false;
      }
    }
  }
};

}  // namespace

void expand_tabs(const Run& run, SourceLine& line) {
  const char* first_tab = static_cast<const char*>(std::memchr(line.text, '\t', line.len));
  if (!first_tab) return;
  const int stops = run.set.TABSTOPS;
  const int start = static_cast<int>(first_tab - line.text);
  // The text behind the first tab is rebuilt from a copy; the buffer has room
  // for every byte to become TABSTOPS blanks.
  char tail[kLineBufferSize];
  const int tail_len = line.len - start;
  std::memcpy(tail, line.text + start, static_cast<std::size_t>(tail_len));
  int p = start % stops + 1;  // position in the tab cycle, 1..TABSTOPS
  int out = start;
  for (int i = 0; i < tail_len; ++i) {
    if (tail[i] == '\t') {
      do {
        line.text[out++] = ' ';
        p = p % stops + 1;
      } while (p != 1);
    } else {
      line.text[out++] = tail[i];
      p = p % stops + 1;
    }
  }
  line.len = out;
  line.text[out] = 0;
}

void render_line(Run& run, const SourceLine& line, std::uint16_t file_line) {
  ListingState& st = run.st;
  const Settings& set = run.set;

  if (st.page_before_pending) {
    if (!st.at_page_top) eject_page(run);
    st.page_after_pending = 0;
  }
  if (st.page_line < 1) print_header(run);
  if (st.announce_file) {
    print_margin(run);
    std::fprintf(run.out, "%s:", st.file_name.c_str());
    new_line(run);
    st.announce_file = 0;
  }

  print_margin(run);
  char prefix[32];
  const int prefix_len = format_prefix(prefix, st.listing_line, file_line);
  // The prefix is the one write of a source line that is checked: a listing
  // that cannot be written is abandoned here.
  if (std::fwrite(prefix, 1, static_cast<std::size_t>(prefix_len), run.out) !=
          static_cast<std::size_t>(prefix_len) ||
      std::ferror(run.out)) {
    report(run, kUhOh, "Error on write, ");
    std::fprintf(run.err, "%s - line %u. Aborting.\n", st.file_name.c_str(),
                 static_cast<unsigned>(st.listing_line));
    count_error(run, true);
    return;
  }

  ListingBuffer out(run.out);
  LineWriter writer{run, out, set.MARGIN + 11};
  const unsigned char* text = reinterpret_cast<const unsigned char*>(line.text);
  int start = 0;
  if (st.opt.opt_brace_graph) {
    int indent = 0;
    while (start < line.len && (text[start] == ' ' || text[start] == '\t')) {
      indent += text[start] == '\t' ? set.TABSTOPS : 1;
      ++start;
    }
    draw_brace_graph(run, indent, out);
    writer.column += set.DEPTH + 1 + indent;
  }
  writer.write_text(text + start, line.len - start);
  out.flush();

  new_line(run);
  if (st.page_after_pending) eject_page(run);
  st.source_printed = 1;
}
