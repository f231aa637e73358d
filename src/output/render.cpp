#include "output/render.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/keywords.h"
#include "output/brace_graph.h"
#include "output/decimal.h"
#include "output/listing_output.h"
#include "output/name_uses.h"
#include "output/page.h"
#include "output/row_break.h"
#include "output/text_width.h"
#include "platform/ascii.h"
#include "platform/source_line.h"
#include "platform/visible_text.h"

namespace {

// What each byte of a line is to the renderer. A byte with bit 7 set and low
// seven bits of 0x41 or more is a keyword mark (the first letter of a
// keyword to print bold, or a source byte 0xC1..0xFF, which prints the same
// way); other bytes from 0x80 are written as they are; bytes below 32 are
// control characters made visible; the rest is plain text.
enum ByteClass : unsigned char { kPlain, kMark, kHigh, kControl };

struct ByteTable {
  ByteClass cls[256];
  constexpr ByteTable() : cls() {
    for (int b = 0; b < 256; ++b) {
      if (b & 0x80)
        cls[b] = (b & 0x7f) >= 0x41 ? kMark : kHigh;
      else if (b < 32)
        cls[b] = kControl;
      else
        cls[b] = kPlain;
    }
  }
};
constexpr ByteTable kBytes;

// The length of the run of plain bytes (32 to 127) at p, at most max. Eight
// bytes are tested at once: a byte below 0x20 borrows in the subtraction and
// sets its top bit, and a byte from 0x80 on has its top bit set already. A
// borrow only ever starts at such a byte, so the lowest top bit set marks
// the first byte that is not plain (the text is little-endian in the word);
// the bits above it may be wrong and are not looked at. The last few bytes
// are tested as the word that ends at max, its bytes already seen cleared.
// Always inlined: the bytes and the UTF-8 walks both call it, and a call
// per run of text costs more than the run of a short line.
[[gnu::always_inline]] inline int plain_run(const unsigned char* p, int max) {
  constexpr std::uint64_t kLow = 0x2020202020202020ull;
  constexpr std::uint64_t kTop = 0x8080808080808080ull;
  const auto not_plain = [](std::uint64_t w) { return (((w - kLow) & ~w) | w) & kTop; };
  if constexpr (std::endian::native == std::endian::little) {
    if (max >= 8) {
      int n = 0;
      std::uint64_t w;
      for (; n + 8 <= max; n += 8) {
        std::memcpy(&w, p + n, sizeof w);
        if (const std::uint64_t m = not_plain(w)) return n + std::countr_zero(m) / 8;
      }
      if (n == max) return max;
      const int at = max - 8;
      std::memcpy(&w, p + at, sizeof w);
      // The bytes before n were plain: their lanes are cleared.
      const std::uint64_t m = not_plain(w) & (~std::uint64_t{0} << ((n - at) * 8));
      return m ? at + std::countr_zero(m) / 8 : max;
    }
  }
  int n = 0;
  while (n < max && kBytes.cls[p[n]] == kPlain) ++n;
  return n;
}

// The four decimal digits of every v below 10 000, leading zeros kept, as
// the bytes of a word in the order they are written (the first digit
// lowest: this is read on a little-endian machine only).
constexpr struct FourDigits {
  std::uint32_t of[10000];
  constexpr FourDigits() : of() {
    for (unsigned v = 0; v < 10000; ++v)
      of[v] = ('0' + v / 1000) | ('0' + v / 100 % 10) << 8 | ('0' + v / 10 % 10) << 16 | ('0' + v % 10) << 24;
  }
} kFourDigits;

// The five digits of a 16-bit count (leading zeros kept) in the low five
// bytes of a word, first digit lowest.
inline std::uint64_t five_digits(unsigned v) {
  const unsigned high = v / 10000;
  return (std::uint64_t{'0'} + high) | std::uint64_t{kFourDigits.of[v - high * 10000]} << 8;
}

// The prefix "%5u/%-4u ": the listing line number right-aligned in five
// columns, a slash, the file line number left-aligned in four, a blank.
// Both numbers are 16-bit counts, so the first never needs more than its
// five columns and the second at most one more than its four: the prefix
// fits kPrefixRoom bytes. Formatted by hand, for every line: on a
// little-endian machine as two words with no branch on the digit counts
// (the leading zeros of each number's five digits counted as the low
// bytes that are '0', all but the last; the listing number's made blanks,
// the file number's shifted out and blanks shifted in behind its digits),
// elsewhere digit by digit.
constexpr int kPrefixRoom = 16;
int format_prefix(char* buf, std::uint16_t listing_line, std::uint16_t file_line) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    constexpr std::uint64_t kZeros = 0x3030303030ull;
    constexpr std::uint64_t kLastDigit = std::uint64_t{1} << 32;  // never counted as a leading zero
    const auto leading_zeros = [](std::uint64_t digits) {
      return std::countr_zero((digits ^ kZeros) | kLastDigit) / 8;  // 0 to 4
    };
    const std::uint64_t l = five_digits(listing_line);
    const std::uint64_t lead = (std::uint64_t{1} << (8 * leading_zeros(l))) - 1;
    const std::uint64_t left = (l & ~lead) | (kBlanks & lead) | std::uint64_t{'/'} << 40;
    const std::uint64_t f = five_digits(file_line);
    const int zeros = leading_zeros(f);
    const std::uint64_t right = f >> (8 * zeros) | kBlanks << (8 * (5 - zeros));
    std::memcpy(buf, &left, 8);
    std::memcpy(buf + 6, &right, 8);
    return zeros == 0 ? 12 : 11;  // a fifth digit widens the field by one
  } else {
    const auto digits = [](unsigned v) { return 1 + (v >= 10) + (v >= 100) + (v >= 1000) + (v >= 10000); };
    const int n = digits(listing_line);
    const int m = digits(file_line);
    std::memset(buf, ' ', kPrefixRoom);
    decimal::put(buf + 5 - n, listing_line, n);
    buf[5] = '/';
    decimal::put(buf + 6, file_line, m);
    return 6 + (m > 4 ? m : 4) + 1;
  }
}

