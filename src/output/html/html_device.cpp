#include "output/html/html_device.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

using namespace std::string_view_literals;

namespace {

// A page whose number is not known (the document ended inside it).
constexpr std::int32_t kNoNumber = INT32_MIN;

// The graph cells in a row's lead, one byte a column beside its text, by
// Sequence: HLine, VLine, TopCorner, BottomCorner.
constexpr char kCellCodes[] = {0, 0, 0, 0, 0, 0, '\x02', '\x01', '\x03', '\x04'};
static_assert(static_cast<int>(Sequence::HLine) == 6 && static_cast<int>(Sequence::BottomCorner) == 9);
// The class that draws a run of each cell: the levels running through, the
// stroke to the text, the corners where levels open and close.
const char* cell_class(char code) {
  switch (code) {
    case '\x01': return "v";
    case '\x02': return "h";
    case '\x03': return "t";
    default: return "b";
  }
}
bool is_cell(char c) { return c >= '\x01' && c <= '\x04'; }

// The columns of "page P, line L" as the cross-reference prints a reference
// ("page %03d, line %u"), which the reference event's link covers: the
// page's digits, at least three with its sign, and the line's.
int reference_columns(std::int32_t page, std::uint16_t line) {
  const auto digits = [](std::uint64_t v) {
    int n = 1;
    for (; v >= 10; v /= 10) ++n;
    return n;
  };
  const std::int64_t p = page;
  const int page_columns = std::max(3, digits(static_cast<std::uint64_t>(p < 0 ? -p : p)) + (p < 0 ? 1 : 0));
  return 5 + page_columns + 7 + digits(line);
}

}  // namespace

HtmlDevice::HtmlDevice(std::FILE* out, const HtmlOptions& options)
    : out_stream_(out), opt_(options), geo_(html_geometry(options.columns, options.lines, options.paper)) {}

void HtmlDevice::open() {
  if (opened_) return;
  opened_ = true;
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<meta name=\"generator\" content=\"";
  append_html_text(head, opt_.generator, opt_.text, HtmlTextIn::kPlain);
  head += "\">\n<title>"sv;
  append_html_text(head, opt_.title, opt_.text, HtmlTextIn::kPlain);
  head += "</title>\n<style>\n"sv;
  head += html_style(geo_);
  head += "</style>\n</head>\n<body>\n<div class=\"doc\">\n<main>\n"sv;
  emit(head);
}

// ---- recording the open page ----

HtmlDevice::Piece& HtmlDevice::add_piece(Piece::Kind kind) {
  begin_page();
  pieces_.push_back(Piece{kind});
  return pieces_.back();
}

void HtmlDevice::begin_page() {
  if (page_begun_) return;
  page_begun_ = true;
  header_done_ = false;
  page_owner_ = targets_.listing();
}

void HtmlDevice::text(const char* bytes, std::size_t n) {
  if (n == 0) return;
  // Text that follows text of the same row joins it, so that a character
  // is never parted between two pieces.
  if (pieces_.size() > row_first_ && pieces_.back().kind == Piece::kText &&
      pieces_.back().at + pieces_.back().len == bytes_.size()) {
    pieces_.back().len += static_cast<std::uint32_t>(n);
  } else {
    Piece& p = add_piece(Piece::kText);
    p.at = static_cast<std::uint32_t>(bytes_.size());
    p.len = static_cast<std::uint32_t>(n);
  }
  bytes_.append(bytes, n);
}

void HtmlDevice::sequence(Sequence s) {
  if (s == Sequence::Initialize || s == Sequence::Normal) return;
  add_piece(Piece::kSequence).value = static_cast<std::uint8_t>(s);
}

void HtmlDevice::overstrike(char c) {
  Piece& p = add_piece(Piece::kOverstrike);
  p.at = static_cast<std::uint32_t>(bytes_.size());
  p.len = 1;
  bytes_ += c;
}

void HtmlDevice::line_end() { end_row(false); }

void HtmlDevice::source_line(std::uint16_t listing_line) {
  begin_page();
  row_source_ = true;
  row_id_at_ = static_cast<std::uint32_t>(bytes_.size());
  targets_.line_printed(listing_line, bytes_);
  row_id_len_ = static_cast<std::uint32_t>(bytes_.size() - row_id_at_);
  contents_.line(std::string_view(bytes_).substr(row_id_at_, row_id_len_));
}

