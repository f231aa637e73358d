#include "xref/xref_listing.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "output/header.h"
#include "output/listing_buffer.h"
#include "output/page.h"
#include "run/context.h"
#include "run/diagnostics.h"
#include "xref/store.h"

namespace {

// The name field's column: names right-aligned in it, continuation lines
// indented by it.
constexpr int kNameColumns = 25;

// A number in decimal, at least `width` characters wide, filled on the left
// with `fill` ('0' as "%03d" does, ' ' as "%3d").
void put_number(ListingBuffer& out, long long value, int width, char fill) {
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                  : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  const int used = n + (negative ? 1 : 0);
  if (fill == ' ') out.blanks(width - used);
  if (negative) out.put('-');
  if (fill == '0') out.fill('0', width - used);
  while (n) out.put(static_cast<unsigned char>(digits[--n]));
}

// The decimal digits of v into buf ("%u"); gives their count.
int format_unsigned(char* buf, unsigned v) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  for (int i = 0; i < n; ++i) buf[i] = digits[n - 1 - i];
  return n;
}

// The text left-aligned in width columns ("%-*s"): the text, then blanks.
void put_left(ListingBuffer& out, std::string_view text, int width) {
  out.put(text.data(), text.size());
  out.blanks(width - static_cast<int>(text.size()));
}

// A continuation line: the margin, then blanks under the name field.
void continue_line(Run& run, ListingBuffer& out) {
  new_line(run, out);
  print_margin(run, out);
  out.blanks(kNameColumns);
}

// One reference line into out. The margin and the name field are handed to
// the stream at once, and that write is the one checked (the stream's error
// flag keeps an earlier failure, as of the previous line's rest, which
// waits in out until then). Gives false when it failed.
bool put_reference(Run& run, const XrefReference& ref, const std::string& name_field,
                   ListingBuffer& out) {
  ListingState& st = run.st;
  if (st.page_line == 0) {
    out.flush();
    print_header(run);
  }
  print_margin(run, out);

  const int name_len = static_cast<int>(name_field.size());
  const bool long_name = name_len > kNameColumns;
  if (!long_name) out.blanks(kNameColumns - name_len);
  out.put(name_field.data(), name_field.size());
  if (!out.flush() || std::ferror(run.out)) {
    report(run, kUhOh, "Error on write, aborting.\n");
    count_error(run, true);
    return false;
  }
  if (long_name) continue_line(run, out);

  // "page %03d, line %-6s" of the page and "%u;" of the listing line.
  if (st.source_printed) {
    out.put("page ", 5);
    put_number(out, ref.page, 3, '0');
    out.put(", line ", 7);
    char number[16];
    const int n = format_unsigned(number, ref.listing_line);
    number[n] = ';';
    put_left(out, std::string_view(number, static_cast<std::size_t>(n) + 1), 6);
  }

  // Narrow pages: up to 75 columns (55 without the page and line part) the
  // file part goes onto a continuation line, up to 105 (85) the function
  // part too.
  const int width = run.set.WIDTH - run.set.MARGIN;
  if ((st.source_printed ? 75 : 55) >= width) continue_line(run, out);
  // " file %-13s line %-4u" of the file name with a ',' behind it.
  out.put(" file ", 6);
  const char* file = xref_reference_file(st.xref, ref);
  const std::size_t file_len = std::strlen(file);
  out.put(file, file_len);
  out.put(',');
  out.blanks(13 - static_cast<long>(file_len) - 1);
  out.put(" line ", 6);
  char line[8];
  const int line_len = format_unsigned(line, ref.file_line);
  put_left(out, std::string_view(line, static_cast<std::size_t>(line_len)), 4);
  if ((st.source_printed ? 105 : 85) >= width) continue_line(run, out);

  // " in function %-20s", or " defined" outside every function body.
  if (const char* function = xref_reference_function(st.xref, ref)) {
    out.put(" in function ", 13);
    put_left(out, function, 20);
  } else {
    out.put(" defined", 8);
  }
  new_line(run, out);
  return true;
}