// The prefix into out: straight into the printer device's block, else
// formatted aside and sent as text.
void write_prefix(ListingWriter& out, std::uint16_t listing_line, std::uint16_t file_line) {
  if (TextDevice* const device = out.text_device()) {
    device->took(static_cast<std::size_t>(format_prefix(device->room(kPrefixRoom), listing_line, file_line)));
    return;
  }
  char prefix[kPrefixRoom];
  out.text(prefix, static_cast<std::size_t>(format_prefix(prefix, listing_line, file_line)));
}

// The walk over the text of one line, with the column count and the keyword
// flag that a wrap has to know about. kDevice: the walk for a device other
// than the printer, which hears where each row's source text begins and,
// when the line has any, the uses of listed names as the text goes out (a
// use ends before a wrap and begins again behind it, and a keyword inside
// it ends with it); without it the walk is the printer's, with nothing of
// that. A row wraps when it is full (the column count reaches WIDTH); with
// kRows (the modern dialect's rows) the caller ends each row where row_end
// says, and the walk never wraps by itself, so that the classic walk
// carries nothing of the rows.
template <bool kDevice, bool kRows = false>
struct LineWriter {
  ListingOutput& o;
  ListingWriter& out;
  std::int32_t column;
  int end_depth;  // the brace depth the line ends at: the graph's lines on a continuation
  bool keyword = false;
  // Modern dialect: a keyword is a whole identifier, digits and '_' too.
  bool whole_identifiers = false;
  // With kRows: where the current row ends (the walks stop there), and the
  // blanks (with the graph, cells) that begin each continuation row, under
  // the line's own indentation.
  int row_stop = 0;
  int continuation_indent = 0;

  // The column count at which a row is full and wraps.
  std::int32_t limit() const {
    if constexpr (kRows)
      return INT32_MAX;
    else
      return o.set.WIDTH;
  }
  // Where a walk over a text of len bytes stops: its end, or the row's.
  int stop_of(int len) const {
    if constexpr (kRows)
      return row_stop;
    else
      return len;
  }
  // With kRows, whether the walk stands at the end of a row that another
  // follows: a keyword that ends there is closed behind the wrap, which
  // closes and opens it again, as when a full row wraps.
  bool wraps_here(int i, int stop, int len) const {
    if constexpr (kRows)
      return i == stop && i < len;
    else
      return false;
  }
  // Behind the wrap: the keyword the last row ended with is closed unless
  // it goes on at text[i].
  void close_keyword_at(const unsigned char* text, int i) {
    if (keyword && !goes_on(static_cast<char>(text[i]))) {
      out.sequence(Sequence::EndDark);
      keyword = false;
    }
  }

  // kDevice: the uses (in_name: uses->uses[use] is open, else it is the next
  // to open) and the place in the text where the next change comes: where
  // the open use ends, or where the next begins. base is the line's place
  // of the text's first byte. Held apart, and empty without names, so that
  // the printer's walk carries none of it.
  struct NameState {
    const NameUses* uses = nullptr;
    int base = 0;
    std::size_t use = 0;
    int boundary = INT_MAX;
    bool in_name = false;
    int next_start() const { return uses && use < uses->uses.size() ? uses->uses[use].at - base : INT_MAX; }
  };
  struct NoNames {};
  [[no_unique_address]] std::conditional_t<kDevice, NameState, NoNames> names_{};

