#include "xref/xref_listing.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "output/decimal.h"
#include "output/header.h"
#include "output/listing_output.h"
#include "output/page.h"
#include "output/text_width.h"
#include "xref/store.h"

namespace {

// The name field's column: names right-aligned in it, continuation lines
// indented by it.
constexpr int kNameColumns = 25;
// The file field (" file %-13s", the name with its ',') and the function
// field (" in function %-20s") are padded to these widths.
constexpr int kFileColumns = 13;
constexpr int kFunctionColumns = 20;
// Where a reference line wraps: a page narrower than kWrapFile columns
// (kWrapFileNoPage without the page and line part, under -S) takes the file
// part onto a continuation line, one narrower than kWrapFunction
// (kWrapFunctionNoPage) the function part too; a wider one holds the line
// whole.
constexpr int kWrapFile = 75;
constexpr int kWrapFileNoPage = 55;
constexpr int kWrapFunction = 105;
constexpr int kWrapFunctionNoPage = 85;

// The text left-aligned in width columns ("%-*s"): the text, then blanks.
void put_left(ListingWriter& out, std::string_view text, int width) {
  out.text(text.data(), text.size());
  out.blanks(width - static_cast<int>(text.size()));
}

// The parts of a reference line, composed into a character array: each
// gives the position behind what it wrote.
char* put_text(char* p, const char* text, std::size_t n) {
  std::memcpy(p, text, n);
  return p + n;
}

// n blanks (none for n <= 0). A field's padding is mostly a few blanks:
// up to kBlankRun of them go as one fixed-size copy, which costs less than a
// loop or a call per field. Every array these parts are composed into has
// room for kBlankRun bytes behind its longest text.
constexpr int kBlankRun = 16;
char* put_blanks(char* p, long n) {
  if (n <= 0) return p;
  if (n <= kBlankRun) {
    std::memcpy(p, "                ", kBlankRun);
  } else {
    std::memset(p, ' ', static_cast<std::size_t>(n));
  }
  return p + n;
}

// "page %03d, line %-6s" of the page and "%u;" of the listing line.
char* put_page_part(char* p, const XrefReference& ref) {
  p = put_text(p, "page ", 5);
  const bool negative = ref.page < 0;
  // The magnitude taken in unsigned arithmetic, defined for every page.
  const unsigned page = negative ? 0u - static_cast<unsigned>(ref.page) : static_cast<unsigned>(ref.page);
  if (!negative && page < 1000) {
    // Most pages: exactly three digits, the first one alone, the others
    // as a pair.
    p[0] = static_cast<char>('0' + page / 100);
    std::memcpy(p + 1, decimal::kPairs.text + 2 * (page % 100), 2);
    p += 3;
  } else {
    const int n = decimal::length(page);
    if (negative) *p++ = '-';
    for (int i = n + (negative ? 1 : 0); i < 3; ++i) *p++ = '0';
    decimal::put(p, page, n);
    p += n;
  }
  p = put_text(p, ", line ", 7);
  const int m = decimal::format(p, ref.listing_line);
  p[m] = ';';
  return put_blanks(p + m + 1, 6 - (m + 1));
}

// " file %-13s line %-4u" of the file name with a ',' behind it.
// The field is filled by the name's columns (file_columns), which under
// UTF-8 may be fewer than its bytes.
char* put_file_part(char* p, const char* file, std::size_t file_len, int file_columns, unsigned file_line) {
  p = put_text(p, " file ", 6);
  p = put_text(p, file, file_len);
  *p++ = ',';
  p = put_blanks(p, kFileColumns - static_cast<long>(file_columns) - 1);
  p = put_text(p, " line ", 6);
  const int n = decimal::format(p, file_line);
  return put_blanks(p + n, 4 - n);
}

// " in function %-20s".
char* put_function_part(char* p, const char* function, std::size_t function_len) {
  p = put_text(p, " in function ", 13);
  p = put_text(p, function, function_len);
  return put_blanks(p, kFunctionColumns - static_cast<long>(function_len));
}

// A continuation line: the margin, then blanks under the name field.
void continue_line(ListingOutput& o, ListingWriter& out) {
  new_line(o);
  print_margin(o);
  out.blanks(kNameColumns);
}

// The file and function texts of a reference's context, with their
// lengths. A symbol's references mostly follow one another in one file and
// function, and looking the texts up and measuring them for every line
// costs more than composing the line. Contexts and interned texts never
// change once made, so a context seen before gives the same texts.
struct ContextTexts {
  bool known = false;  // context and the texts below belong together
  std::uint32_t context = kXrefNone;
  const char* file = "";
  std::size_t file_len = 0;
  int file_columns = 0;  // under the encoding: fewer than file_len for UTF-8 text
  const char* function = nullptr;  // nullptr outside function bodies
  std::size_t function_len = 0;

