#include "support/page_model.h"

#include <cstdio>

std::string blanks(int n) { return n > 0 ? std::string(n, ' ') : std::string(); }

std::string header_line(const Geometry& g, const std::string& date, const std::string& file_name,
                        const std::string& include_label, const std::string& include_name) {
  // The 26 are two fields of 12 with a blank before each; the rest is halved. Width 130 and margin
  // 5 give 99 / 2 = 49, so the line ends at column 129.
  const int n = (g.width - g.margin - 26) / 2;
  std::string program = "Tarvo version 05.14.88-286 on " + date;
  // With an 8-character date the full form takes 38 columns and the next 17; a date longer than n
  // is not cut.
  if (static_cast<int>(program.size()) > n) program = "Tarvo on " + date;
  if (static_cast<int>(program.size()) > n) program = date;
  program += blanks(n - static_cast<int>(program.size()));
  const std::string source = "Source file " + file_name;
  std::string line = blanks(g.margin) + program;
  line += " " + blanks(12 - static_cast<int>(include_label.size())) + include_label;
  line += " " + include_name + blanks(12 - static_cast<int>(include_name.size()));
  line += blanks(n - static_cast<int>(source.size())) + source;
  return line;
}

std::string numbered(const Geometry& g, unsigned listing_line, unsigned file_line,
                     const std::string& text) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%5u/%-4u ", listing_line, file_line);
  return blanks(g.margin) + prefix + text;
}

std::string footer(const Geometry& g, int used, int page, bool lzero) {
  std::string s;
  // With 3 lines used of 61, this adds 58 line feeds; a page already full gets none.
  for (int i = used; i < g.length; ++i) s += '\n';
  s += '\n';
  s += blanks(g.width - 8);
  char num[16];
  std::snprintf(num, sizeof num, lzero ? "%03d" : "%3d", page);
  s += "Page ";
  s += num;
  s += '\f';
  return s;
}

std::string page(const Geometry& g, const std::vector<std::string>& header_lines,
                 const std::vector<std::string>& body, int page_number, bool lzero) {
  std::string s;
  int used = 0;
  for (const std::string& h : header_lines) {
    s += h + "\n";
    ++used;
  }
  s += "\n";
  ++used;
  // Each entry counts as one line, so a line feed inside one would push the footer down.
  for (const std::string& b : body) {
    s += b + "\n";
    ++used;
  }
  return s + footer(g, used, page_number, lzero);
}

namespace {
// A text centred in 80 columns: its leading blanks dropped, (80 - L) / 2
// blanks before it, L counting its line feeds.
std::string centred(const std::string& text) {
  // "Free software notice" with two line feeds counts 22, giving 29 blanks.
  return blanks((80 - static_cast<int>(text.size())) / 2) + text;
}
}  // namespace

const std::string& sign_on_text() {
  static const std::string text =
      "\n" + centred("Tarvo version 05.14.88-286 (c) the Tarvo authors\n\n") +
      centred("Free software notice\n\n") +
      centred("Tarvo is free software: you may copy, share and change it\n") +
      centred("under the terms of the MIT License that comes with it.\n") +
      centred("It comes with no warranty of any kind.\n\n") +
      "\t\tListing:    standard output, meant for a printer or a file\n"
      "\t\tMessages:   standard error, as this notice\n"
      "\t\tSettings:   TR.CNF, or the file that TRCONFIG names\n"
      "\t\tFilter:     xfilter.tr, the names to cross-reference\n"
      "\t\tHelp:       run the program without arguments\n\n" +
      centred("Keywords print bold with -H,\n") + centred("brace pairs are joined with -G,\n") +
      centred("and -C adds a cross-reference.\n") + centred("Directives in comments set titles,\n") +
      centred("authors and page breaks as the listing runs.\n") +
      centred("Report a fault with the smallest source file that shows it.\n") +
      centred("Thank you for using Tarvo.\n");
  return text;
}

std::vector<std::string> pages_of(const std::string& listing) {
  std::vector<std::string> pages;
  std::string page;
  for (const char c : listing) {
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      page += c;
    }
  }
  if (!page.empty()) pages.push_back(page);
  return pages;
}