  // names: the line's uses of listed names, or null.
  void begin_names(const NameUses* names, int at) {
    if (!names) return;
    names_.uses = names;
    names_.base = at;
    names_.boundary = names_.next_start();
  }
  // At place i of the text, before its byte goes out: the use that begins
  // there is announced (one the walk has passed, which well-formed uses
  // never are, is let go).
  void name_at(int i) {
    if (names_.in_name) return;
    while (names_.boundary < i) {
      ++names_.use;
      names_.boundary = names_.next_start();
    }
    if (names_.boundary != i) return;
    const NameUses::Use& u = names_.uses->uses[names_.use];
    out.device().name_begins(names_.uses->name(u));
    names_.in_name = true;
    names_.boundary = i + u.len;
  }
  // The text up to place i is out: the use that ends there ends, and a
  // keyword inside it before it.
  void name_to(int i) {
    if (!names_.in_name || i != names_.boundary) return;
    if (keyword) {
      out.sequence(Sequence::EndDark);
      keyword = false;
    }
    out.device().name_ends();
    names_.in_name = false;
    ++names_.use;
    names_.boundary = names_.next_start();
  }
  // The bytes a plain run may take from place i, at most max: not beyond
  // the next change of use.
  int run_limit(int i, int max) const {
    if constexpr (kDevice) {
      const int to = names_.boundary - i;
      if (to >= 1 && to < max) return to;
    }
    return max;
  }

  bool goes_on(char c) const {
    return whole_identifiers ? ascii::is_letter(c) || (c >= '0' && c <= '9') || c == '_' : ascii::is_letter(c);
  }
  // The column where the text of the current row began: a piece wider than
  // the room left is moved to the next row only when the row holds text,
  // so that a margin, prefix and graph wider than the page cannot make a
  // wrap that never ends.
  std::int32_t row_start = column;

  // The continuation of a wrapped line: the margin, blanks under the prefix
  // and, with the graph, the vertical lines of the depth the line ends at.
  void wrap() {
    const Settings& set = o.set;
    if (keyword) out.sequence(Sequence::EndDark);
    if constexpr (kDevice) {
      if (names_.in_name) out.device().name_ends();
      out.device().line_wraps();
    }
    new_line(o);
    print_margin(o);
    out.text("           ", kPrefixColumns);
    column = set.MARGIN + kPrefixColumns;
    const int indent = kRows ? continuation_indent : 0;
    if (o.brace_graph) {
      const int cells = kRows ? draw_modern_graph(o, end_depth, end_depth, indent)
                              : draw_brace_graph(o, end_depth, end_depth, indent);
      column += cells + 1 + indent;
    } else if (indent > 0) {
      out.blanks(indent);
      column += indent;
    }
    row_start = column;
    if constexpr (kDevice) {
      out.device().source_text(0);
      if (names_.in_name) out.device().name_begins(names_.uses->name(names_.uses->uses[names_.use]));
    }
    if (keyword) out.sequence(Sequence::BeginDark);
  }

  void advance() {
    if (++column >= limit()) wrap();
  }
  // The text up to place i is out: the column moves on (a use that ends
  // there ended first, so that a wrap never parts it from its last letter).
  void advance_to(int i) {
    if constexpr (kDevice) name_to(i);
    advance();
  }

  // The text from text[i] up to its end, text[len] (with kRows, up to the
  // row's end). Always inlined: render_line's walk keeps its writer in
  // registers, and the modern rows have a copy of their own.
  [[gnu::always_inline]] void write_text(const unsigned char* text, int i, int len) {
    const Settings& set = o.set;
    const int stop = stop_of(len);
    while (i < stop) {
      if constexpr (kDevice) name_at(i);
      const unsigned char b = text[i];
      switch (kBytes.cls[b]) {
        case kPlain:
          if (!keyword) {
            // A run of plain bytes goes out at once, up to the last column.
            int room = limit() - column;
            if (room < 1) room = 1;
            const int n = 1 + plain_run(text + i + 1, run_limit(i, room < stop - i ? room : stop - i) - 1);
            out.text(reinterpret_cast<const char*>(text + i), static_cast<std::size_t>(n));
            i += n;
            column += n - 1;
            advance_to(i);
            continue;
          }
          if (set.DOUBLESTRIKE)
            out.overstrike(static_cast<char>(b));
          else
            out.text(static_cast<char>(b));
          break;
        case kMark:
          keyword = true;
          if (set.DOUBLESTRIKE) {
            out.overstrike(static_cast<char>(b & 0x7f));
          } else {
            out.sequence(Sequence::BeginDark);
            out.text(static_cast<char>(b & 0x7f));
          }
          break;
        case kHigh:
          out.text(static_cast<char>(b));
          break;
        case kControl:
          out.sequence(Sequence::BeginControl);
          out.text(static_cast<char>(b + 64));
          out.sequence(Sequence::EndControl);
          break;
      }
      ++i;
      advance_to(i);
      // A keyword goes on while letters follow (in the modern dialect, the
      // characters of an identifier: _Static_assert, _Decimal32); anything
      // else closes it.
      if (keyword && !(i < len && goes_on(static_cast<char>(text[i]))) && !wraps_here(i, stop, len)) {
        out.sequence(Sequence::EndDark);
        keyword = false;
      }
    }
  }

