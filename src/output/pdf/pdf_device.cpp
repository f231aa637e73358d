#include "output/pdf/pdf_device.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "output/pdf/flate.h"

namespace {

// A quarter inch of paper is left round the listing: most printers cannot
// print nearer the edge, and the listing keeps as much of the page as it can.
constexpr double kMargin = 18;
// Rows are 1.17 em apart: the monospaced face is 1.16 em from its ascender
// to its descender, so rows neither touch nor leave the page airy.
constexpr double kLeading = 1.17;
// The rule between the two pages of a sheet: a hairline that prints.
constexpr double kRuleWidth = 0.3;
// The marked style of a control letter: dark red, and underlined.
constexpr const char* kControlColor = "0.7 0 0";

constexpr char kHex[] = "0123456789ABCDEF";

// The fonts a content stream selects, by number: 0 to 3 the listing
// font's four (/F1 to /F4), then the boxes (/F5), then each fallback face.
constexpr int kBoxesFont = 4;
constexpr int kFirstFallbackFont = 5;

// A straight line from (ax, ay) to (bx, by), for a path stroked later.
void append_segment(std::string& s, double ax, double ay, double bx, double by) {
  append_number(s, ax);
  s += ' ';
  append_number(s, ay);
  s += " m ";
  append_number(s, bx);
  s += ' ';
  append_number(s, by);
  s += " l\n";
}

// A glyph's two-byte code in a literal string: the bytes as they are, but
// for the three the string syntax reserves and the carriage return, which a
// reader would take for a line end. Half the bytes of hex, for the
// compressor too.
void put_code(std::string& s, unsigned v) {
  for (const unsigned char b : {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v & 0xFF)}) {
    switch (b) {
      case '(':
      case ')':
      case '\\':
        s += '\\';
        s += static_cast<char>(b);
        break;
      case '\r':
        s += "\\r";
        break;
      default:
        s += static_cast<char>(b);
    }
  }
}

}  // namespace

PdfGeometry pdf_geometry(const PdfOptions& o, double advance) {
  const int columns = std::max(o.columns, 1);
  const int lines = std::max(o.lines, 1);
  auto fit = [&](double w, double h) {
    const double by_width = (w - 2 * kMargin) / (columns * advance / 1000.0);
    const double by_height = (h - 2 * kMargin) / (lines * kLeading);
    return std::max(std::min(by_width, by_height), 0.5);
  };
  const double pw = o.paper.width, ph = o.paper.height;
  PdfGeometry g{};
  // The paper of one listing page (the whole sheet, or half of it) and
  // where the first page's paper begins on the sheet.
  double w, h, y0 = 0;
  if (o.pages_per_sheet == 2) {
    // Halves side by side on a landscape sheet, or one above the other on
    // a portrait one; each half keeps its own margin, so the pages stand
    // two margins apart with the rule between them.
    const double side = fit(ph / 2, pw);
    const double stacked = fit(pw, ph / 2);
    g.landscape = side > stacked;
    g.font_size = g.landscape ? side : stacked;
    g.page_width = g.landscape ? ph : pw;
    g.page_height = g.landscape ? pw : ph;
    g.places = 2;
    if (g.landscape) {
      w = ph / 2, h = pw;
      g.place_dx = w;
      g.rule_x0 = g.rule_x1 = w;
      g.rule_y0 = kMargin, g.rule_y1 = h - kMargin;
    } else {
      w = pw, h = ph / 2, y0 = h;
      g.place_dy = -h;
      g.rule_x0 = kMargin, g.rule_x1 = w - kMargin;
      g.rule_y0 = g.rule_y1 = h;
    }
  } else {
    const double portrait = fit(pw, ph);
    const double landscape = fit(ph, pw);
    g.landscape = landscape > portrait;
    g.page_width = g.landscape ? ph : pw;
    g.page_height = g.landscape ? pw : ph;
    g.font_size = g.landscape ? landscape : portrait;
    w = g.page_width, h = g.page_height;
  }
  g.leading = g.font_size * kLeading;
  g.cell = g.font_size * advance / 1000.0;
  g.left = (w - columns * g.cell) / 2;
  g.top = y0 + h - (h - lines * g.leading) / 2;
  return g;
}

PdfDevice::PdfDevice(std::FILE* out, const PdfOptions& options)
    : opt_(options),
      writer_(out, options.resident_offset_blocks),
      fallback_(opt_.fonts),
      page_tree_(writer_, PdfTree::Kind::kPages) {}

std::string PdfDevice::open() {
  std::string e = regular_.load(opt_.regular_font);
  if (e.empty()) e = bold_.load(opt_.bold_font);
  if (!e.empty()) return e;
  geo_ = pdf_geometry(opt_, regular_.advance());
  for (unsigned c = 0x20; c < 0x7F; ++c) {
    // The string syntax reserves three of them.
    AsciiCode& a = ascii_codes_[c - 0x20];
    a.length = 0;
    if (c == '(' || c == ')' || c == '\\') a.bytes[a.length++] = '\\';
    a.bytes[a.length++] = static_cast<char>(c);
  }
  writer_.begin_document();
  resources_id_ = writer_.reserve();
  for (auto& id : font_ids_) id = writer_.reserve();
  opened_ = true;
  return {};
}

// ---- drawing ----

void PdfDevice::open_page() {
  page_open_ = true;
  page_id_ = sheet_id(sheets_done_);
  text_.clear();
  strokes_.clear();
  verticals_.clear();
  last_vertical_.clear();
  underlines_.clear();
  boxes_.clear();
  links_.clear();
  name_links_.clear();
  page_has_targets_ = false;
  row_ = col_ = max_cols_ = rows_used_ = 0;
  row_begun_ = false;
  pending_skip_ = 0;
  pending_shift_ = 0;
  last_cells_ = 1;
  text_row_ = -1;
  font_in_text_ = -1;
  color_control_ = false;
  array_open_ = false;
  prev_graph_ = 0;
}

