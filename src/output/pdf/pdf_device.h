// The PDF device: draws the listing's events as pages of a PDF document.
// Each page of the listing becomes one PDF page holding exactly its rows;
// text is real text in an embedded subset of a monospaced font, keywords in
// its bold face, control letters underlined in colour, the brace graph as
// joined strokes; cross-reference entries become links to the line they
// name, and the outline names every listing, include file and
// cross-reference section. Pages leave as they are finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "output/device.h"
#include "output/pdf/flate.h"
#include "output/pdf/font_fallback.h"
#include "output/pdf/pdf_info.h"
#include "output/pdf/paper.h"
#include "output/pdf/pdf_font.h"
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
};

// Where the listing sits on the paper, in points.
struct PdfGeometry {
  bool landscape;
  double page_width, page_height;
  double font_size;
  double leading;  // the distance between rows
  double cell;     // the width of a column
  double left;     // the left edge of column 0
  double top;      // the top edge of row 0
};

// The orientation and font size that fit columns × lines on the paper with
// a margin of a quarter inch, whichever orientation gives the larger font;
// the block is centred. advance is the font's advance in thousandths.
PdfGeometry pdf_geometry(const PdfOptions& o, double advance);

// Invariants: between open() and finish() every finished page has been
// written whole (content, annotations, page object) and only its record
// (object number, printed number, scale, the rows of its source lines) is
// kept; text_ and strokes_ hold only the open page's drawing; an open TJ
// array in text_ is closed before any other operator is added.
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
  void xref_begins(std::string_view heading) override;
  void title_given(std::string_view text) override;
  void reference(std::int32_t page, std::uint16_t listing_line) override;

  bool flush() override;
  bool failed() const override { return writer_.failed(); }
  // Ends the open page, writes the fonts, the page tree, the outline, the
  // document information and the trailer.
  bool finish() override;

  const PdfGeometry& geometry() const { return geo_; }

 private:
  // What a finished page leaves behind for links and the outline.
  struct PageRecord {
    std::uint32_t id;
    double scale;                       // 1, or less when the page was drawn smaller
    std::vector<std::uint32_t> lines;   // (listing line << 16) | row, in order
  };
  struct Link {
    int row, first, last;  // the columns first..last-1 on the row
    std::int32_t page;     // the printed page it names
    std::uint16_t line;
    int listing;           // the listing it was written in
  };
  // A vertical graph stroke in a column, from top down to bottom.
  struct Vertical {
    int col;
    double top, bottom;
  };
  struct OutlineEntry {
    std::string title;
    int parent;  // -1 for the top level
    std::uint32_t page_id = 0;
    double y = 0;
    bool placed = false;
    int first_child = -1, last_child = -1, next = -1, prev = -1;
    int descendants = 0;
  };

  void open_page();
  void begin_row();
  void end_row();
  void finish_page(std::int32_t page_number);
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
  int add_outline(std::string_view title, int parent);
  double row_top(int row) const { return geo_.top - row * geo_.leading; }
  const PageRecord* find_page(int listing, std::int32_t printed) const;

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
  std::uint32_t pages_id_ = 0, resources_id_ = 0, font_ids_[4] = {0, 0, 0, 0};

  // The open page.
  bool page_open_ = false;
  std::uint32_t page_id_ = 0;
  std::string text_, strokes_, underlines_, boxes_;
  std::string content_;  // the page's stream as it is put together at its end
  Deflater deflater_;
  std::vector<Vertical> verticals_;
  std::vector<int> last_vertical_;  // per column, the index of its lowest piece, -1 none
  std::vector<std::uint32_t> page_lines_;
  std::vector<Link> links_;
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
  std::vector<PageRecord> pages_;
  std::unordered_map<std::int64_t, std::size_t> page_by_number_;  // (listing, printed) -> index
  std::unordered_map<std::int32_t, std::size_t> first_by_number_;  // printed -> first index in the run

  // Outline.
  std::vector<OutlineEntry> outline_;
  std::vector<int> include_stack_;
  std::vector<int> unplaced_;
  DocumentTitle title_;
};