void HtmlDevice::source_text(int indent_columns) {
  add_piece(Piece::kSourceText).number = indent_columns;
  row_text_ = true;
}

void HtmlDevice::name_begins(const XrefName& name) {
  Piece& p = add_piece(Piece::kNameBegins);
  p.at = static_cast<std::uint32_t>(bytes_.size());
  append_entry_id(bytes_, name);
  p.len = static_cast<std::uint32_t>(bytes_.size() - p.at);
}

void HtmlDevice::name_ends() { add_piece(Piece::kNameEnds); }

void HtmlDevice::reference(std::int32_t page, std::uint16_t listing_line) {
  Piece& p = add_piece(Piece::kReference);
  p.number = page;
  p.line = listing_line;
}

void HtmlDevice::entry(const XrefName& name) {
  begin_page();
  row_id_at_ = static_cast<std::uint32_t>(bytes_.size());
  append_entry_id(bytes_, name);
  row_id_len_ = static_cast<std::uint32_t>(bytes_.size() - row_id_at_);
  contents_.entry(std::string_view(bytes_).substr(row_id_at_, row_id_len_), name.xref);
}

void HtmlDevice::entry_dropped(const XrefName& name) {
  std::string id;
  append_entry_id(id, name);
  dropped_.push_back(std::move(id));
}

void HtmlDevice::end_row(bool footer) {
  Row r;
  r.first_piece = row_first_;
  r.end_piece = static_cast<std::uint32_t>(pieces_.size());
  r.footer = footer;
  r.wraps = row_wraps_;
  if (row_id_len_ != 0) {
    r.id_at = row_id_at_;
    r.id_len = row_id_len_;
  }
  const bool bare = r.first_piece == r.end_piece;
  if (row_source_) {
    r.kind = RowKind::kSource;
  } else if (row_text_) {
    r.kind = RowKind::kContinuation;
  } else if (bare) {
    // The blank row under a page's header ends the header.
    begin_page();
    header_done_ = true;
    r.kind = RowKind::kListing;
  } else if (in_xref_ && header_done_ && !footer) {
    r.kind = RowKind::kXref;
  } else {
    r.kind = RowKind::kListing;
  }
  rows_.push_back(r);
  row_first_ = r.end_piece;
  row_source_ = row_text_ = row_wraps_ = false;
  row_id_len_ = 0;
  if (bytes_.size() + pieces_.size() * sizeof(Piece) > kLongPage) write_page(kNoNumber, false);
}

void HtmlDevice::page_end(std::int32_t page_number) {
  // The footer is the row in progress: no line end follows it.
  if (pieces_.size() > row_first_ || row_source_) end_row(true);
  write_page(page_number, true);
}

// ---- structure ----

void HtmlDevice::listing_begins(std::string_view file_name) {
  in_xref_ = false;
  targets_.listing_begins();
  contents_.listing_begins(file_name);
}

void HtmlDevice::include_begins(std::string_view file_name) { contents_.include_begins(file_name); }

void HtmlDevice::include_ends() { contents_.include_ends(); }

void HtmlDevice::xref_begins(std::string_view heading) {
  in_xref_ = true;
  contents_.section_begins(heading, targets_.listing());
}

// ---- writing a page ----