  // The column behind a piece that ends at text[i], under UTF-8. A full
  // row wraps at once, as under BYTES; the characters of no width right
  // behind the piece (combining marks) go onto the full row first, so that
  // a mark never parts from its base. Gives the place after them.
  int advance_utf8(const unsigned char* text, int i, int len) {
    if constexpr (kDevice) name_to(i);
    if (++column < limit()) return i;
    while (i < len && text[i] >= 0x80) {
      const TextPiece next = text_piece(text + i, len - i);
      if (!next.as_text || next.columns != 0) break;
      // A keyword ends before the mark, which is no letter, as it does on a
      // row that is not full (else the wrap would carry it on to the
      // letters behind the mark).
      if (keyword) {
        out.sequence(Sequence::EndDark);
        keyword = false;
      }
      out.text(reinterpret_cast<const char*>(text + i), static_cast<std::size_t>(next.length));
      i += next.length;
    }
    wrap();
    return i;
  }

  // Moves to the next row first when a piece of `columns` columns would
  // cross the last column of a row that already holds text.
  void make_room(int columns) {
    if (column + columns > limit() && column > row_start) wrap();
  }

  // The text under UTF-8: bytes below 0x80 as under BYTES; a character
  // whole, as its own bytes, in its columns (moved whole to the next row
  // when it does not fit); each byte of no character, and of a C1 control,
  // as two hexadecimal digits between BCNTL and ECNTL, the pair kept on one
  // row. The text carries no marks: the keywords begin at the places in
  // marks (a line's places; text[0] is at place base).
  // From text[i] up to its end, text[len] (with kRows, up to the row's end).
  void write_text_utf8(const unsigned char* text, int i, int len, const KeywordMarks* marks, int base) {
    const Settings& set = o.set;
    const int stop = stop_of(len);
    const int mark_count = marks ? marks->count : 0;
    int m = 0;
    while (m < mark_count && marks->at[m] < base + i) ++m;
    int next_mark = m < mark_count ? marks->at[m] - base : len;
    while (i < stop) {
      if constexpr (kDevice) name_at(i);
      const unsigned char b = text[i];
      if (i == next_mark) {
        // The first letter of a keyword.
        ++m;
        next_mark = m < mark_count ? marks->at[m] - base : len;
        keyword = true;
        if (set.DOUBLESTRIKE) {
          out.overstrike(static_cast<char>(b));
        } else {
          out.sequence(Sequence::BeginDark);
          out.text(static_cast<char>(b));
        }
        i = advance_utf8(text, i + 1, len);
      } else if (b >= 0x80) {
        const TextPiece piece = text_piece(text + i, len - i);
        if (piece.as_text) {
          if (piece.columns == 0) {
            out.text(reinterpret_cast<const char*>(text + i), static_cast<std::size_t>(piece.length));
            i += piece.length;
          } else {
            make_room(piece.columns);
            out.text(reinterpret_cast<const char*>(text + i), static_cast<std::size_t>(piece.length));
            column += piece.columns - 1;
            i = advance_utf8(text, i + piece.length, len);
          }
        } else {
          // A row may end between the bytes (the modern dialect's rows).
          const int end = i + piece.length < stop ? i + piece.length : stop;
          while (i < end) {
            make_room(kHexByteColumns);
            char digits[2];
            hex_digits(text[i], digits);
            out.sequence(Sequence::BeginControl);
            out.text(digits, 2);
            out.sequence(Sequence::EndControl);
            column += kHexByteColumns - 1;
            i = advance_utf8(text, i + 1, len);
          }
        }
      } else if (kBytes.cls[b] == kControl) {
        out.sequence(Sequence::BeginControl);
        out.text(static_cast<char>(b + 64));
        out.sequence(Sequence::EndControl);
        i = advance_utf8(text, i + 1, len);
      } else if (!keyword) {
        // A run of plain bytes goes out at once, up to the last column or
        // the next keyword.
        int room = limit() - column;
        if (room < 1) room = 1;
        int max = room < stop - i ? room : stop - i;
        if (next_mark - i < max) max = next_mark - i;
        const int n = 1 + plain_run(text + i + 1, run_limit(i, max) - 1);
        out.text(reinterpret_cast<const char*>(text + i), static_cast<std::size_t>(n));
        column += n - 1;
        i = advance_utf8(text, i + n, len);
      } else {
        if (set.DOUBLESTRIKE)
          out.overstrike(static_cast<char>(b));
        else
          out.text(static_cast<char>(b));
        i = advance_utf8(text, i + 1, len);
      }
      // A keyword goes on while letters follow (in the modern dialect, the
      // characters of an identifier: _Static_assert, _Decimal32); anything
      // else closes it.
      if (keyword && !(i < len && goes_on(static_cast<char>(text[i]))) && !wraps_here(i, stop, len)) {
        out.sequence(Sequence::EndDark);
        keyword = false;
      }
    }
  }
};

