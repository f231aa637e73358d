// Expected listings for tests, built from the layout rules of a page: the
// header line, the numbered source lines, the fill and the footer. Tests
// state what a page holds; this lays it out.
#pragma once

#include <string>
#include <vector>

// The date that runs of the program show in their headers (the tests fix
// SOURCE_DATE_EPOCH at 1988-01-01).
inline constexpr const char* kTestDate = "01/01/88";

// The geometry as held during a run (the defaults: width 130, length 61,
// margin 5).
struct Geometry {
  int width = 130;
  int length = 61;
  int margin = 5;
};

// n blanks.
std::string blanks(int n);

// The pages of a listing: the texts between its form feeds (an empty text
// after the last one is no page).
std::vector<std::string> pages_of(const std::string& listing);

// The header line of a page, margin included, without its line end:
// program field, include label and name, source field.
std::string header_line(const Geometry& g, const std::string& date, const std::string& file_name,
                        const std::string& include_label = "", const std::string& include_name = "");

// A numbered source line: margin, "%5u/%-4u ", the text; no line end.
std::string numbered(const Geometry& g, unsigned listing_line, unsigned file_line,
                     const std::string& text);

// The footer: the fill up to the page length from `used` lines, one blank
// line, WIDTH - 8 blanks, "Page nnn" and the form feed.
std::string footer(const Geometry& g, int used, int page, bool lzero = true);

// A whole page: the given header lines (each behind the margin), the blank
// line under them, the body lines (each as given, with a line end), the fill
// and the footer.
std::string page(const Geometry& g, const std::vector<std::string>& header_lines,
                 const std::vector<std::string>& body, int page_number, bool lzero = true);

// The sign-on notice that every run writes to standard error first.
const std::string& sign_on_text();
