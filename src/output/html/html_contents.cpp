#include "output/html/html_contents.h"

void HtmlContents::listing_begins(std::string_view name) {
  depth_ = 0;
  waiting_entry_.clear();
  waiting_lines_.push_back(items_.size());
  items_.push_back({std::string(name), "", 0, false, 0});
}

void HtmlContents::include_begins(std::string_view name) {
  ++depth_;
  waiting_lines_.push_back(items_.size());
  items_.push_back({std::string(name), "", depth_, false, 0});
}

void HtmlContents::include_ends() {
  if (depth_ > 0) --depth_;
}

void HtmlContents::section_begins(std::string_view heading, int listing) {
  // A section is listed under its listing's file until its first entry
  // says otherwise.
  waiting_entry_.clear();
  waiting_entry_.push_back(items_.size());
  items_.push_back({std::string(heading), "", 1, true, listing});
}

void HtmlContents::line(std::string_view id) {
  for (const std::size_t i : waiting_lines_) items_[i].target = std::string(id);
  waiting_lines_.clear();
}

void HtmlContents::entry(std::string_view id, unsigned xref) {
  for (const std::size_t i : waiting_entry_) {
    Item& item = items_[i];
    item.target = std::string(id);
    if (xref != static_cast<unsigned>(item.listing)) item.depth = 0;
  }
  waiting_entry_.clear();
}

void HtmlContents::write(std::string& out, const HtmlTextForm& form) const {
  out += "<nav aria-label=\"Contents\"><h2>Contents</h2>\n";
  // Nested ordered lists from the depths: an item deeper than the one
  // before opens a list inside it (one level at a time, as the depths
  // grow by one), a shallower one closes lists back to its own.
  int open = -1;  // the depth of the innermost open list
  for (const Item& item : items_) {
    const int depth = item.depth > open + 1 ? open + 1 : item.depth;
    if (depth > open) {
      for (; open < depth; ++open) out += "<ol>";
    } else {
      out += "</li>";
      for (; open > depth; --open) out += "</ol></li>";
    }
    out += "\n<li>";
    if (!item.target.empty()) {
      out += "<a href=\"#";
      out += item.target;
      out += "\">";
    }
    if (item.section) out += "Cross-reference: ";
    append_html_text(out, item.title, form);
    if (!item.target.empty()) out += "</a>";
  }
  if (open >= 0) {
    out += "</li>";
    for (; open > 0; --open) out += "</ol></li>";
    out += "</ol>";
  }
  out += "\n</nav>\n";
}