// The text of a line under UTF-8, from the column given. Kept out of line
// and with a writer of its own, so that the bytes walk of render_line is
// compiled as it is alone (its writer held in registers).
[[gnu::noinline]] void write_utf8_text(ListingOutput& o, std::int32_t column, int end_depth, const unsigned char* text,
                                       int len, const KeywordMarks* marks, int base) {
  LineWriter<false> writer{o, o.listing, column, end_depth};
  writer.whole_identifiers = o.set.dialect == Dialect::kModern;
  writer.write_text_utf8(text, 0, len, marks, base);
}

// The text of a line under either encoding for a device other than the
// printer: where its source text begins (indent: the columns of leading
// blanks the graph was drawn over), and its uses of listed names (names,
// or null). Out of line, as above.
[[gnu::noinline]] void write_device_text(ListingOutput& o, std::int32_t column, int end_depth,
                                         const unsigned char* text, int len, const KeywordMarks* marks, int base,
                                         const NameUses* names, int indent) {
  o.listing.device().source_text(indent);
  LineWriter<true> writer{o, o.listing, column, end_depth};
  writer.whole_identifiers = o.set.dialect == Dialect::kModern;
  writer.begin_names(names, base);
  if (o.set.ENCODING == kEncodingUtf8)
    writer.write_text_utf8(text, 0, len, marks, base);
  else
    writer.write_text(text, 0, len);
  // Uses stand inside the text, so the last one ended with it.
  if (writer.names_.in_name) o.listing.device().name_ends();
}

// The indentation of a line: its leading blanks and tabs, a tab counting
// TABSTOPS (after tab expansion none is left). Gives the columns and, in
// *start, the place of the first byte behind them.
int line_indent(const Settings& set, const unsigned char* text, int len, int* start) {
  int indent = 0;
  int i = 0;
  while (i < len && (text[i] == ' ' || text[i] == '\t')) {
    indent += text[i] == '\t' ? set.TABSTOPS : 1;
    ++i;
  }
  *start = i;
  return indent;
}

// Whether a modern line's text (rest bytes behind an indentation of indent
// columns drawn by the graph) comes out as the classic walk draws it: in
// one row that it does not fill (a byte takes a column under BYTES, a unit
// at most two under UTF-8), behind a prefix of eleven columns and a graph
// that needs neither its room's bound nor a shorter indentation.
[[gnu::noinline]] bool one_plain_row(const ListingOutput& o, int rest, std::uint16_t file_line, int start_depth, int end_depth,
                          int indent) {
  const Settings& set = o.set;
  if (file_line >= 10000) return false;
  std::int32_t column = set.MARGIN + kPrefixColumns;
  if (o.brace_graph) {
    std::int32_t width = o.page.graph_width < set.DEPTH ? set.DEPTH : o.page.graph_width;
    if (end_depth >= width) width = end_depth + 1;
    if (width > brace_graph_room(set) || start_depth >= width) return false;
    const int text_width = set.WIDTH - set.MARGIN - kPrefixColumns - width - 1;
    if (indent > text_width - text_width / 4) return false;
    column += width + 1 + indent;
  }
  return (set.ENCODING == kEncodingUtf8 ? 2 * rest : rest) < set.WIDTH - column;
}

// The modern dialect's graph and text of a line whose prefix is written: no
// row wider than WIDTH. The column count takes the prefix as printed (a
// fifth digit of the file line widens it by one); with the graph, the
// indentation is drawn as cells as deep as it leaves a quarter of the row's
// width for text, and no deeper. Each row ends where row_end says (at a
// word's end when one lies in its last quarter), and none follows the last
// of the text. A continuation row begins under the line's own indentation
// when that leaves it at least half of the row's width for text (what
// follows the prefix and the graph). kDevice: for a device other than the
// printer, as write_device_text (each row's source text begins behind its
// graph and indentation; the line's uses of names, names, or null). Out of
// line, as the UTF-8 walk is.
template <bool kDevice>
[[gnu::noinline]] void render_modern_text(ListingOutput& o, const unsigned char* line_text, int line_len,
                                          std::uint16_t file_line, int start_depth, int end_depth,
                                          const KeywordMarks* marks, const NameUses* names) {
  const Settings& set = o.set;
  std::int32_t column = set.MARGIN + kPrefixColumns + (file_line >= 10000 ? 1 : 0);
  int start = 0;
  int indent = -1;  // counted when a line wraps, unless the graph needs it first
  int drawn = 0;    // the indentation's columns the graph was drawn over
  if (o.brace_graph) {
    indent = line_indent(set, line_text, line_len, &start);
    column += draw_modern_graph(o, start_depth, end_depth, indent, &drawn) + 1;
    column += drawn;
  }
  const unsigned char* const text = line_text + start;
  const int len = line_len - start;
  LineWriter<kDevice, true> writer{o, o.listing, column, end_depth};
  writer.whole_identifiers = true;
  if constexpr (kDevice) {
    o.listing.device().source_text(drawn);
    writer.begin_names(names, start);
  }
  const bool utf8 = set.ENCODING == kEncodingUtf8;
  int i = 0;
  for (;;) {
    // Most lines fit their row whole: a unit takes at most two columns, a
    // byte one under BYTES.
    const int room = set.WIDTH - writer.column;
    const int end = (utf8 ? 2 * (len - i) : len - i) <= room ? len : row_end(text, i, len, room, set.ENCODING, true);
    writer.row_stop = end;
    if (utf8)
      writer.write_text_utf8(text, i, len, marks, start);
    else
      writer.write_text(text, i, len);
    if (end >= len) break;
    if (i == 0) {
      if (indent < 0) {
        int ignored = 0;
        indent = line_indent(set, line_text, line_len, &ignored);
      }
      const int graph = o.brace_graph ? o.page.graph_width + 1 : 0;
      const int text_width = set.WIDTH - set.MARGIN - kPrefixColumns - graph;
      writer.continuation_indent = 2 * indent <= text_width ? indent : 0;
    }
    writer.wrap();
    writer.close_keyword_at(text, end);
    i = end;
  }
  if constexpr (kDevice) {
    // Uses stand inside the text, so the last one ended with it.
    if (writer.names_.in_name) o.listing.device().name_ends();
  }
}