void PdfDevice::begin_row() {
  if (!page_open_) open_page();
  if (row_begun_) return;
  row_begun_ = true;
  // The row's text starts at column 0 on its baseline, which sits in the
  // middle of the row's band.
  // The first row of the page is placed, each later one moved to from the
  // row before: T* for the next row, which is most rows.
  if (text_row_ < 0) {
    text_ += "1 0 0 1 ";
    append_number(text_, geo_.left);
    text_ += ' ';
    append_number(text_, baseline(row_));
    text_ += " Tm ";
    append_number(text_, geo_.leading);
    text_ += " TL\n";
  } else if (row_ == text_row_ + 1) {
    close_array();
    text_ += "T*\n";
  } else {
    close_array();
    text_ += "0 ";
    append_number(text_, -(row_ - text_row_) * geo_.leading);
    text_ += " Td\n";
  }
  text_row_ = row_;
  for (int i : unplaced_) {
    outline_[i].page = pages_done_;
    outline_[i].row = row_;
    outline_[i].placed = true;
    // Its place on the paper waits for the page's scale.
    page_has_targets_ = true;
  }
  unplaced_.clear();
}

double PdfDevice::baseline(int row) const {
  const double fs = geo_.font_size;
  const double pad = (geo_.leading - (regular_.ascent() - regular_.descent()) * fs / 1000) / 2;
  return row_top(row) - pad - regular_.ascent() * fs / 1000;
}

void PdfDevice::end_row() {
  close_array();
  close_link();
  close_name();
  flush_pending();
  if (col_ > 0 || row_begun_) rows_used_ = row_ + 1;
  max_cols_ = std::max(max_cols_, col_);
  ++row_;
  col_ = 0;
  pending_skip_ = 0;
  pending_shift_ = 0;
  last_cells_ = 1;
  row_begun_ = false;
  prev_graph_ = 0;
}

void PdfDevice::open_array() {
  if (array_open_) return;
  text_ += "[(";
  array_open_ = true;
}

void PdfDevice::close_array() {
  if (!array_open_) return;
  text_ += ")] TJ\n";
  array_open_ = false;
}

void PdfDevice::set_font(int face) {
  if (font_in_text_ == face) return;
  close_array();
  static const char* const kNames[] = {"/F1 ", "/F2 ", "/F3 ", "/F4 "};
  if (face < 4) {
    text_ += kNames[face];
  } else {
    text_ += "/F" + std::to_string(face + 1) + ' ';
  }
  text_ += pdf_number(geo_.font_size);
  text_ += " Tf\n";
  font_in_text_ = face;
}

void PdfDevice::set_color(bool control) {
  if (color_control_ == control) return;
  close_array();
  text_ += control ? kControlColor : "0 0 0";
  text_ += " rg\n";
  color_control_ = control;
}

void PdfDevice::cell_drawn(int cells) {
  if (control_) {
    // The control letter's underline, one segment per cell.
    const double y = baseline(row_) - 0.12 * geo_.font_size;
    const double x = geo_.left + col_ * geo_.cell;
    append_segment(underlines_, x, y, x + cells * geo_.cell, y);
  }
  col_ += cells;
  prev_graph_ = 0;
  last_cells_ = 1;
}

void PdfDevice::ascii_run(int face, const unsigned char* p, std::size_t n) {
  begin_row();
  set_font(face);
  set_color(control_);
  put_skip();
  open_array();
  for (std::size_t k = 0; k < n; ++k) {
    const AsciiCode& a = ascii_codes_[p[k] - 0x20];
    text_.append(a.bytes, a.length);
  }
}

void PdfDevice::glyph(int face, std::uint16_t g) {
  begin_row();
  set_font(face + 2);
  set_color(control_);
  put_skip();
  open_array();
  put_code(text_, g);
}

void PdfDevice::skip_cells(int cells) {
  // Gaps add up until the next glyph, so that a row of graph cells or a
  // wide character's columns cost one number, not one per cell (a
  // combining mark makes the sum one less: a move back).
  if (cells > 0) pending_skip_ += cells;
}

void PdfDevice::put_skip() {
  // A TJ number moves the next glyph left by thousandths of the font size;
  // a negative one moves it right.
  if (pending_skip_ == 0 && pending_shift_ == 0) return;
  text_ += array_open_ ? ") " : "[";
  append_number(text_, -regular_.advance() * pending_skip_ - pending_shift_);
  text_ += " (";
  array_open_ = true;
  pending_skip_ = 0;
  pending_shift_ = 0;
}

void PdfDevice::draw_hex(unsigned char byte) {
  // A byte that is no character: its two hex digits, squeezed into the one
  // column it takes, in the control style.
  const bool was = control_;
  control_ = true;
  begin_row();
  set_font(0);
  set_color(true);
  put_skip();
  close_array();
  text_ += "50 Tz\n";
  const unsigned char digits[2] = {static_cast<unsigned char>(kHex[byte >> 4]),
                                   static_cast<unsigned char>(kHex[byte & 0xF])};
  ascii_run(0, digits, 2);
  close_array();
  text_ += "100 Tz\n";
  cell_drawn(1);
  control_ = was;
}

