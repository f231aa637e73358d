#include "run/xref_entries.h"

#include <cstdio>

#include "output/listing_output.h"
#include "run/context.h"
#include "run/diagnostics.h"

XrefLine xref_line(const Run& run) {
  XrefLine at;
  at.mode = run.st.opt.xref_mode;
  at.global = run.st.opt.xref_global != 0;
  at.filter = &run.st.filter_in_force();
  at.lines_read = run.st.lines_read;
  at.listing_line = run.st.listing_line;
  at.page = run.output.page.page_number;
  return at;
}

void report_xref_exhaustion(Run& run) {
  ListingState& st = run.st;
  if (!st.xref.ran_out) return;
  // Cleared before the mode is tested, since file names are interned even at mode 0 and a failure
  // there must not surface after a later -C.
  st.xref.ran_out = false;
  // Once: later failures find xref_mode at 0 or below.
  if (st.opt.xref_mode <= 0) return;
  report(run, kUhOh, "Cross-reference storage space exhausted, listing line ");
  std::fprintf(run.err, "%u.\nCross-reference will be incomplete.\n", static_cast<unsigned>(st.listing_line));
  count_error(run, false);
  // Mode 3 becomes -3, for example; being nonzero, it still has function names interned, not
  // deferred.
  st.opt.xref_mode = -st.opt.xref_mode;
}

bool xref_alloc(Run& run, std::size_t size) {
  const bool ok = xref_alloc(run.st.xref, size);
  report_xref_exhaustion(run);
  return ok;
}

// Takes no block, so no check follows.
void reset_xref_store(Run& run) { reset_xref_store(run.st.xref); }

void release_xref_store(Run& run) { release_xref_store(run.st.xref); }

void renew_xref_file_name(Run& run) {
  renew_xref_file_name(run.st.xref, run.output.head.file_name, run.st.file_place);
  report_xref_exhaustion(run);
}

void renew_xref_function_name(Run& run, std::string_view name) {
  // Without a cross-reference the name is only held: a later reference in
  // the same body (after a -C switch) interns it then.
  if (run.st.opt.xref_mode == 0)
    defer_xref_function_name(run.st.xref, name);
  else
    renew_xref_function_name(run.st.xref, name);
  // Deferring counts a block too, so either branch can run out.
  report_xref_exhaustion(run);
}

bool record_reference(Run& run, std::string_view name, int kind, std::uint16_t file_line,
                      int brace_depth_at_name) {
  const bool listed = record_reference(run.st.xref, xref_line(run), name, kind, file_line, brace_depth_at_name);
  report_xref_exhaustion(run);
  return listed;
}

std::uint32_t find_or_add_symbol(Run& run, std::string_view name, int kind) {
  const std::uint32_t s = find_or_add_symbol(run.st.xref, name, kind);
  report_xref_exhaustion(run);
  return s;
}

std::uint32_t add_reference(Run& run, std::uint32_t symbol, std::uint16_t file_line) {
  // kXrefNone need not mean failure: a name repeated on one line gives it too.
  const std::uint32_t r = add_reference(run.st.xref, xref_line(run), symbol, file_line);
  report_xref_exhaustion(run);
  return r;
}

void drop_unlisted_entries(Run& run) {
  const XrefStore& store = run.st.xref;
  ListingWriter& out = run.output.listing;
  if (store.xref_head == kXrefNone || !out.wants_names()) return;
  // The names in list order, each kind that holds a reference: those are
  // the entries the listing would have printed.
  const std::uint32_t names = xref_name_count(store);
  for (std::uint32_t i = 0; i < names; ++i) {
    // A name has a symbol of each kind at most: the first one made and its twin.
    const std::uint32_t first = xref_name_symbol(store, i);
    for (const std::uint32_t s : {first, xref_symbol(store, first).twin}) {
      if (s == kXrefNone) continue;
      const XrefSymbol& sym = xref_symbol(store, s);
      if (sym.refs != kXrefNone) out.device().entry_dropped(XrefName{xref_name(sym), sym.kind == 1, store.number});
    }
  }
}