// Tab expansion that counts columns under UTF-8 and moves keyword marks
// along: the text between tabs is copied in runs, and the columns of each
// run are counted, from the start of the line.
// Kept out of line, so that the bytes path keeps its own small frame.
// kNames: names are moved too (one instance each, so that the printer's
// carries nothing of them).
template <bool kNames>
[[gnu::noinline]] void expand_tabs_counted(const Settings& set, SourceLine& line, const char* first_tab,
                                           KeywordMarks* marks, NameUses* names) {
  const int stops = set.TABSTOPS;
  const int encoding = set.ENCODING;
  const int start = static_cast<int>(first_tab - line.text);
  const int tail_len = line.len - start;
  // A piece of kLinePiece characters has room for every byte to become
  // TABSTOPS blanks; a longer line is given the room its tabs need, and its
  // copy comes from the heap.
  char short_tail[kLineBufferSize];
  std::unique_ptr<char[]> long_tail;
  char* tail = short_tail;
  if (line.len > kLinePiece) {
    int tabs = 0;
    for (int k = start; k < line.len; ++k) tabs += line.text[k] == '\t';
    line.text.reserve(line.len + tabs * (stops > 1 ? stops - 1 : 0) + 1, line.len);
    long_tail.reset(new char[static_cast<std::size_t>(tail_len)]);
    tail = long_tail.get();
  }
  std::memcpy(tail, line.text + start, static_cast<std::size_t>(tail_len));
  int column = text_columns(std::string_view(line.text, static_cast<std::size_t>(start)), encoding);
  const int mark_count = marks ? marks->count : 0;
  int m = 0;
  while (m < mark_count && marks->at[m] < start) ++m;
  // Names hold no tab: each moves whole with the run it stands in.
  const std::size_t use_count = kNames ? names->uses.size() : 0;
  std::size_t u = 0;
  if constexpr (kNames)
    while (u < use_count && names->uses[u].at < start) ++u;
  int out = start;
  int i = 0;
  while (i < tail_len) {
    if (tail[i] == '\t') {
      const int blanks = stops - column % stops;
      std::memset(line.text + out, ' ', static_cast<std::size_t>(blanks));
      out += blanks;
      column += blanks;
      ++i;
      continue;
    }
    const char* next = static_cast<const char*>(std::memchr(tail + i, '\t', tail_len - i));
    const int end = next ? static_cast<int>(next - tail) : tail_len;
    // A tab is no byte of a UTF-8 sequence, so no character spans a run's end.
    const int n = end - i;
    std::memcpy(line.text + out, tail + i, static_cast<std::size_t>(n));
    column += text_columns(std::string_view(tail + i, static_cast<std::size_t>(n)), encoding);
    for (; m < mark_count && marks->at[m] < start + end; ++m)
      marks->at[m] += out - (start + i);
    if constexpr (kNames)
      for (; u < use_count && names->uses[u].at < start + end; ++u) names->uses[u].at += out - (start + i);
    out += n;
    i = end;
  }
  line.len = out;
  line.text[out] = 0;
}

// c % stops for the columns of a piece, without a division (a divide per
// tab cost more than the rest of the tab): c * m / 65536 with m =
// stop_factor(stops) = 65536 / stops + 1 (one division a line) is
// c / stops rounded down while c * (m * stops - 65536) stays below 65536,
// that is for every column below 6553 when stops is at most 10 (TABSTOPS
// is 1 to 10); a piece's columns stay below 1978.
constexpr std::uint32_t stop_factor(int stops) { return 65536u / static_cast<std::uint32_t>(stops) + 1; }
constexpr int column_in_stop(int c, int stops, std::uint32_t factor) {
  const std::uint32_t q = (static_cast<std::uint32_t>(c) * factor) >> 16;
  return c - static_cast<int>(q) * stops;
}
static_assert([] {
  for (int stops = 1; stops <= 10; ++stops)
    for (int c = 0; c < kLineBufferSize; ++c)
      if (column_in_stop(c, stops, stop_factor(stops)) != c % stops) return false;
  return true;
}(), "column_in_stop is c % stops over a piece's columns");

