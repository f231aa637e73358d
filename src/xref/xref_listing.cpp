#include "xref/xref_listing.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "output/header.h"
#include "output/page.h"
#include "run/context.h"
#include "run/diagnostics.h"
#include "xref/store.h"

namespace {

// The name field's column: names right-aligned in it, continuation lines
// indented by it.
constexpr int kNameColumns = 25;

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
  int written;
  if (static_cast<int>(name_field.size()) > kNameColumns) {
    written = std::fprintf(run.out, "%s", name_field.c_str());
  } else {
    written = std::fprintf(run.out, "%*s", kNameColumns, name_field.c_str());
  }
  if (written < 0 || std::ferror(run.out)) {
    report(run, kUhOh, "Error on write, aborting.\n");
    count_error(run, true);
    return 0;
  }
  if (static_cast<int>(name_field.size()) > kNameColumns) continue_line(run);

  if (st.source_printed) {
    char number[16];
    std::snprintf(number, sizeof number, "%u;", static_cast<unsigned>(ref.listing_line));
    std::fprintf(run.out, "page %03d, line %-6s", static_cast<int>(ref.page), number);
  }

  // Narrow pages: up to 75 columns (55 without the page and line part) the
  // file part goes onto a continuation line, up to 105 (85) the function
  // part too.
  const int width = run.set.WIDTH - run.set.MARGIN;
  if ((st.source_printed ? 75 : 55) >= width) continue_line(run);
  // " file %-13s line %-4u" of the file name with a ',' behind it.
  const char* file = xref_reference_file(st.xref, ref);
  const int file_len = static_cast<int>(std::strlen(file)) + 1;
  std::fprintf(run.out, " file %s,%*s line %-4u", file, file_len < 13 ? 13 - file_len : 0, "",
               static_cast<unsigned>(ref.file_line));
  if ((st.source_printed ? 105 : 85) >= width) continue_line(run);

  if (const char* function = xref_reference_function(st.xref, ref))
    std::fprintf(run.out, " in function %-20s", function);
  else
    std::fputs(" defined", run.out);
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