  std::uint32_t file_id = kXrefNone;  // the file text file_columns was counted for

  void take(const XrefStore& store, const XrefReference& ref, int encoding) {
    if (known && ref.context == context) return;
    const XrefContextTexts t = xref_context_texts(store, ref);
    // The function changes far more often than the file: the file's
    // columns are counted again only for another file text.
    if (!known || t.file_id != file_id || t.file_id == kXrefNone)
      file_columns = text_columns(std::string_view(t.file, t.file_len), encoding);
    known = true;
    context = ref.context;
    file_id = t.file_id;
    file = t.file;
    file_len = t.file_len;
    function = t.function;
    function_len = t.function_len;
  }
};

// The entry that a name field ("name():  " of a function, "name:  " of a
// variable; identifiers hold no '(') begins, to the device.
[[gnu::noinline]] void announce_entry(ListingWriter& out, const XrefStore& store, const std::string& name_field) {
  const bool function = name_field.size() >= 5 && name_field.compare(name_field.size() - 5, 5, "():  ") == 0;
  const std::size_t name_len = name_field.size() - (function ? 5 : 3);
  out.device().entry(XrefName{std::string_view(name_field).substr(0, name_len), function, store.number});
}

// One reference line into out. The margin and the name field are handed to
// the device with everything before them, and that write is the one checked
// (the stream's error flag keeps an earlier failure). Gives false when it
// failed. The symbol's first line, which shows the name field, begins its
// entry; a device other than the printer hears so.
bool put_reference(ListingOutput& o, const XrefStore& store, const XrefReference& ref,
                   const std::string& name_field, ListingWriter& out, ContextTexts& texts) {
  if (o.page.page_line == 0) print_header(o);
  print_margin(o);
  if (!name_field.empty() && !out.text_device()) announce_entry(out, store, name_field);

  const int name_len = static_cast<int>(name_field.size());
  const bool long_name = name_len > kNameColumns;
  if (!long_name) out.blanks(kNameColumns - name_len);
  out.text(name_field.data(), name_field.size());
  if (!out.flush_line()) return false;
  if (long_name) continue_line(o, out);

  const int width = o.set.WIDTH - o.set.MARGIN;
  texts.take(store, ref, o.set.ENCODING);
  const char* const file = texts.file;
  const std::size_t file_len = texts.file_len;
  const int file_columns = texts.file_columns;
  const char* const function = texts.function;
  const std::size_t function_len = texts.function_len;

  // The usual line: a page wide enough for all of it and texts of common
  // length, composed in one piece.
  if ((o.source_printed ? kWrapFunction : kWrapFunctionNoPage) < width && file_len <= 64 && function_len <= 64) {
    // At most 34 bytes of the page part, 97 of the file part (a name of 64)
    // and 97 of the function part, and room for a blank run behind them.
    char text[256];
    static_assert(34 + 97 + 97 + kBlankRun <= sizeof text);
    char* p = text;
    if (o.source_printed) {
      out.device().reference(ref.page, ref.listing_line);
      p = put_page_part(p, ref);
    }
    p = put_file_part(p, file, file_len, file_columns, ref.file_line);
    p = function ? put_function_part(p, function, function_len) : put_text(p, " defined", 8);
    out.text(text, static_cast<std::size_t>(p - text));
    new_line(o);
    return true;
  }

  // The page part alone: "page ", a sign and 10 digits, ", line ", 5
  // digits and ';' (29 bytes) and at most 5 blanks, written as a blank run.
  char text[48];
  static_assert(29 + kBlankRun <= sizeof text);
  // "page %03d, line %-6s" of the page and "%u;" of the listing line.
  if (o.source_printed) {
    out.device().reference(ref.page, ref.listing_line);
    out.text(text, static_cast<std::size_t>(put_page_part(text, ref) - text));
  }

  // Narrow pages: up to 75 columns (55 without the page and line part) the
  // file part goes onto a continuation line, up to 105 (85) the function
  // part too.
  if ((o.source_printed ? kWrapFile : kWrapFileNoPage) >= width) continue_line(o, out);
  // " file %-13s line %-4u" of the file name with a ',' behind it.
  out.text(" file ", 6);
  out.text(file, file_len);
  out.text(',');
  out.blanks(kFileColumns - static_cast<long>(file_columns) - 1);
  out.text(" line ", 6);
  char line[8];
  const int line_len = decimal::format(line, ref.file_line);
  put_left(out, std::string_view(line, static_cast<std::size_t>(line_len)), 4);
  if ((o.source_printed ? kWrapFunction : kWrapFunctionNoPage) >= width) continue_line(o, out);

  // " in function %-20s", or " defined" outside every function body.
  if (function) {
    out.text(" in function ", 13);
    put_left(out, std::string_view(function, function_len), kFunctionColumns);
  } else {
    out.text(" defined", 8);
  }
  new_line(o);
  return true;
}

// One section: every symbol of the kind in list order, its subtitle pushed
// (the previous symbol's popped), its name field on its first reference
// line only. Gives false when a write failed and the listing is abandoned.
bool list_section(ListingOutput& o, const XrefStore& store, int kind, bool incomplete, std::FILE* messages) {
  const int width = o.set.WIDTH - o.set.MARGIN;
  if (messages)
    std::fputs(kind == 1 ? "Listing function cross-reference.\n" : "Listing variable cross-reference.\n",
               messages);

  std::string subtitle;
  std::string name_field;
  ListingWriter& out = o.listing;
  out.device().xref_begins(kind == 1 ? "Functions" : "Variables and Constants");
  ContextTexts texts;
  // The list's symbols, like a chain's references, lie in the store in the
  // order they were made, far from list order. The walk goes by the array
  // of names in list order, so the symbols kAhead names on are asked for
  // while this one is listed, and the first references of those half as
  // far on (their symbols have come in by then): the loads overlap instead
  // of each stalling the walk in turn. A store of up to kAheadFrom names
  // (a file's own cross-reference, mostly) stays in the cache, where asking
  // ahead would only cost its calls.
  constexpr std::uint32_t kAhead = 8;
  constexpr std::uint32_t kAheadFrom = 4096;
  const std::uint32_t names = xref_name_count(store);
  const std::uint32_t ahead_to = names > kAheadFrom ? names : 0;
  for (std::uint32_t i = 0; i < names; ++i) {
    if (i + kAhead < ahead_to) __builtin_prefetch(&xref_symbol(store, xref_name_symbol(store, i + kAhead)));
    if (i + kAhead / 2 < ahead_to) {
      const XrefSymbol& soon = xref_symbol(store, xref_name_symbol(store, i + kAhead / 2));
      if (soon.refs != kXrefNone) __builtin_prefetch(&xref_reference(store, soon.refs));
    }
    // A name has at most one symbol of each kind: the first one made, or
    // its twin, which follows it in the list.
    const std::uint32_t first = xref_name_symbol(store, i);
    const XrefSymbol& f = xref_symbol(store, first);
    const std::uint32_t s = f.kind == kind ? first : f.twin;
    if (s == kXrefNone) continue;
    const XrefSymbol& sym = xref_symbol(store, s);
    const std::string_view name = xref_name(sym);
    subtitle.assign(kind == 1 ? "|Functions - \"" : "|Variables and Constants - \"");
    subtitle.append(name);
    subtitle.append(kind == 1 ? "()\"" : "\"");
    replace_top_text(o.head.subtitle_stack, subtitle, width);
    name_field.assign(name);
    name_field.append(kind == 1 ? "():  " : ":  ");
    for (std::uint32_t r = sym.refs; r != kXrefNone;) {
      const XrefReference& ref = xref_reference(store, r);
      r = ref.next;
      // A chain's references come in groups of one cache line, the groups
      // far apart in the store: ask for the next one while this line is
      // formatted, so its load overlaps the work instead of stalling it.
      if (r != kXrefNone) __builtin_prefetch(&xref_reference(store, r));
      if (!put_reference(o, store, ref, name_field, out, texts)) return false;
      name_field.clear();
    }
  }
  if (incomplete) warn_xref_incomplete(o);
  eject_page(o);
  return true;
}

}  // namespace