// Tab expansion of a piece (at most kLinePiece characters, in a buffer of
// kLineBufferSize) under BYTES, where a column is a byte: the text behind
// the first tab is copied aside and rebuilt in place, eight bytes at a
// step. A word of the copy is written out whole and the place moved on to
// its first tab (found as the lowest zero byte of the word with the tabs
// turned to zeros: a borrow only starts at a zero byte, so the lowest
// flagged byte is exact); a tab writes ten blanks and moves on by the ones
// it gives. Whatever a write puts beyond the new place is written over by
// the next one or lies past the end. The copy ends in sixteen tabs, so
// that every word read is the copy's own and the last run ends at a tab.
// Every write stays in the buffer: a word is written at a place at most
// the expanded length (at most kLinePiece * 10), ten blanks at the place of
// a tab, which is at most ten times the characters before it. (With SSE2
// the words are of sixteen bytes where the buffer has room for them.)
void expand_piece_tabs(SourceLine& line, const char* first_tab, int stops) {
  static_assert(kLineBufferSize >= kLinePiece * 10 + 8, "room for the last word written");
  constexpr std::uint64_t kTabs = 0x0909090909090909ull;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kTops = 0x8080808080808080ull;
  static constexpr char kBlanks[10] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  char* const text = line.text;
  const int start = static_cast<int>(first_tab - text);
  const int tail_len = line.len - start;
  char tail[kLinePiece + 16];
  std::memcpy(tail, first_tab, static_cast<std::size_t>(tail_len));
  std::memset(tail + tail_len, '\t', 16);
  const std::uint32_t factor = stop_factor(stops);
  int out = start;
  int i = 0;
  for (;;) {
    // A run of text up to the next tab, a word at a time.
    for (;;) {
#if defined(__SSE2__)
      // Sixteen bytes at a step where they fit the buffer (all but the end
      // of a line of nearly kLineBufferSize columns): one compare and a
      // bit mask of the tabs.
      if (out <= kLineBufferSize - 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + out), b);
        const unsigned tabs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8('\t'))));
        const int n = tabs ? std::countr_zero(tabs) : 16;
        out += n;
        i += n;
        if (tabs) break;
        continue;
      }
#endif
      std::uint64_t w;
      std::memcpy(&w, tail + i, sizeof w);
      std::memcpy(text + out, &w, sizeof w);
      const std::uint64_t x = w ^ kTabs;
      const std::uint64_t tab = (x - kOnes) & ~x & kTops;
      const int n = tab ? std::countr_zero(tab) / 8 : 8;
      out += n;
      i += n;
      if (tab) break;
    }
    if (i >= tail_len) break;
    std::memcpy(text + out, kBlanks, sizeof kBlanks);
    out += stops - column_in_stop(out, stops, factor);
    ++i;
  }
  line.len = out;
  text[out] = 0;
}

// The first tab of the line, or null.
inline const char* first_tab_of(const SourceLine& line) {
  // Most indented lines begin with their first tab: no search for those.
  return line.len > 0 && line.text[0] == '\t' ? line.text.data()
                                              : static_cast<const char*>(std::memchr(line.text, '\t', line.len));
}

// The graph of a row that is no source line, in the dialect's form: the
// vertical lines of depth. Gives its width in cells.
int graph_in_dialect(ListingOutput& o, int depth) {
  return o.set.dialect == Dialect::kModern ? draw_modern_graph(o, depth, depth, 0)
                                           : draw_brace_graph(o, depth, depth, 0);
}

// The continuation of a row that is no source line: the margin, blanks
// under the prefix and, with the graph, the vertical lines of depth, as a
// wrapped source line's continuation has them. Gives the column behind it.
std::int32_t plain_continuation(ListingOutput& o, int depth) {
  new_line(o);
  print_margin(o);
  o.listing.blanks(kPrefixColumns);
  std::int32_t column = o.set.MARGIN + kPrefixColumns;
  if (o.brace_graph) column += graph_in_dialect(o, depth) + 1;
  return column;
}

// Rows of the listing that are no source line (a file's announcement, the
// place of a header listed before): the text as it stands, behind the
// margin and `lead` blanks (with the graph, a lead under the prefix is
// followed by the vertical lines of depth), wrapped within WIDTH as source
// lines wrap, each continuation row begun as theirs are.
void write_plain_rows(ListingOutput& o, std::string_view text, int lead, int depth) {
  const Settings& set = o.set;
  print_margin(o);
  o.listing.blanks(lead);
  std::int32_t column = set.MARGIN + lead;
  if (lead > 0 && o.brace_graph) column += graph_in_dialect(o, depth) + 1;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const int len = static_cast<int>(text.size());
  const bool word_ends = set.dialect == Dialect::kModern;
  int i = 0;
  for (;;) {
    const int end = row_end(p, i, len, set.WIDTH - column, set.ENCODING, word_ends);
    o.listing.text(text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(end - i)));
    if (end >= len) break;
    i = end;
    column = plain_continuation(o, depth);
  }
  new_line(o);
}

}  // namespace

