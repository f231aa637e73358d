#include "output/html/html_targets.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace {

// The decimal digits of v, appended.
template <class T>
void append_number(std::string& out, T v) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, static_cast<std::size_t>(r.ptr - digits));
}

}  // namespace

void append_entry_id(std::string& out, const XrefName& name) {
  out += name.function ? 'f' : 'v';
  append_number(out, name.xref);
  out += '.';
  out.append(name.name);
}

void append_page_id(std::string& out, int listing, std::int32_t page) {
  out += 'p';
  append_number(out, listing);
  out += '.';
  append_number(out, page);
}

void HtmlTargets::listing_begins() { listings_.emplace_back(); }

void HtmlTargets::append_line_id(std::string& out, int listing, std::uint64_t ordinal) {
  out += 'l';
  append_number(out, listing);
  out += '.';
  append_number(out, ordinal & 0xFFFF);
  if (ordinal >> 16) {
    out += '.';
    append_number(out, (ordinal >> 16) + 1);
  }
}

void HtmlTargets::line_printed(std::uint16_t listing_line, std::string& out) {
  if (listings_.empty()) listing_begins();
  Listing& l = listings_.back();
  // Printed numbers rise within a listing; one that does not has wrapped
  // past 65535 (lines that were not printed lie between, fewer than 65536
  // of them but in the rarest listing).
  if (l.printed && listing_line <= l.last_line) ++l.wraps;
  l.printed = true;
  l.last_line = listing_line;
  const std::uint64_t ordinal = (l.wraps << 16) | listing_line;
  if (!l.runs.empty() && l.runs.back().page == kOpen && l.runs.back().first + l.runs.back().count == ordinal) {
    ++l.runs.back().count;
  } else {
    const int index = listing();
    if (std::none_of(open_.begin(), open_.end(), [&](const OpenRuns& o) { return o.listing == index; }))
      open_.push_back({index, l.runs.size()});
    l.runs.push_back({ordinal, 1, kOpen});
  }
  append_line_id(out, listing(), ordinal);
}

void HtmlTargets::page_ended(std::int32_t n, int owner) {
  for (const OpenRuns& o : open_) {
    std::vector<Run>& runs = listings_[static_cast<std::size_t>(o.listing - 1)].runs;
    for (std::size_t k = o.from; k < runs.size(); ++k) runs[k].page = n;
  }
  open_.clear();
  if (owner < 1 || owner > listing()) return;
  Listing& l = listings_[static_cast<std::size_t>(owner - 1)];
  if (l.last_page < l.first_page) l.first_page = n;
  l.last_page = n;
}

bool HtmlTargets::line_on(const Listing& l, std::int32_t page, std::uint16_t line, std::uint64_t& ordinal) const {
  // The runs on that page: pages rise with the runs.
  auto it = std::lower_bound(l.runs.begin(), l.runs.end(), page, [](const Run& r, std::int32_t p) { return r.page < p; });
  for (; it != l.runs.end() && it->page == page; ++it) {
    // The first count of that line number in the run, if any.
    const std::uint64_t base = it->first & ~std::uint64_t{0xFFFF};
    std::uint64_t o = base | line;
    if (o < it->first) o += 0x10000;
    if (o < it->first + it->count) {
      ordinal = o;
      return true;
    }
  }
  return false;
}

bool HtmlTargets::reference_target(std::int32_t page, std::uint16_t line, std::string& out) const {
  const int current = listing();
  // The current listing first (a cross-reference per listing names its own
  // pages), then the ones before (a global one names theirs).
  for (int n = current; n >= 1; --n) {
    std::uint64_t ordinal;
    if (line_on(listings_[static_cast<std::size_t>(n - 1)], page, line, ordinal)) {
      append_line_id(out, n, ordinal);
      return true;
    }
  }
  for (int n = current; n >= 1; --n) {
    const Listing& l = listings_[static_cast<std::size_t>(n - 1)];
    if (l.first_page <= page && page <= l.last_page) {
      append_page_id(out, n, page);
      return true;
    }
  }
  return false;
}
