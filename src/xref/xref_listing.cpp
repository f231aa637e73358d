#include "xref/xref_listing.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "output/header.h"
#include "output/page.h"
#include "run/context.h"
#include "run/diagnostics.h"
#include "xref/store.h"

namespace {

// The name field's column: names right-aligned in it, continuation lines
// indented by it.
constexpr int kNameColumns = 25;

// The text of a reference line, composed in place and written at once: the
// fields are few and their formats fixed, so they need no formatted write.
class LineText {
 public:
  void clear() { text_.clear(); }
  int size() const { return static_cast<int>(text_.size()); }
  void append(std::string_view s) { text_.append(s); }
  void pad(int n) {
    if (n > 0) text_.append(static_cast<std::size_t>(n), ' ');
  }
  // A number in decimal, at least `width` digits wide, filled with `fill`
  // on the left ('0' as with "%03d", ' ' as with "%3d").
  void number(long long value, int width, char fill) {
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
    if (fill == ' ') pad(width - used);
    if (negative) text_.push_back('-');
    if (fill == '0')
      for (int i = used; i < width; ++i) text_.push_back('0');
    while (n) text_.push_back(digits[--n]);
  }
  // Writes the text; false when the write failed or the stream had failed.
  bool write(std::FILE* out) const {
    return std::fwrite(text_.data(), 1, text_.size(), out) == text_.size() && !std::ferror(out);
  }

 private:
  std::string text_;
};

// A continuation line: the margin, then blanks under the name field.
void continue_line(Run& run) {
  new_line(run);
  print_margin(run);
  write_blanks(run, kNameColumns);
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
  for (std::uint32_t s = store.xref_head; s != kXrefNone; s = xref_symbol(store, s).next) {
    const XrefSymbol& sym = xref_symbol(store, s);
    if (sym.kind != kind) continue;
    const std::string_view name = xref_name(sym);
    push_text(st.subtitle_stack, "<", 10);
    subtitle.assign(kind == 1 ? "|Functions - \"" : "|Variables and Constants - \"");
    subtitle.append(name);
    subtitle.append(kind == 1 ? "()\"" : "\"");
    push_text(st.subtitle_stack, subtitle, width);
    name_field.assign(name);
    name_field.append(kind == 1 ? "():  " : ":  ");
    for (std::uint32_t r = sym.refs; r != kXrefNone; r = xref_reference(store, r).next) {
      if (!print_reference(run, xref_reference(store, r), name_field)) return false;
      name_field.clear();
    }
  }
  if (st.opt.xref_mode < 0) warn_xref_incomplete(run);
  eject_page(run);
  return true;
}

}  // namespace

int print_reference(Run& run, const XrefReference& ref, const std::string& name_field) {
  ListingState& st = run.st;
  if (st.page_line == 0) print_header(run);
  print_margin(run);

  // The name field is the one write of the cross-reference that is checked.
  const bool long_name = static_cast<int>(name_field.size()) > kNameColumns;
  LineText text;
  if (!long_name) text.pad(kNameColumns - static_cast<int>(name_field.size()));
  text.append(name_field);
  if (!text.write(run.out)) {
    report(run, kUhOh, "Error on write, aborting.\n");
    count_error(run, true);
    return 0;
  }
  if (long_name) continue_line(run);

  // "page %03d, line %-6s" of the page and "%u;" of the listing line.
  text.clear();
  if (st.source_printed) {
    text.append("page ");
    text.number(ref.page, 3, '0');
    text.append(", line ");
    const int start = text.size();
    text.number(ref.listing_line, 0, ' ');
    text.append(";");
    text.pad(6 - (text.size() - start));
  }

  // Narrow pages: up to 75 columns (55 without the page and line part) the
  // file part goes onto a continuation line, up to 105 (85) the function
  // part too.
  const int width = run.set.WIDTH - run.set.MARGIN;
  if ((st.source_printed ? 75 : 55) >= width) {
    text.write(run.out);
    text.clear();
    continue_line(run);
  }
  // " file %-13s line %-4u" of the file name with a ',' behind it.
  text.append(" file ");
  const int file_start = text.size();
  text.append(xref_reference_file(st.xref, ref));
  text.append(",");
  text.pad(13 - (text.size() - file_start));
  text.append(" line ");
  const int line_start = text.size();
  text.number(ref.file_line, 0, ' ');
  text.pad(4 - (text.size() - line_start));
  if ((st.source_printed ? 105 : 85) >= width) {
    text.write(run.out);
    text.clear();
    continue_line(run);
  }

  // " in function %-20s", or " defined" outside every function body.
  if (const char* function = xref_reference_function(st.xref, ref)) {
    text.append(" in function ");
    const int function_start = text.size();
    text.append(function);
    text.pad(20 - (text.size() - function_start));
  } else {
    text.append(" defined");
  }
  text.write(run.out);
  new_line(run);
  return 1;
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
