#include "output/pdf/pdf_info.h"

#include <cstdio>
#include <cstdlib>

#include "output/pdf/pdf_writer.h"
#include "platform/visible_text.h"

std::string pdf_date_text(const PdfDate& d) {
  const long offset_minutes = d.utc_offset_seconds / 60;
  if (d.year < 0 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour < 0 ||
      d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 60 ||
      std::labs(offset_minutes) >= 24 * 60)
    return "";
  char text[40];
  int n = std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute,
                        d.second);
  if (offset_minutes == 0) {
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "Z");
  } else {
    const long a = std::labs(offset_minutes);
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%c%02ld'%02ld'",
                  offset_minutes < 0 ? '-' : '+', a / 60, a % 60);
  }
  return text;
}

void DocumentTitle::listing_begins(std::string_view file_name) {
  ++listings_;
  std::string name(file_name);
  if (!names_.insert(name).second) return;
  if (names_.size() == 1) first_ = name;
  if (names_.size() <= 3) {
    if (!shown_.empty()) shown_ += ", ";
    shown_ += name;
  }
}

void DocumentTitle::title_given(std::string_view text) {
  if (listings_ != 1 || !given_.empty()) return;
  std::size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  given_ = text.substr(begin, end - begin);
}

std::string DocumentTitle::text() const {
  std::string t;
  if (!given_.empty()) {
    t = given_;
  } else if (names_.empty()) {
    t = "Listing";
  } else if (names_.size() <= 3) {
    t = shown_;
  } else {
    t = first_ + " and " + std::to_string(names_.size() - 1) + " more";
  }
  return visible_text(t);
}

std::string pdf_info_dictionary(const std::string& title, const std::string& subject, const std::string& creator,
                                const std::optional<PdfDate>& date) {
  std::string info = "<< /Title " + pdf_text_string(title);
  if (!subject.empty()) info += " /Subject " + pdf_text_string(subject);
  info += " /Creator " + pdf_text_string(creator) + " /Producer " + pdf_text_string(creator);
  const std::string when = date ? pdf_date_text(*date) : "";
  if (!when.empty()) info += " /CreationDate (" + when + ") /ModDate (" + when + ")";
  return info + " >>";
}
