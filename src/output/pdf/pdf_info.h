// The document information: what a viewer shows as a document's title,
// subject, creator and dates, made for a person to read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

// An instant of the document information, with how far its clock was
// ahead of UTC.
struct PdfDate {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  long utc_offset_seconds = 0;
};

// The date as a PDF writes one: "D:YYYYMMDDHHmmSSZ" in UTC, with "+HH'mm'"
// or "-HH'mm'" in place of the Z for a local time. Gives "" for a year
// outside 0 to 9999 (the form has four digits for it) or a field out of
// its range: such a date is not written at all.
std::string pdf_date_text(const PdfDate& date);

// The title of a document of listings. Invariants: names_ holds every
// name seen, first_ the first of them and shown_ the names in order while
// there are at most three; given_ is the first listing's first title.
class DocumentTitle {
 public:
  // A listing of the named file begins (every listing, copies included).
  void listing_begins(std::string_view file_name);
  // A .title directive of the listing in progress gave it text; only the
  // first listing's first title counts.
  void title_given(std::string_view text);
  // The first listing's title when it has one; else the files' names in
  // the order listed, each once, joined by ", " while there are at most
  // three, and past three the first name and "and N more"; "Listing" when
  // nothing was listed. Control characters shown in caret notation.
  std::string text() const;

 private:
  int listings_ = 0;
  std::string given_;
  std::string first_;
  std::string shown_;
  std::unordered_set<std::string> names_;
};

// The information dictionary: title, subject, creator (also the
// producer) and, when date holds a date that can be written, the creation
// and modification dates.
std::string pdf_info_dictionary(const std::string& title, const std::string& subject, const std::string& creator,
                                const std::optional<PdfDate>& date);
