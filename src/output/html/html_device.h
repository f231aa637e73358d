// The HTML device: the listing's events as one self-contained HTML5
// document. Each page of the listing is one element holding its header
// rows, its rows and its footer, in a <pre> of its own; a source line is an
// element whose id names the listing and the line (html_targets.h), its
// line numbers and brace graph outside what a selection copies; keywords
// are bold, control characters and bytes of no character show as the
// listing shows them, the brace graph is drawn as joined strokes. With a
// cross-reference every reference links to its line and every use of a
// listed name to its entry. A contents block, the style sheet and nothing
// else (no script, no font, no image) complete the file. Pages leave as
// they end: the device holds one page at a time, and the few records the
// links need.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "output/device.h"
#include "output/html/html_contents.h"
#include "output/html/html_out.h"
#include "output/html/html_style.h"
#include "output/html/html_targets.h"
#include "output/html/html_text.h"

struct HtmlOptions {
  int columns = 132;  // the configured WIDTH: columns a page is sized for in print
  int lines = 66;     // the configured LENGTH: rows a page is sized for
  Paper paper{"a4", 595, 842};
  HtmlTextForm text;       // how the listing counted columns
  std::string title = "Listing";  // the document's title (any text: it is escaped)
  std::string generator = "Tarvo";
};

// Invariants: the document's head has been written once open() ran; rows_
// and pieces_ hold the open page only (a page that grows past kLongPage is
// written in parts, the last at its end); out_ holds what has not reached
// the stream; once a write fails, failed_ stays true and nothing more is
// written.
class HtmlDevice : public ListingDevice {
 public:
  // Writes to out (left open) with the options, which are copied.
  HtmlDevice(std::FILE* out, const HtmlOptions& options);

  // The document's head and the start of its body.
  void open();

  void text(const char* bytes, std::size_t n) override;
  void sequence(Sequence s) override;
  void overstrike(char c) override;
  void line_end() override;
  void page_end(std::int32_t page_number) override;

  void listing_begins(std::string_view file_name) override;
  void include_begins(std::string_view file_name) override;
  void include_ends() override;
  void source_line(std::uint16_t listing_line) override;
  void source_text(int indent_columns) override;
  void line_wraps() override { row_wraps_ = true; }
  void xref_begins(std::string_view heading) override;
  void reference(std::int32_t page, std::uint16_t listing_line) override;

  bool wants_names() const override { return true; }
  void name_begins(const XrefName& name) override;
  void name_ends() override;
  void entry(const XrefName& name) override;
  void entry_dropped(const XrefName& name) override;

  // Pages reach the stream as they end (the listing flushes once a line):
  // false once any write has failed.
  bool flush() override;
  bool failed() const override { return failed_; }
  // Ends the open page, writes the contents block and the end of the
  // document, and hands everything to the stream.
  bool finish() override;

  // A page whose rows take more than this many bytes is written as it
  // grows (a listing under -S has no page ends).
  static constexpr std::size_t kLongPage = 1 << 22;

 private:
  // What a row received, in order.
  struct Piece {
    enum Kind : std::uint8_t { kText, kSequence, kOverstrike, kNameBegins, kNameEnds, kReference, kSourceText };
    Kind kind;
    std::uint8_t value = 0;  // the Sequence; a name's section (1 function)
    std::uint32_t at = 0;    // text and names: their bytes in bytes_
    std::uint32_t len = 0;
    std::int32_t number = 0;  // a reference's page; a name's cross-reference; source_text's indent
    std::uint16_t line = 0;   // a reference's line
  };
  // How a row is shown, and whether a selection copies it.
  enum class RowKind : std::uint8_t {
    kSource,        // the first row of a source line
    kContinuation,  // a further row of a wrapped source line
    kListing,       // the listing's own (header, footer, blank, announcement, note): not copied
    kXref,          // a row of the cross-reference below its page's header
  };
  struct Row {
    RowKind kind;
    bool footer = false;
    bool wraps = false;  // its line end is a wrap: the source line goes on
    std::uint32_t first_piece, end_piece;
    std::uint32_t id_at = 0, id_len = 0;  // a source line's id, or an entry's, in bytes_
  };
  // The style a piece of text is to be shown in; open_ is what the
  // document has open now, always in this order (a outermost).
  struct Style {
    std::uint32_t link_at = 0, link_len = 0;  // the link's fragment in scratch_ (len 0: none)
    bool dark = false;
    bool control = false;
  };

  Piece& add_piece(Piece::Kind kind);
  void end_row(bool footer);
  void begin_page();
  void write_page(std::int32_t number, bool ended);
  void render_row(const Row& row, HtmlOut& out);
  void render_lead(const Row& row, std::uint32_t end, int indent, bool source_row, HtmlOut& out);
  void render_pieces(std::uint32_t from, std::uint32_t to, HtmlOut& out);
  void sync_style(const Style& want, HtmlOut& out);
  void close_styles(HtmlOut& out);
  void write_dropped();
  void close_source(HtmlOut& out);
  void open_quiet(HtmlOut& out);
  void close_quiet(HtmlOut& out);
  void put_text(const char* p, std::size_t n, HtmlOut& out);
  void emit(std::string_view text);
  void write_out();

  std::FILE* out_stream_;
  HtmlOptions opt_;
  HtmlGeometry geo_;
  bool opened_ = false;
  bool finished_ = false;
  bool failed_ = false;
  HtmlOut out_;  // bytes not yet handed to the stream

  // The open page: its rows, their pieces and bytes, and the row in progress.
  std::vector<Row> rows_;
  std::vector<Piece> pieces_;
  std::string bytes_;
  std::uint32_t row_first_ = 0;  // the first piece of the row in progress
  bool row_source_ = false;      // it began a source line
  bool row_text_ = false;        // its source text began
  bool row_wraps_ = false;       // it ends in a wrap
  std::uint32_t row_id_at_ = 0, row_id_len_ = 0;  // its id (a line's or an entry's) in bytes_
  bool page_begun_ = false;
  bool header_done_ = false;  // the page's header ended (its blank row came)
  int page_owner_ = 0;        // the listing in which the open page began
  bool page_long_ = false;    // the open page has been written in part

  // Where the document stands.
  bool in_xref_ = false;
  HtmlTargets targets_;
  HtmlContents contents_;
  std::vector<std::string> dropped_;

  // Rendering: what is open in the document, and the rendering's scratch.
  Style open_;
  Style want_;
  bool source_open_ = false;   // a source line's element is open
  bool newline_due_ = false;   // the line end of the last source row is still to come
  bool wrap_due_ = false;      // ... and it is a wrap, which a selection leaves out
  bool quiet_open_ = false;    // an element of rows a selection does not copy is open
  std::string scratch_;        // link fragments of the page being rendered
  HtmlOut body_;               // the page's rows as HTML, before its element opens
  std::string scratch_lead_;   // a row's lead, one byte a column
  int row_columns_ = 0;   // the columns of the row being rendered
  int page_columns_ = 0;  // of the widest row of the page
  int link_left_ = 0;          // columns of text the open reference link still covers
};