void warn_xref_incomplete(ListingOutput& o) {
  const int width = o.set.WIDTH - o.set.MARGIN;
  new_line(o);  // a blank line under the last reference
  // From the first column: the centring spans the page without its margin.
  o.listing.text(center_text("Warning: Cross-reference storage space was exhausted,", width));
  new_line(o);
  o.listing.text(center_text("cross-reference may be incomplete.", width));
  new_line(o);
}

bool list_xref(ListingOutput& o, XrefStore& store, int xref_mode, std::FILE* messages) {
  if (store.xref_head == kXrefNone) return true;

  // The cross-reference has pages of its own, even when the source had none.
  o.suppress_pages = false;
  o.page.at_page_top = true;
  o.head.current_function.clear();
  push_text(o.head.author_stack, "0", 5);
  o.page.page_after_pending = false;
  o.page.page_before_pending = false;
  push_text(o.head.title_stack, "|Cross-reference listing", o.set.WIDTH - o.set.MARGIN);
  if (messages) std::fputc('\n', messages);

  const bool incomplete = xref_mode < 0;
  const int magnitude = incomplete ? -xref_mode : xref_mode;
  if (magnitude != 1 && !list_section(o, store, 1, incomplete, messages)) return false;
  if (magnitude != 2 && !list_section(o, store, 0, incomplete, messages)) return false;

  if (messages) std::fputs("Cleaning up cross-reference tables.\n", messages);
  release_xref_store(store);
  return true;
}
