// The PDF device: draws the listing's events as pages of a PDF document.
// Each page of the listing becomes one PDF page holding exactly its rows
// (or, two pages a sheet, one half of a PDF page); text is real text in an
// embedded subset of a monospaced font, keywords in its bold face, control
// letters underlined in colour, the brace graph as joined strokes;
// cross-reference entries become links to the line they name, the outline
// names every listing, include file and cross-reference section, and each
// page is labelled with the number its footer prints. Pages leave as they
// are finished, and what is kept of them does not grow with their number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "output/device.h"
#include "output/pdf/flate.h"
#include "output/pdf/font_fallback.h"
#include "output/pdf/pdf_info.h"
#include "output/pdf/paper.h"
#include "output/pdf/pdf_font.h"
#include "output/pdf/pdf_tree.h"
#include "output/pdf/pdf_writer.h"

struct PdfOptions {
  int columns = 132;  // the configured WIDTH: columns the page is sized for
  int lines = 66;     // the configured LENGTH: rows the page is sized for
  Paper paper{"a4", 595, 842};
  // True when the listing counts a valid UTF-8 sequence as one character
  // of char_columns(code) columns (1 when char_columns is null); false when
  // each byte is a column (the character is drawn in its first column, the
  // others left blank).
  bool utf8_columns = true;
  int (*char_columns)(char32_t) = nullptr;
  std::string creator = "Tarvo";
  std::string subject;  // what the document is: the switches and the dialect ("" none)
  // The creation date; none: the document information carries no date.
  std::optional<PdfDate> date = PdfDate{};
  std::string regular_font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  std::string bold_font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
  // Where a character the listing font lacks is looked for (the caller's,
  // and it outlives the device); null: the system's fonts (fontconfig).
  FontFinder* fonts = nullptr;
  // Listing pages on one sheet of paper: 1, or 2 (side by side on a
  // landscape sheet, or one above the other on a portrait one).
  int pages_per_sheet = 1;
  // Offsets of objects held in memory before older ones move to a
  // temporary file (see OffsetTable): the tests make it small.
  std::size_t resident_offset_blocks = 64;
};

// Where the listing sits on the paper, in points.
struct PdfGeometry {
  bool landscape;                  // the sheet's orientation
  double page_width, page_height;  // the sheet, a PDF page
  double font_size;
  double leading;  // the distance between rows
  double cell;     // the width of a column
  double left;     // the left edge of column 0 of a sheet's first page
  double top;      // the top edge of its row 0
  // Two pages a sheet: how far the second page lies from the first, and
  // the rule drawn between them, from (rule_x0, rule_y0) to (rule_x1, rule_y1).
  int places = 1;
  double place_dx = 0, place_dy = 0;
  double rule_x0 = 0, rule_y0 = 0, rule_x1 = 0, rule_y1 = 0;
};

// The orientation and font size that fit columns × lines on the paper with
// a margin of a quarter inch, whichever orientation gives the larger font;
// the block is centred. Two pages a sheet, each half of the sheet is a
// page's paper: halves side by side on a landscape sheet or one above the
// other on a portrait one, whichever gives the larger font. advance is the
// font's advance in thousandths.
PdfGeometry pdf_geometry(const PdfOptions& o, double advance);

// Invariants: between open() and finish() every finished sheet has been
// written whole (content, annotations, page object); of the pages only the
// runs of printed numbers (runs_), the named lines (targets_), the
// entries' places (entries_), the outline's and the open sheet's first
// page, when it waits for its second, are kept; sheet s
// has the object number sheet_id(s); text_ and strokes_ hold only the open
// page's drawing; an open TJ array in text_ is closed before any other
// operator is added.
class PdfDevice : public ListingDevice {
 public:
  // Draws to out (left open) with the options, which are copied.
  PdfDevice(std::FILE* out, const PdfOptions& options);

  // Loads the two faces and writes the file header. Gives an empty string,
  // or the message of the font that could not be loaded (then nothing has
  // been written and the device must not be used).
  std::string open();

  void text(const char* bytes, std::size_t n) override;
  void sequence(Sequence s) override;
  void overstrike(char c) override;
  void line_end() override;
  void page_end(std::int32_t page_number) override;