void PdfDevice::draw_bytes(const unsigned char* p, std::size_t n) {
  const int face = dark_ ? 1 : 0;
  PdfFont& font = dark_ ? bold_ : regular_;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b == ' ' && !control_ && ((i + 1 < n && p[i + 1] == ' ') || (font_in_text_ >= 0 && font_in_text_ != face))) {
      // A run of blanks is a move, not glyphs: indentation and the columns
      // between fields are a third of a listing's characters. So is a
      // blank between two keywords, which would switch the face twice.
      std::size_t end = i + 1;
      while (end < n && p[end] == ' ') ++end;
      begin_row();
      skip_cells(static_cast<int>(end - i));
      col_ += static_cast<int>(end - i);
      prev_graph_ = 0;
      last_cells_ = 1;
      i = end;
      continue;
    }
    if (b >= 0x20 && b < 0x7F) {
      // A run of printable ASCII, the bulk of every listing: the style is
      // set once and each character's code copied from the table. A run
      // ends before two blanks, which are a move.
      std::size_t end = i + 1;
      while (end < n && p[end] >= 0x20 && p[end] < 0x7F && !(p[end] == ' ' && end + 1 < n && p[end + 1] == ' ')) ++end;
      ascii_run(face, p + i, end - i);
      cell_drawn(static_cast<int>(end - i));
      i = end;
      continue;
    }
    if (b < 0x80) {
      draw_hex(b);
      ++i;
      continue;
    }
    const Utf8Char c = decode_utf8(p + i, n - i);
    if (c.length == 0) {
      // A sequence cut at the end of the piece may go on in the next one.
      std::size_t need = 0;
      if (b >= 0xC2 && b <= 0xDF) need = 2;
      else if (b >= 0xE0 && b <= 0xEF) need = 3;
      else if (b >= 0xF0 && b <= 0xF4) need = 4;
      bool prefix = need > n - i;
      for (std::size_t k = i + 1; prefix && k < n; ++k) prefix = (p[k] & 0xC0) == 0x80;
      if (prefix) {
        pending_n_ = n - i;
        std::copy(p + i, p + n, pending_);
        return;
      }
      draw_hex(b);
      ++i;
      continue;
    }
    // The columns the listing gave the character: its bytes, or its width.
    int columns = static_cast<int>(c.length);
    if (opt_.utf8_columns) columns = opt_.char_columns ? opt_.char_columns(c.code) : 1;
    if (columns < 0) {
      // A character the listing never sends as it stands: its bytes.
      for (std::size_t k = 0; k < c.length; ++k) draw_hex(p[i + k]);
      i += c.length;
      continue;
    }
    const std::uint16_t g = font.glyph(c.code);
    if (g == 0) {
      // Not in the listing font: from another face, or a box.
      draw_missing(c.code, columns);
      i += c.length;
      continue;
    }
    if (columns == 0 && col_ > 0) {
      // A combining mark: over the character before it (a move back).
      --pending_skip_;
      --col_;
      glyph(face, g);
      cell_drawn(1);
      i += c.length;
      continue;
    }
    glyph(face, g);
    cell_drawn(1);
    if (columns > 1) {
      skip_cells(columns - 1);
      col_ += columns - 1;
      last_cells_ = columns;
    }
    i += c.length;
  }
}

void PdfDevice::draw_missing(char32_t c, int columns) {
  // A mark sits on the character before it; any other character takes its
  // columns: those the listing gave it, or under BYTES its first (the rest
  // of its bytes' columns are left blank, as for the listing font).
  const bool mark = columns == 0 && col_ > 0;
  const int total = std::max(columns, 1);
  const int cells = mark ? 0 : opt_.utf8_columns ? total : 1;
  const FallbackGlyph f = fallback_.glyph(c);
  if (f.font >= 0) {
    draw_fallback(f, cells, mark);
  } else {
    draw_box(c, cells, mark);
  }
  if (!mark && total > cells) {
    skip_cells(total - cells);
    col_ += total - cells;
  }
  if (!mark) last_cells_ = total;
}

void PdfDevice::draw_fallback(const FallbackGlyph& f, int cells, bool mark) {
  PdfFont& font = *fallback_.font(static_cast<std::size_t>(f.font));
  const double cell = regular_.advance();
  const double room = cells * cell;
  begin_row();
  set_font(kFirstFallbackFont + f.font);
  set_color(control_);
  if (mark) {
    // The middle of the mark's outline over the middle of its base, and
    // the text goes on where the base ended. A reader of the text
    // (pdftotext, a viewer's copy) keeps a mark with its base when its
    // origin lies within a fifth of the font size of the base's end and
    // its width reaches back to that end: so the origin stays that near (a
    // mark drawn to reach back from its origin sits over the middle, one
    // centred on its origin a little right of it), and the width is the
    // way back.
    double left = 0, right = 0;
    font.glyph_edges(f.glyph, left, right);
    const double to_origin = std::clamp(-last_cells_ * cell / 2 - (left + right) / 2, -190.0, 90.0);
    const double width = font.declare_width(f.glyph, std::max(0.0, -to_origin));
    pending_shift_ += to_origin;
    put_skip();
    open_array();
    put_code(text_, f.glyph);
    pending_shift_ -= to_origin + width;
    return;
  }
  // A glyph that fits is given the width of its columns and stands at their
  // left: a gap between two characters would read as a blank when the text
  // is copied out.
  const double advance = font.glyph_advance(f.glyph);
  const double width = font.declare_width(f.glyph, advance > room ? advance : room);
  if (width > room) {
    // Wider than its columns (a proportional face): squeezed into them.
    // The scale is written to three decimals; what it leaves of the room
    // is made up by a move, so that the columns after it stay in place.
    const double percent = std::round(100000 * room / width) / 1000;
    put_skip();
    close_array();
    text_ += pdf_number(percent) + " Tz\n";
    open_array();
    put_code(text_, f.glyph);
    close_array();
    text_ += "100 Tz\n";
    pending_shift_ += room - width * percent / 100;
  } else {
    put_skip();
    open_array();
    put_code(text_, f.glyph);
    pending_shift_ += room - width;
  }
  cell_drawn(cells);
}

void PdfDevice::draw_box(char32_t c, int cells, bool mark) {
  // The text is a code of the boxes font, which draws the space and copies
  // out as the character; the box is a rectangle drawn round its place.
  // The space is scaled to the columns (to next to nothing for a mark), so
  // that no gap and no overlap tells a reader of the text to break it there.
  const std::uint16_t code = regular_.box_code(c);
  begin_row();
  set_font(kBoxesFont);
  set_color(control_);
  put_skip();
  const int percent = mark ? 1 : 100 * cells;
  if (percent != 100) {
    close_array();
    text_ += std::to_string(percent) + " Tz\n";
  }
  open_array();
  put_code(text_, code);
  if (percent != 100) {
    close_array();
    text_ += "100 Tz\n";
  }
  const double fs = geo_.font_size;
  const double base = baseline(row_);
  // A character that shows nothing by its nature (a joiner, a variation
  // selector) gets no box.
  const bool shown = !is_default_ignorable(c);
  if (mark) {
    pending_shift_ -= regular_.advance() / 100;
    // A small box over the middle of the base.
    if (shown) {
      const double side = 0.4 * geo_.cell;
      const double middle = geo_.left + (col_ - last_cells_ / 2.0) * geo_.cell;
      append_number(boxes_, middle - side / 2);
      boxes_ += ' ';
      append_number(boxes_, base + regular_.cap_height() * fs / 1000 - side);
      boxes_ += ' ';
      append_number(boxes_, side);
      boxes_ += ' ';
      append_number(boxes_, side);
      boxes_ += " re\n";
    }
    return;
  }
  if (shown) {
    // The height of a capital, a tenth of a column in from either side.
    append_number(boxes_, geo_.left + (col_ + 0.1) * geo_.cell);
    boxes_ += ' ';
    append_number(boxes_, base);
    boxes_ += ' ';
    append_number(boxes_, (cells - 0.2) * geo_.cell);
    boxes_ += ' ';
    append_number(boxes_, regular_.cap_height() * fs / 1000);
    boxes_ += " re\n";
  }
  cell_drawn(cells);
}