// One section: every symbol of the kind in list order, its subtitle pushed
// (the previous symbol's popped), its name field on its first reference
// line only. Gives false when a write failed and the listing is abandoned.
bool list_section(Run& run, int kind) {
  ListingState& st = run.st;
  const XrefStore& store = st.xref;
  const int width = run.set.WIDTH - run.set.MARGIN;
  std::fputs(kind == 1 ? "Listing function cross-reference.\n" : "Listing variable cross-reference.\n",
             run.err);

  std::string subtitle;
  std::string name_field;
  ListingBuffer out(run.out);
  for (std::uint32_t s = store.xref_head; s != kXrefNone;) {
    const XrefSymbol& sym = xref_symbol(store, s);
    s = sym.next;
    // The list's symbols, like a chain's references, lie in the store in
    // the order they were made: the next one is asked for ahead, and so is
    // this one's first reference, while its subtitle is composed.
    if (s != kXrefNone) __builtin_prefetch(&xref_symbol(store, s));
    if (sym.kind != kind) continue;
    if (sym.refs != kXrefNone) __builtin_prefetch(&xref_reference(store, sym.refs));
    const std::string_view name = xref_name(sym);
    push_text(st.subtitle_stack, "<", 10);
    subtitle.assign(kind == 1 ? "|Functions - \"" : "|Variables and Constants - \"");
    subtitle.append(name);
    subtitle.append(kind == 1 ? "()\"" : "\"");
    push_text(st.subtitle_stack, subtitle, width);
    name_field.assign(name);
    name_field.append(kind == 1 ? "():  " : ":  ");
    for (std::uint32_t r = sym.refs; r != kXrefNone;) {
      const XrefReference& ref = xref_reference(store, r);
      r = ref.next;
      // A chain's references lie far apart in the store (they are kept in
      // the order they were recorded): ask for the next one while this line
      // is formatted, so its load overlaps the work instead of stalling it.
      if (r != kXrefNone) __builtin_prefetch(&xref_reference(store, r));
      if (!put_reference(run, ref, name_field, out)) return false;
      name_field.clear();
    }
  }
  out.flush();
  if (st.opt.xref_mode < 0) warn_xref_incomplete(run);
  eject_page(run);
  return true;
}

}  // namespace

int print_reference(Run& run, const XrefReference& ref, const std::string& name_field) {
  ListingBuffer out(run.out);
  return put_reference(run, ref, name_field, out) ? 1 : 0;
}

void warn_xref_incomplete(Run& run) {
  const int width = run.set.WIDTH - run.set.MARGIN;
  new_line(run);  // a blank line under the last reference
  // From the first column: the centring spans the page without its margin.
  std::fputs(center_text("Warning: Cross-reference storage space was exhausted,", width).c_str(),
             run.out);
  new_line(run);
  std::fputs(center_text("cross-reference may be incomplete.", width).c_str(), run.out);
  new_line(run);
}

void list_xref(Run& run) {
  ListingState& st = run.st;
  if (st.xref.xref_head == kXrefNone || st.opt.xref_global) return;

  // The cross-reference has pages of its own, even when the source had none.
  st.suppress_pages = 0;
  st.at_page_top = 1;
  st.current_function.clear();
  push_text(st.author_stack, "0", 5);
  st.page_after_pending = 0;
  st.page_before_pending = 0;
  push_text(st.title_stack, "|Cross-reference listing", run.set.WIDTH - run.set.MARGIN);
  std::fputc('\n', run.err);

  const int magnitude = st.opt.xref_mode < 0 ? -st.opt.xref_mode : st.opt.xref_mode;
  if (magnitude != 1 && !list_section(run, 1)) return;
  if (magnitude != 2 && !list_section(run, 0)) return;

  std::fputs("Cleaning up cross-reference tables.\n", run.err);
  release_xref_store(run);
}
