#include "run/pdf_listing.h"

#include <cstdlib>

#include "config/settings.h"
#include "output/text_width.h"
#include "platform/clock.h"
#include "platform/visible_text.h"
#include "run/diagnostics.h"

std::string pdf_subject(const std::vector<std::string>& switches, const Settings& set) {
  // The switches are what the user typed; a hostile or endless argument
  // is shown as any other text from the command line, and cut.
  constexpr std::size_t kMost = 200;
  std::string typed;
  for (const std::string& s : switches) {
    if (!typed.empty()) typed += ' ';
    typed += s;
    if (typed.size() > kMost) break;
  }
  typed = visible_text(typed);
  if (typed.size() > kMost) typed = typed.substr(0, kMost) + "...";
  return "Switches: " + (typed.empty() ? std::string("none") : typed) + ". Dialect: " +
         (set.dialect == Dialect::kModern ? "MODERN" : "CLASSIC") + ".";
}

PdfOptions pdf_options(const Settings& set, bool two_up, const std::vector<std::string>& switches, ClockReading clock,
                       std::string* unknown_paper) {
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
  o.subject = pdf_subject(switches, set);
  EpochUse use = EpochUse::kUnset;
  const RunDate d = read_run_date(&use, clock, kPdfLatestYear);
  if (use == EpochUse::kUsed || use == EpochUse::kUnset) {
    o.date = PdfDate{d.year, d.month, d.day, d.hour, d.minute, d.second, d.utc_offset_seconds};
  } else {
    o.date.reset();
  }
  return o;
}