void PdfDevice::flush_pending() {
  if (pending_n_ == 0) return;
  const std::size_t n = pending_n_;
  pending_n_ = 0;
  for (std::size_t k = 0; k < n; ++k) draw_hex(pending_[k]);
}

void PdfDevice::text(const char* bytes, std::size_t n) {
  if (!opened_ || n == 0) return;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  if (pending_n_ > 0) {
    // Complete the cut sequence from this piece, or show its bytes.
    unsigned char joined[4];
    std::size_t have = pending_n_;
    std::copy(pending_, pending_ + have, joined);
    std::size_t taken = 0;
    while (have < 4 && taken < n && (p[taken] & 0xC0) == 0x80) joined[have++] = p[taken++];
    const Utf8Char c = decode_utf8(joined, have);
    if (c.length == have && c.length > pending_n_) {
      pending_n_ = 0;
      draw_bytes(joined, have);
      p += taken;
      n -= taken;
    } else if (taken == n && have < 4 && c.length == 0) {
      std::copy(joined, joined + have, pending_);
      pending_n_ = have;
      return;
    } else {
      flush_pending();
    }
  }
  draw_bytes(p, n);
}

void PdfDevice::overstrike(char c) {
  if (!opened_) return;
  flush_pending();
  // A character struck twice prints darker: the bold face.
  const bool was = dark_;
  dark_ = true;
  draw_bytes(reinterpret_cast<const unsigned char*>(&c), 1);
  dark_ = was;
}

void PdfDevice::sequence(Sequence s) {
  if (!opened_) return;
  flush_pending();
  switch (s) {
    case Sequence::Initialize:
    case Sequence::Normal:
      return;
    case Sequence::BeginDark:
      dark_ = true;
      return;
    case Sequence::EndDark:
      dark_ = false;
      return;
    case Sequence::BeginControl:
      control_ = true;
      return;
    case Sequence::EndControl:
      control_ = false;
      return;
    default:
      break;
  }
  // A brace-graph cell: strokes through the cell's centre. Verticals span
  // the row's whole band, so that they meet the next row's; a corner's
  // horizontal starts at the left edge when the cell to the left ends in a
  // stroke, so that nested corners join.
  begin_row();
  const double x0 = geo_.left + col_ * geo_.cell;
  const double x1 = x0 + geo_.cell;
  const double xm = x0 + geo_.cell / 2;
  const double yt = row_top(row_);
  const double yb = yt - geo_.leading;
  const double ym = (yt + yb) / 2;
  auto seg = [&](double ax, double ay, double bx, double by) {
    if (ax == bx) {
      // The vertical pieces of one column that meet, row after row, become
      // one line: it is drawn whole, without a joint at every row.
      if (static_cast<std::size_t>(col_) >= last_vertical_.size()) last_vertical_.resize(col_ + 1, -1);
      const int last = last_vertical_[col_];
      if (last >= 0 && std::fabs(verticals_[last].bottom - ay) < geo_.leading * 1e-3) {
        verticals_[last].bottom = by;
      } else {
        last_vertical_[col_] = static_cast<int>(verticals_.size());
        verticals_.push_back({col_, ay, by});
      }
    } else {
      append_segment(strokes_, ax, ay, bx, by);
    }
  };
  int reaches_right = 1;
  switch (s) {
    case Sequence::HLine:
      seg(x0, ym, x1, ym);
      break;
    case Sequence::VLine:
      seg(xm, yt, xm, yb);
      reaches_right = 0;
      break;
    case Sequence::TopCorner:
      seg(xm, ym, xm, yb);
      seg(prev_graph_ ? x0 : xm, ym, x1, ym);
      break;
    case Sequence::BottomCorner:
      seg(xm, yt, xm, ym);
      seg(prev_graph_ ? x0 : xm, ym, x1, ym);
      break;
    default:
      reaches_right = 0;
      break;
  }
  // The cell is a gap in the text, so that text after it stays in its
  // column.
  skip_cells(1);
  col_ += 1;
  prev_graph_ = reaches_right;
}

void PdfDevice::line_end() {
  if (!opened_) return;
  if (!page_open_) open_page();
  end_row();
}

void PdfDevice::source_line(std::uint16_t listing_line) {
  if (!opened_) return;
  if (!page_open_) open_page();
  last_source_ = {pages_done_, listing_line, static_cast<std::uint16_t>(std::min(row_, 0xFFFF))};
  has_last_source_ = true;
  last_source_scale_ = 1;
}

namespace {

bool before(std::uint32_t page_a, std::uint16_t line_a, std::uint32_t page_b, std::uint16_t line_b) {
  return page_a != page_b ? page_a < page_b : line_a < line_b;
}

}  // namespace

void PdfDevice::source_line_named() {
  if (!opened_ || !has_last_source_) return;
  has_last_source_ = false;
  const Target t = last_source_;
  // Lines come in page order, and their numbers rise but where the 16-bit
  // count wraps: the line goes where its key puts it.
  auto at = std::upper_bound(targets_.begin(), targets_.end(), t, [](const Target& a, const Target& b) {
    return before(a.page, a.line, b.page, b.line);
  });
  if (at != targets_.begin() && (at - 1)->page == t.page && (at - 1)->line == t.line) return;
  targets_.insert(at, t);
  if (t.page == pages_done_) page_has_targets_ = true;
  // A line that began on a page now finished (its rows ran on to the
  // next): that page's scale is known already.
  if (t.page < pages_done_ && last_source_scale_ < 1) {
    auto s = std::lower_bound(target_scales_.begin(), target_scales_.end(), t.page,
                              [](const std::pair<std::uint32_t, double>& e, std::uint32_t p) { return e.first < p; });
    if (s == target_scales_.end() || s->first != t.page) target_scales_.insert(s, {t.page, last_source_scale_});
  }
}

// ---- links ----

void PdfDevice::reference(std::int32_t page, std::uint16_t listing_line) {
  if (!opened_) return;
  close_link();
  begin_row();
  link_ = {row_, col_, col_, page, listing_line, listing_};
  link_open_ = true;
}

