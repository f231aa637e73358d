// The ids of an HTML listing, and where a reference of its cross-reference
// leads. Every id is made from numbers the listing prints and from names,
// so that it stays the same from run to run and can be written into a URL:
//
//   l<N>.<L>      listing N's line L (listings counted from 1 as they
//                 begin: each file argument and each copy); after the
//                 16-bit line count has wrapped k times, l<N>.<L>.<k+1>
//   p<N>.<P>      the page of listing N whose footer prints "Page P"
//   f<X>.<name>   the entry of function name in cross-reference X
//   v<X>.<name>   the entry of variable or constant name in cross-reference X
//
// (X as ListingDevice's XrefName numbers cross-references: the listing in
// which it began.) Names are identifiers, and ids hold nothing but ASCII
// letters, digits, '_' and '.'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/device.h"

// Appends the id of a name's entry; of listing's page.
void append_entry_id(std::string& out, const XrefName& name);
void append_page_id(std::string& out, int listing, std::int32_t page);

// Invariants: listings_[k] is listing k + 1; within a listing, runs stand
// in increasing order of line and of page (the open page, not yet
// numbered, last); open_ names the runs on the open page.
class HtmlTargets {
 public:
  // A listing begins; listings are numbered from 1.
  void listing_begins();
  int listing() const { return static_cast<int>(listings_.size()); }

  // The numbered line of the current listing was printed on the open page.
  // Appends its id to out.
  void line_printed(std::uint16_t listing_line, std::string& out);
  // The open page ended as page n; it began in listing owner (a page that
  // an abandoned listing left open goes on in the next one).
  void page_ended(std::int32_t n, int owner);

  // Appends to out the fragment (without '#') that "page P, line L" of the
  // current listing's cross-reference leads to: the line when it was
  // printed, else the page it names (the line was not printed: .nolist);
  // with the pages of a global cross-reference, those of earlier listings
  // too. False, and nothing appended, when neither exists.
  bool reference_target(std::int32_t page, std::uint16_t line, std::string& out) const;

 private:
  static constexpr std::int32_t kOpen = INT32_MAX;
  // Printed lines of consecutive counts on one page: first is the line's
  // count in the listing with its wraps ((wraps << 16) | line).
  struct Run {
    std::uint64_t first;
    std::uint32_t count;
    std::int32_t page;
  };
  struct Listing {
    std::vector<Run> runs;
    bool printed = false;          // a line has been printed
    std::uint16_t last_line = 0;   // the number of the last printed line
    std::uint64_t wraps = 0;       // times the line count has wrapped
    std::int32_t first_page = 0;   // the pages it owns: first_page..last_page
    std::int32_t last_page = -1;
  };
  bool line_on(const Listing& l, std::int32_t page, std::uint16_t line, std::uint64_t& ordinal) const;
  static void append_line_id(std::string& out, int listing, std::uint64_t ordinal);

  std::vector<Listing> listings_;
  // The listings with runs on the open page, and their first such run.
  struct OpenRuns {
    int listing;
    std::size_t from;
  };
  std::vector<OpenRuns> open_;
};
