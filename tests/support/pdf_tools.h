// Checking a PDF with the real tools (qpdf, poppler's pdftotext, pdffonts,
// pdfinfo): a command's output and status, and the facts the tests compare.
#pragma once

#include <string>
#include <vector>

struct ToolResult {
  std::string out;  // standard output and standard error together
  int status = -1;
};

// Runs a shell command line.
ToolResult run_tool(const std::string& command);
// Writes a document's bytes to dir/name; gives the path.
std::string save_pdf(const std::string& dir, const std::string& name, const std::string& bytes);
// The text of each page as pdftotext gives it (-layout), split at the form
// feeds it puts between pages.
std::vector<std::string> pdf_page_texts(const std::string& pdf);
// The text pdftotext finds on one page (from 1) within the rectangle whose
// top left corner is (x, y) and whose size is w × h, in points from the top
// left of the page.
std::string pdf_region_text(const std::string& pdf, int page, double x, double y, double w, double h);
// The page (from 1) rendered in grey at 72 dots an inch: the rows of
// dots, each a byte from 0 (black) to 255; empty when it cannot be drawn.
std::vector<std::string> pdf_page_dots(const std::string& pdf, int page);
// The words pdftotext finds on each page, with their boxes in points from
// the top left of the page.
struct PdfWord {
  double x0, y0, x1, y1;
  std::string text;
};
std::vector<std::vector<PdfWord>> pdf_words(const std::string& pdf);
// The whitespace-separated words of s.
std::vector<std::string> words_of(const std::string& s);
// For each link annotation, in page order, the page it is on and the page
// its destination names (both counted from 1), the destination's left and
// top, and the annotation's rectangle (x0, y0, x1, y1), from qpdf's
// normalised form. A link to a named destination has its name, and the
// place that destination names.
struct PdfLink {
  int on_page;
  int to_page;
  double to_x = 0, to_y = 0;
  double rect[4] = {0, 0, 0, 0};
  std::string to_name;
};
std::vector<PdfLink> pdf_links(const std::string& pdf);
// Each page's label as a viewer shows it (its prefix, then its number when
// it has one), in page order, from qpdf's JSON form; an empty vector when
// the document has no page labels.
std::vector<std::string> pdf_page_labels(const std::string& pdf);
// The outline's titles with their destination pages (from 1), in order,
// each as "title@page", from qpdf's JSON form.
std::vector<std::string> pdf_outline(const std::string& pdf);

// Each font row of pdffonts: the font's name (its subset tag included) and
// its encoding column.
struct PdfFontRow {
  std::string name;
  std::string encoding;
};
std::vector<PdfFontRow> pdf_fonts(const std::string& pdf);

// A page (from 1) rendered in grey by pdftoppm at dpi dots per inch: 0 is
// black, 255 white; an empty image when it could not be made.
struct GrayImage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // row by row from the top
  // The pixels darker than mid-grey in the rectangle of PDF points whose
  // lower left corner is (x, y), the page being height_pt points high.
  int dark_pixels(double x, double y, double w, double h, double dpi, double height_pt) const;
};
GrayImage pdf_page_image(const std::string& pdf, int page, int dpi);

// A fontconfig configuration in dir that knows the fonts of font_dirs alone
// (none: no font at all) and keeps its cache in dir: its path, for
// FONTCONFIG_FILE.
std::string fontconfig_file(const std::string& dir, const std::vector<std::string>& font_dirs);