void HtmlDevice::write_page(std::int32_t number, bool ended) {
  if (!opened_) open();
  // The page's number is known at its end: the runs of lines on it take
  // it before its references are resolved, which may name this very page.
  if (ended && number != kNoNumber) targets_.page_ended(number, page_owner_);
  body_.clear();
  scratch_.clear();
  if (!page_long_) page_columns_ = 0;
  for (const Row& row : rows_) {
    if (ended && row.footer && page_long_ && number != kNoNumber) {
      // A page written in parts opened before its number was known: its
      // footer carries the id.
      close_source(body_);
      close_quiet(body_);
      std::string id;
      append_page_id(id, page_owner_, number);
      body_ += "<span class=\"u\" id=\""sv;
      body_ += id;
      body_ += "\">"sv;
      quiet_open_ = true;
    }
    render_row(row, body_);
  }
  if (ended) {
    close_styles(body_);
    close_source(body_);
    close_quiet(body_);
  }
  if (!page_long_) {
    std::string head = "<div class=\"page";
    if (!ended) head += " long"sv;
    head += '"';
    if (ended && number != kNoNumber) {
      head += " id=\""sv;
      append_page_id(head, page_owner_, number);
      head += '"';
    }
    if (ended) {
      // A page of more rows or wider rows than the sheet holds is printed
      // smaller, so that it still takes one sheet.
      double fit = 1;
      const std::size_t rows = rows_.size();
      if (rows > static_cast<std::size_t>(opt_.lines)) fit = std::min(fit, static_cast<double>(opt_.lines) / rows);
      if (page_columns_ > opt_.columns) fit = std::min(fit, static_cast<double>(opt_.columns) / page_columns_);
      if (fit < 1) {
        char text[48];
        std::snprintf(text, sizeof text, " style=\"--fit:%.4f\"", fit);
        head += text;
      }
    }
    head += "><pre>"sv;
    emit(head);
  }
  // The page's rows go to the stream as they stand, behind what waits.
  write_out();
  if (!failed_ && !body_.empty() && std::fwrite(body_.data(), 1, body_.size(), out_stream_) != body_.size())
    failed_ = true;
  if (ended) {
    emit("</pre></div>\n");
    write_dropped();
  }
  rows_.clear();
  pieces_.clear();
  bytes_.clear();
  row_first_ = 0;
  row_id_len_ = 0;
  if (ended) {
    page_begun_ = false;
    page_long_ = false;
  } else {
    page_long_ = true;
  }
}

void HtmlDevice::write_dropped() {
  if (dropped_.empty()) return;
  // Targets for the uses whose entries never came, between the pages (and
  // never printed): each id's name, a function's with "()".
  std::string block = "<div class=\"dropped\"><p>Names whose cross-reference was not listed:</p>\n<p>";
  for (const std::string& id : dropped_) {
    block += "<span id=\"" + id + "\">" + id.substr(id.find('.') + 1) + (id[0] == 'f' ? "()" : "") + "</span>\n";
  }
  block += "</p></div>\n"sv;
  emit(block);
  dropped_.clear();
}

void HtmlDevice::close_source(HtmlOut& out) {
  if (source_open_) {
    out += "</span>"sv;
    source_open_ = false;
  }
  if (newline_due_) {
    // The line end of a wrap that a page end parts from its continuation:
    // no part of the source text either.
    out += wrap_due_ && !quiet_open_ ? "<span class=\"u\">\n</span>" : "\n";
    newline_due_ = false;
  }
}

void HtmlDevice::open_quiet(HtmlOut& out) {
  if (quiet_open_) return;
  out += "<span class=\"u\">"sv;
  quiet_open_ = true;
}

void HtmlDevice::close_quiet(HtmlOut& out) {
  if (!quiet_open_) return;
  out += "</span>"sv;
  quiet_open_ = false;
}

void HtmlDevice::render_row(const Row& row, HtmlOut& out) {
  row_columns_ = 0;
  want_ = Style{};
  const std::string_view id = std::string_view(bytes_).substr(row.id_at, row.id_len);
  if (row.kind == RowKind::kSource || row.kind == RowKind::kContinuation) {
    std::uint32_t text = row.first_piece;
    while (text < row.end_piece && pieces_[text].kind != Piece::kSourceText) ++text;
    const int indent = text < row.end_piece ? pieces_[text].number : 0;
    close_quiet(out);
    if (row.kind == RowKind::kSource || !source_open_) {
      close_source(out);
      out += "<span class=\"s\""sv;
      if (row.kind == RowKind::kSource) {
        out += " id=\""sv;
        out += id;
        out += '"';
      }
      out += '>';
      source_open_ = true;
      if (row.kind == RowKind::kSource) {
        render_lead(row, text, indent, true, out);
      } else {
        // A continuation at the top of a page: its line's element began on
        // the page before.
        out += "<span class=\"u\">"sv;
        render_lead(row, text, indent, false, out);
        out += "</span>"sv;
      }
    } else {
      // The line end of a wrap is no part of the source text: it goes with
      // the continuation's blanks and graph, which a selection leaves out.
      out += "<span class=\"u\">"sv;
      if (newline_due_) out += '\n';
      newline_due_ = false;
      render_lead(row, text, indent, false, out);
      out += "</span>"sv;
    }
    render_pieces(text < row.end_piece ? text + 1 : text, row.end_piece, out);
    close_styles(out);
    newline_due_ = true;
    wrap_due_ = row.wraps;
  } else {
    close_source(out);
    if (row.kind == RowKind::kListing)
      open_quiet(out);
    else
      close_quiet(out);
    if (!id.empty()) {
      out += "<span class=\"e\" id=\""sv;
      out += id;
      out += "\">"sv;
    }
    render_pieces(row.first_piece, row.end_piece, out);
    close_styles(out);
    if (!id.empty()) out += "</span>"sv;
    if (!row.footer) out += '\n';
  }
  page_columns_ = std::max(page_columns_, row_columns_);
}