void expand_tabs(const Settings& set, SourceLine& line, KeywordMarks* marks) {
  const char* const first_tab = first_tab_of(line);
  if (!first_tab) return;
  // A line longer than a piece (the modern dialect reads lines whole) is
  // expanded there too, with room made for it.
  if (marks || set.ENCODING == kEncodingUtf8 || line.len > kLinePiece) {
    expand_tabs_counted<false>(set, line, first_tab, marks, nullptr);
    return;
  }
  expand_piece_tabs(line, first_tab, set.TABSTOPS);
}

// (The calls that carry names are kept out of line: inlined into the line
// pipeline beside the printer's, they would crowd out its inlining.)
[[gnu::noinline]] void expand_tabs(const Settings& set, SourceLine& line, KeywordMarks* marks, NameUses& names) {
  if (const char* const first_tab = first_tab_of(line))
    expand_tabs_counted<true>(set, line, first_tab, marks, &names);
}

void render_note(ListingOutput& o, std::string_view text, int depth) {
  // A note that falls at the top of a page comes after that page's header.
  if (o.page.page_line < 1) print_header(o);
  write_plain_rows(o, text, kPrefixColumns, depth);
}

namespace {

// render_line for the printer, or (kDevice) for another device.
template <bool kDevice>
[[gnu::always_inline]] inline RenderedLine render(ListingOutput& o, const SourceLine& line, std::uint16_t listing_line,
                                                  std::uint16_t file_line, int start_depth, int end_depth,
                                                  const KeywordMarks* marks, const NameUses* names) {
  PageState& page = o.page;
  const Settings& set = o.set;
  ListingWriter& out = o.listing;

  if (page.page_before_pending) {
    if (!page.at_page_top) eject_page(o);
    page.page_after_pending = false;
  }
  if (page.page_line < 1) print_header(o);
  if (o.announce_file) {
    write_plain_rows(o, visible_text(o.head.file_name) + ':', 0, start_depth);
    o.announce_file = false;
  }

  // The margin and the prefix go out with everything before them in one
  // write, the one write of a source line that is checked: a line that
  // cannot be written goes no further (the caller abandons the listing).
  // The rest of the line waits in the device for the next write.
  print_margin(o);
  // The margin has made any page end that was due: the first row stands on
  // this page, however far a wrap carries the rest.
  const std::int32_t first_row_page = page.page_number;
  out.device().source_line(listing_line);
  write_prefix(out, listing_line, file_line);
  if (!out.flush_line()) return RenderedLine{false, 0};

  const unsigned char* text = reinterpret_cast<const unsigned char*>(line.text.data());
  int start = 0;
  const int indent = o.brace_graph ? line_indent(set, text, line.len, &start) : 0;
  const bool modern = set.dialect == Dialect::kModern;
  // A modern line that takes one row and needs nothing of the modern rows'
  // layout takes the classic walk, which then draws it alike.
  if (modern && !one_plain_row(o, line.len - start, file_line, start_depth, end_depth, indent)) {
    render_modern_text<kDevice>(o, text, line.len, file_line, start_depth, end_depth, marks, names);
  } else {
    std::int32_t column = set.MARGIN + kPrefixColumns;
    if (o.brace_graph) column += draw_brace_graph(o, start_depth, end_depth, indent) + 1 + indent;
    // A device other than the printer has a walk of its own: the printer's
    // below then has one caller, and is compiled into it.
    if constexpr (kDevice) {
      write_device_text(o, column, end_depth, text + start, line.len - start, marks, start, names, indent);
    } else if (set.ENCODING == kEncodingUtf8) {
      write_utf8_text(o, column, end_depth, text + start, line.len - start, marks, start);
    } else {
      LineWriter<false> writer{o, out, column, end_depth};
      writer.whole_identifiers = modern;
      writer.write_text(text + start, 0, line.len - start);
    }
  }

  new_line(o);
  if (page.page_after_pending) eject_page(o);
  o.source_printed = true;
  return RenderedLine{true, first_row_page};
}

}  // namespace

RenderedLine render_line(ListingOutput& o, const SourceLine& line, std::uint16_t listing_line,
                         std::uint16_t file_line, int start_depth, int end_depth, const KeywordMarks* marks) {
  return render<false>(o, line, listing_line, file_line, start_depth, end_depth, marks, nullptr);
}

[[gnu::noinline]] RenderedLine render_device_line(ListingOutput& o, const SourceLine& line, std::uint16_t listing_line,
                                                  std::uint16_t file_line, int start_depth, int end_depth,
                                                  const KeywordMarks* marks, const NameUses* names) {
  return render<true>(o, line, listing_line, file_line, start_depth, end_depth, marks, names);
}
