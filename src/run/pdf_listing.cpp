#include "run/pdf_listing.h"

#include <cstdlib>

#include "config/settings.h"
#include "platform/clock.h"
#include "run/diagnostics.h"

PdfOptions pdf_options(const Settings& set, std::string* unknown_paper) {
  PdfOptions o;
  // The page is sized for the configured page, the held values undone.
  o.columns = set.WIDTH + 1;
  o.lines = set.LENGTH + 5;
  // The listing counts a byte as a column, so a character of several bytes
  // is drawn in the first of its columns.
  o.utf8_columns = false;
  o.paper = system_paper(std::getenv("PAPERSIZE"), "/etc/papersize", unknown_paper);
  o.creator = std::string(kProgramName) + " " + kVersion;
  const RunDate d = read_run_date();
  o.year = d.year;
  o.month = d.month;
  o.day = d.day;
  return o;
}
