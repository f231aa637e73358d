#include "run/html_listing.h"

#include <cstdlib>

#include "config/settings.h"
#include "output/text_width.h"
#include "platform/program.h"
#include "run/listing.h"
#include "run/switches.h"

namespace {

// The names the listings of the file arguments will show, in order, a
// name repeated at once (a file named twice) only once. An argument is a
// file as the run walks them: a name found by the wildcard expansion, "-",
// anything behind "--", and before it a typed argument that is no
// whole-argument option and does not begin with '-'.
std::vector<std::string> listed_names(const std::vector<CommandArgument>& args) {
  std::vector<std::string> names;
  bool switches_ended = false;
  for (const CommandArgument& a : args) {
    FileArgument kind = FileArgument::kTyped;
    if (a.from_expansion) {
      kind = FileArgument::kMatch;
    } else if (a.text == "-") {
      kind = FileArgument::kStandardInput;
    } else if (!switches_ended) {
      if (a.text == "--") {
        switches_ended = true;
        continue;
      }
      if (is_consumed_option(a.text) || a.text.starts_with('-')) continue;
    }
    std::string name = listed_file_name(a.text, kind);
    if (!name.empty() && (names.empty() || names.back() != name)) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

HtmlOptions html_options(const Settings& set, const std::vector<CommandArgument>& args, std::string* unknown_paper) {
  HtmlOptions o;
  // The page is sized for the configured page, as the PDF's: the held
  // WIDTH is two columns less, the held LENGTH five lines less.
  o.columns = set.WIDTH + 2;
  o.lines = set.LENGTH + 5;
  o.text.utf8_columns = set.ENCODING == kEncodingUtf8;
  o.text.char_columns = &char_columns;
  o.paper = system_paper(std::getenv("PAPERSIZE"), "/etc/papersize", unknown_paper);
  o.generator = std::string(kProgramName) + " " + kVersion;
  const std::vector<std::string> names = listed_names(args);
  if (!names.empty()) {
    o.title.clear();
    for (std::size_t i = 0; i < names.size() && i < 3; ++i) {
      if (i) o.title += ", ";
      o.title += names[i];
    }
    if (names.size() > 3) o.title += " and " + std::to_string(names.size() - 3) + " more";
  }
  return o;
}