  void listing_begins(std::string_view file_name) override;
  void include_begins(std::string_view file_name) override;
  void include_ends() override;
  void source_line(std::uint16_t listing_line) override;
  void source_line_named() override;
  void xref_begins(std::string_view heading) override;
  void title_given(std::string_view text) override;
  void reference(std::int32_t page, std::uint16_t listing_line) override;
  // Every use of a listed name is a link to its entry, through a named
  // destination: the entry comes pages later, and the destinations are
  // written at the end, one for each entry.
  bool wants_names() const override { return true; }
  void name_begins(const XrefName& name) override;
  void name_ends() override;
  void entry(const XrefName& name) override;
  void entry_dropped(const XrefName& name) override;

  bool flush() override;
  bool failed() const override { return writer_.failed(); }
  // Ends the open page and sheet, writes the fonts, the page tree, the
  // outline, the page labels, the document information and the trailer.
  bool finish() override;

  const PdfGeometry& geometry() const { return geo_; }

 private:
  // Pages of one listing, one after another in the document, whose printed
  // numbers follow one another (a page numbered below 1 stands alone): the
  // whole record of the pages for links and labels.
  struct PageRun {
    std::uint32_t listing;
    std::int32_t first_number;
    std::uint32_t first_page;   // the document's pages counted from 0
    std::uint32_t count;
    std::uint32_t first_sheet;  // where its first page is drawn
    std::uint32_t first_place;
  };
  // A source line that the cross-reference names, on a page, at a row.
  struct Target {
    std::uint32_t page;
    std::uint16_t line;
    std::uint16_t row;
  };
  struct Link {
    int row, first, last;  // the columns first..last-1 on the row
    std::int32_t page;     // the printed page it names
    std::uint16_t line;
    int listing;           // the listing it was written in
  };
  // A use of a name on a row of the open page, leading to its entry.
  struct NameLink {
    int row, first, last;
    std::string key;  // the entry's destination name
  };
  // Where an entry stands: the destination its name's uses lead to. Its
  // name is entry_keys_[key_at..key_at+key_length): the entries of a run
  // are many and their names short.
  struct Entry {
    std::uint32_t page;
    std::uint32_t key_at;
    std::uint16_t key_length;
    std::uint16_t row;
  };
  // A vertical graph stroke in a column, from top down to bottom.
  struct Vertical {
    int col;
    double top, bottom;
  };
  struct OutlineEntry {
    std::string title;
    int parent;  // -1 for the top level
    // The page and row it leads to, once a row has followed it.
    std::uint32_t page = 0;
    int row = 0;
    bool placed = false;
    int first_child = -1, last_child = -1, next = -1, prev = -1;
    int descendants = 0;
  };

  void open_page();
  void begin_row();
  void end_row();
  void finish_page(std::int32_t page_number);
  void write_sheet();
  void set_font(int face);
  void set_color(bool control);
  void open_array();
  void close_array();
  void glyph(int face, std::uint16_t g);
  void draw_missing(char32_t c, int columns);
  void draw_fallback(const FallbackGlyph& f, int cells, bool mark);
  void draw_box(char32_t c, int cells, bool mark);
  double baseline(int row) const;
  void ascii_run(int face, const unsigned char* p, std::size_t n);
  void skip_cells(int cells);
  void put_skip();
  void draw_hex(unsigned char byte);
  void draw_bytes(const unsigned char* p, std::size_t n);
  void flush_pending();
  void cell_drawn(int cells);
  void close_link();
  void close_name();
  void add_entry(const XrefName& name, std::uint32_t page, int row);
  // The destination of a point of a page: "[sheet 0 R /XYZ x y null]".
  std::string destination(std::uint32_t page, int row, double scale);
  // Writes the named destinations of the entries (a name tree); gives its
  // number, 0 when there are none.
  std::uint32_t write_entries();
  int add_outline(std::string_view title, int parent);
  double row_top(int row) const { return geo_.top - row * geo_.leading; }

  // The object number of sheet s (a sheet already begun, or the next).
  std::uint32_t sheet_id(std::uint32_t s);
  // Adds the page just finished to its run, or begins a run with it.
  void record_page(std::int32_t printed);
  // The page a reference names, as find_page always found it: the
  // listing's own page of that number, else the document's first page of
  // that number; false when there is none.
  bool find_page(int listing, std::int32_t printed, std::uint32_t& page);
  // The run that holds page (a page already finished).
  const PageRun& run_of(std::uint32_t page) const;
  // The page's place: its sheet and its half (0 or 1).
  void place_of(std::uint32_t page, std::uint32_t& sheet, std::uint32_t& place) const;
  // The scale a page with named lines was drawn at.
  double target_scale(std::uint32_t page) const;
  // Writes the page labels (a number tree over the sheets); gives its
  // number, 0 when there are none.
  std::uint32_t write_page_labels();