void HtmlDevice::render_lead(const Row& row, std::uint32_t end, int indent, bool first_row, HtmlOut& out) {
  // The lead as one byte a column: its text (margin, line numbers, blanks),
  // which is ASCII, and its graph cells as codes.
  std::string& lead = scratch_lead_;
  lead.clear();
  for (std::uint32_t k = row.first_piece; k < end; ++k) {
    const Piece& p = pieces_[k];
    if (p.kind == Piece::kText)
      lead.append(bytes_, p.at, p.len);
    else if (p.kind == Piece::kSequence && p.value < sizeof kCellCodes && kCellCodes[p.value])
      lead += kCellCodes[p.value];
  }
  // Under the graph the last `indent` columns before its closing blank
  // stood for the line's leading blanks: those a selection copies, as
  // blanks (drawn as the graph draws them).
  std::size_t quiet = lead.size();
  const std::size_t shown = static_cast<std::size_t>(indent > 0 ? indent : 0);
  const bool split = shown > 0 && lead.size() >= shown + 1 && lead.back() == ' ';
  if (split) quiet = lead.size() - shown - 1;
  auto cells = [&](std::size_t from, std::size_t to) {
    std::size_t i = from;
    while (i < to) {
      std::size_t j = i + 1;
      if (is_cell(lead[i])) {
        while (j < to && lead[j] == lead[i]) ++j;
        out += "<i class=\""sv;
        out += cell_class(lead[i]);
        out += "\">"sv;
        out.append(j - i, ' ');
        out += "</i>"sv;
        row_columns_ += static_cast<int>(j - i);
      } else {
        while (j < to && !is_cell(lead[j])) ++j;
        row_columns_ += append_html_text(out, reinterpret_cast<const unsigned char*>(lead.data() + i), j - i,
                                         opt_.text);
      }
      i = j;
    }
  };
  if (first_row) out += "<span class=\"n\">"sv;
  cells(0, quiet);
  if (first_row) out += "</span>"sv;
  if (split) {
    cells(quiet, lead.size() - 1);
    out += first_row ? "<span class=\"n\"> </span>" : " ";
    ++row_columns_;
  }
}

void HtmlDevice::render_pieces(std::uint32_t from, std::uint32_t to, HtmlOut& out) {
  for (std::uint32_t k = from; k < to; ++k) {
    const Piece& p = pieces_[k];
    switch (p.kind) {
      case Piece::kText:
        put_text(bytes_.data() + p.at, p.len, out);
        break;
      case Piece::kOverstrike: {
        // Struck twice, a character prints darker: bold.
        const bool was = want_.dark;
        want_.dark = true;
        put_text(bytes_.data() + p.at, 1, out);
        want_.dark = was;
        break;
      }
      case Piece::kSequence:
        switch (static_cast<Sequence>(p.value)) {
          case Sequence::BeginDark: want_.dark = true; break;
          case Sequence::EndDark: want_.dark = false; break;
          case Sequence::BeginControl: want_.control = true; break;
          case Sequence::EndControl: want_.control = false; break;
          case Sequence::HLine:
          case Sequence::VLine:
          case Sequence::TopCorner:
          case Sequence::BottomCorner:
            // A cell outside a source row's lead (none is written there
            // today): drawn all the same, in the style in force.
            sync_style(want_, out);
            out += "<i class=\""sv;
            out += cell_class(kCellCodes[p.value]);
            out += "\"> </i>"sv;
            ++row_columns_;
            break;
          default:
            break;
        }
        break;
      case Piece::kNameBegins:
        want_.link_at = static_cast<std::uint32_t>(scratch_.size());
        scratch_.append(bytes_, p.at, p.len);
        want_.link_len = p.len;
        break;
      case Piece::kNameEnds:
        want_.link_len = 0;
        break;
      case Piece::kReference: {
        const std::size_t at = scratch_.size();
        if (targets_.reference_target(p.number, p.line, scratch_)) {
          want_.link_at = static_cast<std::uint32_t>(at);
          want_.link_len = static_cast<std::uint32_t>(scratch_.size() - at);
          link_left_ = reference_columns(p.number, p.line);
        } else {
          link_left_ = 0;
        }
        break;
      }
      case Piece::kSourceText:
        break;
    }
  }
}

