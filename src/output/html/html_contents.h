// The contents block of an HTML listing: one entry per listed file, the
// include files listed in place nested under their includer, and the
// cross-reference sections; each links to where it begins (a file to its
// first printed line, a section to its first entry). It is written at the
// end of the document, when every target is known, and shown first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "output/html/html_text.h"

// Invariants: items_ stand in document order; depth_ is the include depth
// of the file being listed (0 for a listing's own file); waiting_ holds the
// items that still wait for a target, all of one kind (lines or an entry).
class HtmlContents {
 public:
  void listing_begins(std::string_view name);
  void include_begins(std::string_view name);
  void include_ends();
  // listing: the number of the listing the section is listed in.
  void section_begins(std::string_view heading, int listing);
  // A source line was printed: the files waiting for their first line take it.
  void line(std::string_view id);
  // An entry of the cross-reference with its number, printed: a section
  // waiting for its first entry takes it (a section of a cross-reference
  // that did not begin in its listing, a global one, stands on its own).
  void entry(std::string_view id, unsigned xref);

  bool empty() const { return items_.empty(); }
  // The block, as a <nav> element.
  void write(std::string& out, const HtmlTextForm& form) const;

 private:
  struct Item {
    std::string title;
    std::string target;  // an id, "" while none
    int depth = 0;
    bool section = false;
    int listing = 0;
  };
  std::vector<Item> items_;
  std::vector<std::size_t> waiting_lines_;
  std::vector<std::size_t> waiting_entry_;
  int depth_ = 0;
};