void PdfDevice::close_link() {
  if (!link_open_) return;
  link_open_ = false;
  link_.last = std::max(col_, link_.first + 1);
  links_.push_back(link_);
}

namespace {

// The destination name of an entry: its cross-reference's number, the
// section's letter and the name, which cannot be read two ways (the
// number's digits end at the letter).
std::string entry_key(const XrefName& n) {
  std::string key = std::to_string(n.xref);
  key += n.function ? 'f' : 'v';
  key += n.name;
  return key;
}

}  // namespace

void PdfDevice::name_begins(const XrefName& name) {
  if (!opened_) return;
  close_name();
  begin_row();
  name_ = {row_, col_, col_, entry_key(name)};
  if (name_.key.size() > 0xFFFF) name_.key.resize(0xFFFF);
  name_open_ = true;
}

void PdfDevice::name_ends() {
  if (opened_) close_name();
}

void PdfDevice::close_name() {
  if (!name_open_) return;
  name_open_ = false;
  if (col_ <= name_.first) return;  // nothing drawn: no place to click
  name_.last = col_;
  name_links_.push_back(std::move(name_));
}

void PdfDevice::add_entry(const XrefName& name, std::uint32_t page, int row) {
  const std::string key = entry_key(name);
  // A name longer than a key's count holds (no C name is) keeps its first
  // 65535 bytes: its uses' links are made from the same key, cut alike.
  const std::size_t length = std::min<std::size_t>(key.size(), 0xFFFF);
  entries_.push_back({page, static_cast<std::uint32_t>(entry_keys_.size()), static_cast<std::uint16_t>(length),
                      static_cast<std::uint16_t>(std::min(row, 0xFFFF))});
  entry_keys_.append(key, 0, length);
}

void PdfDevice::entry(const XrefName& name) {
  if (!opened_) return;
  if (!page_open_) open_page();
  add_entry(name, pages_done_, row_);
  page_has_targets_ = true;
}

void PdfDevice::entry_dropped(const XrefName& name) {
  // The uses lead to the top of the page being drawn (or the next one
  // drawn): somewhere that exists, as the entry never will.
  if (opened_) add_entry(name, pages_done_, 0);
}

std::string PdfDevice::destination(std::uint32_t page, int row, double scale) {
  std::uint32_t sheet = 0, place = 0;
  place_of(page, sheet, place);
  const double x = place * geo_.place_dx;
  const double y = place * geo_.place_dy + geo_.top * (1 - scale) + row_top(row) * scale;
  return "[" + std::to_string(sheet_id(sheet)) + " 0 R /XYZ " + pdf_number(x) + ' ' + pdf_number(y) + " null]";
}

namespace {

bool run_holds(std::int32_t first_number, std::uint32_t count, std::int32_t printed) {
  return printed >= first_number && static_cast<std::int64_t>(printed) - first_number < count;
}

}  // namespace

bool PdfDevice::find_page(int listing, std::int32_t printed, std::uint32_t& page) {
  // The listing's own page of that number first (page numbers restart with
  // each listing): the runs lie in page order and the listings' numbers
  // only rise, so a listing's runs stand together. Of two pages of one
  // number the later is taken.
  const auto by_listing = [](const PageRun& r, std::uint32_t l) { return r.listing < l; };
  const auto l = static_cast<std::uint32_t>(listing);
  auto lo = std::lower_bound(runs_.begin(), runs_.end(), l, by_listing);
  auto hi = lo;
  while (hi != runs_.end() && hi->listing == l) ++hi;
  for (auto it = hi; it != lo;) {
    --it;
    if (run_holds(it->first_number, it->count, printed)) {
      page = it->first_page + static_cast<std::uint32_t>(printed - it->first_number);
      return true;
    }
  }
  // Else the document's first page of that number (in a global
  // cross-reference pages run on through the listings). The runs but the
  // last are indexed by their first number, with the highest number any
  // of them reaches up to each place, so that the search stops once no
  // earlier run can hold the number.
  if (runs_.empty()) return false;
  const std::size_t indexed = runs_.size() - 1;
  if (by_number_stale_) {
    runs_by_number_.resize(indexed);
    for (std::size_t i = 0; i < indexed; ++i) runs_by_number_[i] = static_cast<std::uint32_t>(i);
    std::sort(runs_by_number_.begin(), runs_by_number_.end(), [&](std::uint32_t a, std::uint32_t b) {
      return runs_[a].first_number != runs_[b].first_number ? runs_[a].first_number < runs_[b].first_number : a < b;
    });
    end_below_.resize(indexed);
    std::int64_t reach = std::numeric_limits<std::int64_t>::min();
    for (std::size_t k = 0; k < indexed; ++k) {
      const PageRun& r = runs_[runs_by_number_[k]];
      reach = std::max(reach, static_cast<std::int64_t>(r.first_number) + r.count);
      end_below_[k] = reach;
    }
    by_number_stale_ = false;
  }
  std::size_t k = static_cast<std::size_t>(
      std::upper_bound(runs_by_number_.begin(), runs_by_number_.end(), printed,
                       [&](std::int32_t p, std::uint32_t r) { return p < runs_[r].first_number; }) -
      runs_by_number_.begin());
  std::uint32_t best = static_cast<std::uint32_t>(runs_.size());
  while (k > 0 && end_below_[k - 1] > printed) {
    --k;
    const std::uint32_t r = runs_by_number_[k];
    if (r < best && run_holds(runs_[r].first_number, runs_[r].count, printed)) best = r;
  }
  if (best == runs_.size()) {
    const PageRun& last = runs_.back();
    if (!run_holds(last.first_number, last.count, printed)) return false;
    best = static_cast<std::uint32_t>(indexed);
  }
  page = runs_[best].first_page + static_cast<std::uint32_t>(printed - runs_[best].first_number);
  return true;
}

const PdfDevice::PageRun& PdfDevice::run_of(std::uint32_t page) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), page,
                             [](std::uint32_t p, const PageRun& r) { return p < r.first_page; });
  return *(it - 1);
}

void PdfDevice::place_of(std::uint32_t page, std::uint32_t& sheet, std::uint32_t& place) const {
  const PageRun& r = run_of(page);
  const std::uint32_t index = r.first_place + (page - r.first_page);
  const auto places = static_cast<std::uint32_t>(geo_.places);
  sheet = r.first_sheet + index / places;
  place = index % places;
}

