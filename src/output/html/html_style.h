// The style sheet of an HTML listing, inline in its head: the pages on
// screen, light or dark as the reader's system prefers, and in print one
// sheet per listing page, sized as the PDF listing sizes its pages.
#pragma once

#include <string>

#include "output/pdf/paper.h"

// Where a listing page sits on the paper: the orientation and font size
// that fit `columns` columns and `lines` lines with a quarter inch of
// margin, whichever orientation gives the larger font. Sizes in points.
struct HtmlGeometry {
  bool landscape = false;
  double page_width = 0, page_height = 0;  // as the sheet is turned
  double font_size = 0;
};
HtmlGeometry html_geometry(int columns, int lines, const Paper& paper);

// The style sheet (the text of the <style> element) for the geometry.
std::string html_style(const HtmlGeometry& g);

// The quarter inch of paper left round the listing, in points.
inline constexpr double kHtmlPrintMargin = 18;
// Rows are this many em apart in print: as in the PDF listing.
inline constexpr double kHtmlPrintLeading = 1.17;