  PdfOptions opt_;
  PdfWriter writer_;
  PdfFont regular_, bold_;
  // The faces of the characters the listing font lacks.
  FallbackFonts fallback_;
  // The codes of the printable ASCII characters in the one-byte fonts, as
  // they stand in a content stream's string.
  struct AsciiCode {
    char bytes[2];
    std::uint8_t length;
  };
  AsciiCode ascii_codes_[95] = {};
  PdfGeometry geo_{};
  bool opened_ = false;
  bool finished_ = false;
  // The four fonts: /F1 and /F2 the regular and bold faces with one-byte
  // ASCII codes, /F3 and /F4 the same faces with two-byte glyph ids. Past
  // them, written only when drawn: /F5 the boxes of the regular face, and
  // /F6 on the fallback faces in the order first drawn.
  std::uint32_t resources_id_ = 0, font_ids_[4] = {0, 0, 0, 0};
  PdfTree page_tree_;

  // The sheets' object numbers are reserved in blocks as the sheets come
  // (see sheet_id): sheet_blocks_[b] is the first number of block b.
  std::vector<std::uint32_t> sheet_blocks_;
  std::uint32_t sheets_reserved_ = 0;  // sheets the blocks hold

  // The open page and sheet.
  bool page_open_ = false;
  std::uint32_t pages_done_ = 0;   // pages finished: the open page's number from 0
  std::uint32_t sheets_done_ = 0;  // sheets written: the open sheet's
  std::uint32_t place_ = 0;        // the open page's half of its sheet
  std::uint32_t page_id_ = 0;      // the open sheet's object number
  std::string text_, strokes_, underlines_, boxes_;
  std::string content_;        // the page's stream as it is put together at its end
  std::string sheet_content_;  // the open sheet's stream: its pages, each in its place
  std::string sheet_annots_;   // the open sheet's annotations, "12 0 R 13 0 R "
  Deflater deflater_;
  std::vector<Vertical> verticals_;
  std::vector<int> last_vertical_;  // per column, the index of its lowest piece, -1 none
  std::vector<Link> links_;
  std::vector<NameLink> name_links_;
  bool page_has_targets_ = false;  // a named line or an entry is on the open page
  int row_ = 0, col_ = 0, max_cols_ = 0, rows_used_ = 0;
  bool row_begun_ = false;
  int text_row_ = -1;        // the row the text line matrix stands at, -1 none yet
  int font_in_text_ = -1;    // the font last selected in text_ (0..3, /F1../F4), -1 none
  bool color_control_ = false;
  bool array_open_ = false;
  long pending_skip_ = 0;    // columns to move right (left when negative) before the next glyph
  double pending_shift_ = 0; // and thousandths of the font size more (a fallback glyph's place)
  int last_cells_ = 1;       // the columns of the character drawn last (a mark's base)
  int prev_graph_ = 0;       // 1 when the cell to the left drew a stroke reaching its right edge

  // The style the listing has asked for.
  bool dark_ = false, control_ = false;
  // The first bytes of a UTF-8 sequence that the last text() call cut.
  unsigned char pending_[4] = {};
  std::size_t pending_n_ = 0;

  // Links.
  bool link_open_ = false;
  Link link_{};
  int listing_ = 0;  // counts listing_begins
  std::vector<std::string> listing_names_;  // by listing, from 1 (0: none begun)
  std::vector<PageRun> runs_;
  // The runs but the last (which grows) by first printed number, and the
  // highest number below each, for the search by number alone.
  std::vector<std::uint32_t> runs_by_number_;
  std::vector<std::int64_t> end_below_;
  bool by_number_stale_ = true;
  // Named lines in (page, line) order, and the scale of each page holding
  // one that was drawn smaller, in page order.
  std::vector<Target> targets_;
  std::vector<std::pair<std::uint32_t, double>> target_scales_;
  // Where the last source line began, and the scale of its page once that
  // was finished.
  Target last_source_{};
  bool has_last_source_ = false;
  double last_source_scale_ = 1;

  // Names: the use being drawn, and every entry met.
  bool name_open_ = false;
  NameLink name_{};
  std::vector<Entry> entries_;
  std::string entry_keys_;

  // Outline.
  std::vector<OutlineEntry> outline_;
  std::vector<int> include_stack_;
  std::vector<int> unplaced_;
  DocumentTitle title_;
};