double PdfDevice::target_scale(std::uint32_t page) const {
  auto s = std::lower_bound(target_scales_.begin(), target_scales_.end(), page,
                            [](const std::pair<std::uint32_t, double>& e, std::uint32_t p) { return e.first < p; });
  return s != target_scales_.end() && s->first == page ? s->second : 1;
}

std::uint32_t PdfDevice::sheet_id(std::uint32_t s) {
  // The sheets' numbers are reserved in blocks, so that a sheet's number is
  // worked out from its place and never kept: blocks of 8, 16, 32, 64 and
  // 128 numbers, then of 256, so that a short document leaves few numbers
  // unused and a long one keeps one word for 256 sheets.
  constexpr std::size_t kGrowing = 5;
  constexpr std::uint32_t kLast = 8u << kGrowing;
  while (s >= sheets_reserved_) {
    const std::size_t b = sheet_blocks_.size();
    const std::uint32_t size = b < kGrowing ? 8u << b : kLast;
    sheet_blocks_.push_back(writer_.reserve_block(size));
    sheets_reserved_ += size;
  }
  std::uint32_t start = 0;
  for (std::size_t b = 0; b < kGrowing; ++b) {
    const std::uint32_t size = 8u << b;
    if (s < start + size) return sheet_blocks_[b] + (s - start);
    start += size;
  }
  return sheet_blocks_[kGrowing + (s - start) / kLast] + (s - start) % kLast;
}

void PdfDevice::record_page(std::int32_t printed) {
  const std::uint32_t page = pages_done_;
  if (!runs_.empty()) {
    PageRun& r = runs_.back();
    const std::uint32_t index = r.first_place + r.count;
    const auto places = static_cast<std::uint32_t>(geo_.places);
    if (r.listing == static_cast<std::uint32_t>(listing_) && r.first_number >= 1 && printed >= 1 &&
        static_cast<std::int64_t>(printed) - r.first_number == r.count && page == r.first_page + r.count &&
        sheets_done_ == r.first_sheet + index / places && place_ == index % places) {
      ++r.count;
      return;
    }
  }
  runs_.push_back({static_cast<std::uint32_t>(listing_), printed, page, 1, sheets_done_, place_});
  by_number_stale_ = true;
}

// ---- pages ----

void PdfDevice::page_end(std::int32_t page_number) {
  if (!opened_) return;
  if (!page_open_) open_page();
  if (row_begun_ || col_ > 0) end_row();
  finish_page(page_number);
}

void PdfDevice::finish_page(std::int32_t page_number) {
  close_array();
  close_link();
  close_name();
  // A page whose rows are wider or more than the paper was sized for is
  // drawn smaller, about its top left corner, so that nothing is cut.
  double scale = 1;
  if (max_cols_ > opt_.columns) scale = std::min(scale, static_cast<double>(opt_.columns) / max_cols_);
  if (rows_used_ > opt_.lines) scale = std::min(scale, static_cast<double>(opt_.lines) / rows_used_);
  const double tx = geo_.left * (1 - scale);
  const double ty = geo_.top * (1 - scale);

  std::string& content = content_;
  content.clear();
  if (scale < 1) content += "q " + pdf_number(scale, 6) + " 0 0 " + pdf_number(scale, 6) + ' ' + pdf_number(tx) + ' ' +
                            pdf_number(ty) + " cm\n";
  if (!text_.empty()) {
    content += "BT\n";
    content += text_;
    content += "ET\n";
  }
  const double fs = geo_.font_size;
  if (!verticals_.empty()) {
    for (const Vertical& v : verticals_) {
      const double x = geo_.left + v.col * geo_.cell + geo_.cell / 2;
      append_segment(strokes_, x, v.top, x, v.bottom);
    }
    verticals_.clear();
    last_vertical_.clear();
  }
  if (!strokes_.empty()) {
    // Square caps close the joints where a corner meets its horizontal.
    content += pdf_number(fs * 0.08) + " w 2 J 0 0 0 RG\n";
    content += strokes_;
    content += "S\n";
  }
  if (!boxes_.empty()) {
    content += pdf_number(fs * 0.05) + " w 0 J 0 0 0 RG\n";
    content += boxes_;
    content += "S\n";
  }
  if (!underlines_.empty()) {
    content += pdf_number(fs * 0.06) + " w 0 J ";
    content += kControlColor;
    content += " RG\n";
    content += underlines_;
    content += "S\n";
  }
  if (scale < 1) content += "Q\n";

  // The page is known by its number before its links are resolved, so a
  // reference to a line of the same page finds it.
  record_page(page_number);
  const std::uint32_t page = pages_done_;
  if (scale < 1 && page_has_targets_) target_scales_.push_back({page, scale});
  if (has_last_source_ && last_source_.page == page) last_source_scale_ = scale;
  // The page's place on its sheet.
  const double dx = place_ * geo_.place_dx, dy = place_ * geo_.place_dy;

  // A link's rectangle is its columns on its row's band, where the page
  // stands on the sheet.
  auto link_annotation = [&](int row, int first, int last, const std::string& dest) {
    const double x0 = dx + tx + (geo_.left + first * geo_.cell) * scale;
    const double x1 = dx + tx + (geo_.left + last * geo_.cell) * scale;
    const double y1 = dy + ty + row_top(row) * scale;
    const double y0 = dy + ty + (row_top(row) - geo_.leading) * scale;
    const std::uint32_t id = writer_.reserve();
    writer_.object(id, "<< /Type /Annot /Subtype /Link /Rect [" + pdf_number(x0) + ' ' + pdf_number(y0) + ' ' +
                           pdf_number(x1) + ' ' + pdf_number(y1) + "] /Border [0 0 0] /Dest " + dest + " >>");
    sheet_annots_ += std::to_string(id);
    sheet_annots_ += " 0 R ";
  };
  for (const Link& l : links_) {
    std::uint32_t target = 0;
    // A reference to a page that does not exist leads to the page being
    // written, so that every reference line is still a link.
    if (!find_page(l.listing, l.page, target)) target = page;
    // The named line's row, or the top of the page for a line no entry
    // named (one that was not printed).
    int target_row = 0;
    double ts = 1;
    auto t = std::lower_bound(targets_.begin(), targets_.end(), Target{target, l.line, 0},
                              [](const Target& a, const Target& b) { return before(a.page, a.line, b.page, b.line); });
    if (t != targets_.end() && t->page == target && t->line == l.line) {
      target_row = t->row;
      ts = target_scale(target);
    }
    link_annotation(l.row, l.first, l.last, destination(target, target_row, ts));
  }
  // A use of a name leads to its entry's named destination.
  for (const NameLink& n : name_links_) link_annotation(n.row, n.first, n.last, "(" + n.key + ")");

  // The page goes into its place: alone on its sheet, or the sheet's first
  // page, drawn in its own graphics state so that the second starts from
  // the same, or the second, moved into the other half, with the rule
  // between them.
  if (geo_.places == 1) {
    sheet_content_.swap(content);
  } else if (place_ == 0) {
    sheet_content_ = "q\n";
    sheet_content_ += content;
    sheet_content_ += "Q\n";
  } else {
    sheet_content_ += "q 1 0 0 1 " + pdf_number(dx) + ' ' + pdf_number(dy) + " cm\n";
    sheet_content_ += content;
    sheet_content_ += "Q\n";
    sheet_content_ += pdf_number(kRuleWidth) + " w 0 J 0 0 0 RG\n";
    append_segment(sheet_content_, geo_.rule_x0, geo_.rule_y0, geo_.rule_x1, geo_.rule_y1);
    sheet_content_ += "S\n";
  }
  ++pages_done_;
  page_open_ = false;
  text_.clear();
  strokes_.clear();
  underlines_.clear();
  boxes_.clear();
  links_.clear();
  name_links_.clear();
  if (++place_ == static_cast<std::uint32_t>(geo_.places)) write_sheet();
}