void HtmlDevice::put_text(const char* p, std::size_t n, HtmlOut& out) {
  if (link_left_ > 0) {
    // A reference's link covers its "page P, line L" (ASCII), the first
    // text that follows it.
    const std::size_t linked = std::min(n, static_cast<std::size_t>(link_left_));
    sync_style(want_, out);
    row_columns_ += append_html_text(out, reinterpret_cast<const unsigned char*>(p), linked, opt_.text,
                                     want_.control ? HtmlTextIn::kControl : HtmlTextIn::kBody);
    link_left_ -= static_cast<int>(linked);
    p += linked;
    n -= linked;
    if (link_left_ == 0) want_.link_len = 0;
    if (n == 0) return;
  }
  sync_style(want_, out);
  row_columns_ += append_html_text(out, reinterpret_cast<const unsigned char*>(p), n, opt_.text,
                                   want_.control ? HtmlTextIn::kControl : HtmlTextIn::kBody);
}

void HtmlDevice::sync_style(const Style& want, HtmlOut& out) {
  // The first level, from the outside, at which the open elements and the
  // wanted ones differ; the ones inside it are closed and opened again. A
  // link is the one open while it is the same piece's (two uses of a name
  // side by side are two links).
  int level = 3;
  if (open_.control != want.control) level = 2;
  if (open_.dark != want.dark) level = 1;
  if (open_.link_len != want.link_len || (want.link_len && open_.link_at != want.link_at)) level = 0;
  if (level == 3) return;
  if (open_.control) out += "</u>"sv;
  if (level <= 1 && open_.dark) out += "</b>"sv;
  if (level == 0 && open_.link_len) out += "</a>"sv;
  if (level == 0 && want.link_len) {
    out += "<a href=\"#"sv;
    out.append(scratch_, want.link_at, want.link_len);
    out += "\">"sv;
  }
  if (level <= 1 && want.dark) out += "<b>"sv;
  if (want.control) out += "<u>"sv;
  open_ = want;
}

void HtmlDevice::close_styles(HtmlOut& out) {
  sync_style(Style{}, out);
  link_left_ = 0;
}

// ---- output ----

void HtmlDevice::emit(std::string_view text) {
  out_.append(text);
  if (out_.size() >= (1u << 16)) write_out();
}

void HtmlDevice::write_out() {
  if (!failed_ && !out_.empty() && std::fwrite(out_.data(), 1, out_.size(), out_stream_) != out_.size())
    failed_ = true;
  out_.clear();
}

bool HtmlDevice::flush() {
  if (std::ferror(out_stream_)) failed_ = true;
  return !failed_;
}

bool HtmlDevice::finish() {
  if (finished_) return !failed_;
  finished_ = true;
  if (!opened_) open();
  if (pieces_.size() > row_first_ || row_source_) end_row(false);
  if (page_begun_ && (!rows_.empty() || page_long_)) write_page(kNoNumber, true);
  write_dropped();
  emit("</main>\n");
  if (!contents_.empty()) {
    std::string nav;
    contents_.write(nav, opt_.text);
    emit(nav);
  }
  emit("</div>\n</body>\n</html>\n");
  write_out();
  if (std::fflush(out_stream_) != 0 || std::ferror(out_stream_)) failed_ = true;
  return !failed_;
}
