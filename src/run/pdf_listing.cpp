#include "run/pdf_listing.h"

#include <cstdlib>

#include "config/settings.h"
#include "output/text_width.h"
#include "platform/clock.h"
#include "run/diagnostics.h"

PdfOptions pdf_options(const Settings& set, bool two_up, std::string* unknown_paper) {
  PdfOptions o;
  // The page is sized for the configured page: the held WIDTH is two
  // columns less (one when clamped, one more for the page engine), the held
  // LENGTH five lines less.
  o.columns = set.WIDTH + 2;
  o.lines = set.LENGTH + 5;
  // The columns of a character are the listing's: under BYTES one per
  // byte, under UTF-8 those the renderer gave it.
  o.utf8_columns = set.ENCODING == kEncodingUtf8;
  o.char_columns = &char_columns;
  o.pages_per_sheet = two_up || set.PAGES >= 2 ? 2 : 1;
  o.paper = system_paper(std::getenv("PAPERSIZE"), "/etc/papersize", unknown_paper);
  o.creator = std::string(kProgramName) + " " + kVersion;
  const RunDate d = read_run_date();
  o.year = d.year;
  o.month = d.month;
  o.day = d.day;
  return o;
}