void PdfDevice::write_sheet() {
  const std::uint32_t content_id = writer_.reserve();
  const std::string_view packed = deflater_.compress(sheet_content_);
  if (!packed.empty()) {
    writer_.stream(content_id, "/Filter /FlateDecode", packed);
  } else {
    writer_.stream(content_id, "", sheet_content_);
  }
  // The paper and the fonts are the page tree's, which every page inherits.
  std::string sheet = "<< /Type /Page /Parent " + std::to_string(page_tree_.next_leaf()) + " 0 R /Contents " +
                      std::to_string(content_id) + " 0 R";
  if (!sheet_annots_.empty()) {
    sheet_annots_.pop_back();
    sheet += " /Annots [" + sheet_annots_ + "]";
  }
  sheet += " >>";
  const std::uint32_t id = sheet_id(sheets_done_);
  writer_.object(id, sheet);
  page_tree_.add_page(id);
  ++sheets_done_;
  place_ = 0;
  sheet_content_.clear();
  sheet_annots_.clear();
}

// ---- structure ----

int PdfDevice::add_outline(std::string_view title, int parent) {
  const int index = static_cast<int>(outline_.size());
  OutlineEntry e;
  e.title = std::string(title);
  e.parent = parent;
  if (parent >= 0) {
    OutlineEntry& p = outline_[parent];
    e.prev = p.last_child;
    if (p.last_child >= 0) outline_[p.last_child].next = index;
    else p.first_child = index;
    p.last_child = index;
    for (int a = parent; a >= 0; a = outline_[a].parent) ++outline_[a].descendants;
  } else {
    // The previous top-level entry is the last one whose parent is -1.
    for (int k = index - 1; k >= 0; --k) {
      if (outline_[k].parent == -1) {
        e.prev = k;
        outline_[k].next = index;
        break;
      }
    }
  }
  outline_.push_back(std::move(e));
  // The entry leads to the row drawn next.
  unplaced_.push_back(index);
  return index;
}

void PdfDevice::listing_begins(std::string_view file_name) {
  if (!opened_) return;
  ++listing_;
  if (listing_names_.empty()) listing_names_.emplace_back();
  listing_names_.emplace_back(file_name);
  include_stack_.clear();
  include_stack_.push_back(add_outline(file_name, -1));
  title_.listing_begins(file_name);
}

void PdfDevice::title_given(std::string_view text) {
  if (!opened_) return;
  title_.title_given(text);
}

void PdfDevice::include_begins(std::string_view file_name) {
  if (!opened_) return;
  const int parent = include_stack_.empty() ? -1 : include_stack_.back();
  include_stack_.push_back(add_outline(file_name, parent));
}

void PdfDevice::include_ends() {
  if (include_stack_.size() > 1) include_stack_.pop_back();
}

void PdfDevice::xref_begins(std::string_view heading) {
  if (!opened_) return;
  add_outline(heading, -1);
}

// ---- the end ----

bool PdfDevice::flush() { return writer_.flush(); }

bool PdfDevice::finish() {
  if (!opened_ || finished_) return !failed();
  finished_ = true;
  flush_pending();
  if (page_open_ && (row_begun_ || col_ > 0 || row_ > 0)) {
    if (row_begun_ || col_ > 0) end_row();
    finish_page(pages_done_ == 0 ? 1 : 0);
  }
  if (pages_done_ == 0) {
    // A document has at least one page; an empty listing gives a blank one.
    open_page();
    finish_page(0);
  }
  if (place_ > 0) write_sheet();
  // The numbers of the last block that no sheet took serve the objects
  // written from here on.
  if (sheets_done_ < sheets_reserved_) writer_.give_back(sheet_id(sheets_done_), sheets_reserved_ - sheets_done_);
  std::string fonts = "<< /Font << /F1 " + std::to_string(font_ids_[0]) + " 0 R /F2 " +
                      std::to_string(font_ids_[1]) + " 0 R /F3 " + std::to_string(font_ids_[2]) + " 0 R /F4 " +
                      std::to_string(font_ids_[3]) + " 0 R";
  PdfFontIds regular_ids{font_ids_[2], font_ids_[0], 0};
  if (regular_.has_boxes()) {
    regular_ids.boxes = writer_.reserve();
    fonts += " /F" + std::to_string(kBoxesFont + 1) + ' ' + std::to_string(regular_ids.boxes) + " 0 R";
  }
  bool ok = regular_.write(writer_, regular_ids, "DejaVuSansMono");
  ok = bold_.write(writer_, {font_ids_[3], font_ids_[1], 0}, "DejaVuSansMono-Bold") && ok;
  for (std::size_t k = 0; k < fallback_.size(); ++k) {
    PdfFont* face = fallback_.font(k);
    // A face that did not load drew nothing.
    if (face == nullptr) continue;
    const std::uint32_t id = writer_.reserve();
    fonts += " /F" + std::to_string(kFirstFallbackFont + k + 1) + ' ' + std::to_string(id) + " 0 R";
    const std::string name = face->postscript_name().empty() ? "Fallback" + std::to_string(k + 1)
                                                             : face->postscript_name();
    ok = face->write(writer_, {id, 0, 0}, name) && ok;
  }
  writer_.object(resources_id_, fonts + " >> >>");
  const std::uint32_t pages_id =
      page_tree_.finish(" /MediaBox [0 0 " + pdf_number(geo_.page_width) + ' ' + pdf_number(geo_.page_height) +
                        "] /Resources " + std::to_string(resources_id_) + " 0 R");

  // The outline: every entry open, so that its descendants count.
  std::uint32_t outlines_id = 0;
  if (!outline_.empty()) {
    outlines_id = writer_.reserve();
    std::vector<std::uint32_t> ids(outline_.size());
    for (auto& id : ids) id = writer_.reserve();
    int first = -1, last = -1, top = 0;
    for (std::size_t i = 0; i < outline_.size(); ++i) {
      if (outline_[i].parent != -1) continue;
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      top += 1 + outline_[i].descendants;
    }
    for (std::size_t i = 0; i < outline_.size(); ++i) {
      OutlineEntry& e = outline_[i];
      // An entry that no row followed leads to the top of the last page.
      if (!e.placed) e.page = pages_done_ - 1, e.row = 0;
      std::string o = "<< /Title " + pdf_text_string(e.title) + " /Parent " +
                      std::to_string(e.parent < 0 ? outlines_id : ids[e.parent]) + " 0 R";
      if (e.prev >= 0) o += " /Prev " + std::to_string(ids[e.prev]) + " 0 R";
      if (e.next >= 0) o += " /Next " + std::to_string(ids[e.next]) + " 0 R";
      if (e.first_child >= 0) {
        o += " /First " + std::to_string(ids[e.first_child]) + " 0 R /Last " + std::to_string(ids[e.last_child]) +
             " 0 R /Count " + std::to_string(e.descendants);
      }
      o += " /Dest " + destination(e.page, e.row, target_scale(e.page)) + " >>";
      writer_.object(ids[i], o);
    }
    writer_.object(outlines_id, "<< /Type /Outlines /First " + std::to_string(ids[first]) + " 0 R /Last " +
                                    std::to_string(ids[last]) + " 0 R /Count " + std::to_string(top) + " >>");
  }
  const std::uint32_t labels_id = write_page_labels();
  const std::uint32_t dests_id = write_entries();

  const std::uint32_t info_id = writer_.reserve();
  writer_.object(info_id, pdf_info_dictionary(title_.text(), opt_.subject, opt_.creator, opt_.date));
  const std::uint32_t catalog_id = writer_.reserve();
  std::string catalog = "<< /Type /Catalog /Pages " + std::to_string(pages_id) + " 0 R";
  if (labels_id != 0) catalog += " /PageLabels " + std::to_string(labels_id) + " 0 R";
  if (dests_id != 0) catalog += " /Names << /Dests " + std::to_string(dests_id) + " 0 R >>";
  if (outlines_id != 0) catalog += " /Outlines " + std::to_string(outlines_id) + " 0 R /PageMode /UseOutlines";
  catalog += " >>";
  writer_.object(catalog_id, catalog);
  writer_.end_document(catalog_id, info_id);
  return ok && !failed();
}

std::uint32_t PdfDevice::write_page_labels() {
  // A page is labelled with the number its footer printed. When a number
  // stands on two pages of the document (listings that each count from 1)
  // every label begins with its listing's name, so that each names one
  // page; a sheet of two pages takes its first page's label.
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  for (const PageRun& r : runs_)
    if (r.first_number >= 1) spans.push_back({r.first_number, static_cast<std::int64_t>(r.first_number) + r.count});
  if (spans.empty()) return 0;
  std::sort(spans.begin(), spans.end());
  bool repeats = false;
  for (std::size_t i = 1; i < spans.size() && !repeats; ++i) repeats = spans[i].first < spans[i - 1].second;

  PdfTree labels(writer_, PdfTree::Kind::kNumbers);
  const auto places = static_cast<std::uint32_t>(geo_.places);
  std::string prefix, value;
  for (const PageRun& r : runs_) {
    prefix.clear();
    if (repeats && r.listing < listing_names_.size())
      prefix = " /P " + pdf_text_string(listing_names_[r.listing] + " ");
    // One label range for the run, its numbers rising page by page; two
    // pages a sheet, a range for each sheet (its numbers rise by two).
    for (std::uint32_t j = 0; j < r.count; ++j) {
      const std::uint32_t index = r.first_place + j;
      if (index % places != 0) continue;
      value = "<<" + prefix;
      // A page whose footer printed no number (the blank page of a
      // document with nothing listed) has the name alone.
      if (r.first_number >= 1) value += " /S /D /St " + std::to_string(static_cast<std::int64_t>(r.first_number) + j);
      value += " >>";
      labels.add_number(r.first_sheet + index / places, value);
      if (places == 1) break;
    }
  }
  return labels.finish();
}

std::uint32_t PdfDevice::write_entries() {
  // A name tree lists its keys in byte order; the entries come in the
  // cross-reference's order, which is near it but not the same. Of two
  // entries of one name (not expected) the first holds.
  const auto key = [&](const Entry& e) { return std::string_view(entry_keys_).substr(e.key_at, e.key_length); };
  std::stable_sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
  PdfTree dests(writer_, PdfTree::Kind::kNames);
  const Entry* last = nullptr;
  std::string name;
  for (const Entry& e : entries_) {
    if (last && key(*last) == key(e)) continue;
    last = &e;
    // A dropped entry's page may never have been drawn: the last one.
    const std::uint32_t page = std::min(e.page, pages_done_ - 1);
    name = "(";
    name += key(e);
    name += ')';
    dests.add_name(name, destination(page, e.row, target_scale(page)));
  }
  return dests.finish();
}
