#include "output/pdf/paper.h"

#include <cctype>
#include <cstdio>

namespace {

// The sizes libpaper knows by name that a listing is likely printed on,
// in points. Debian's libpaper (1.1) ships no pkg-config file, so the
// program reads the same setting itself.
struct KnownPaper {
  const char* name;
  double width;
  double height;
};
constexpr KnownPaper kPapers[] = {
    {"a3", 842, 1191},       {"a4", 595, 842},       {"a5", 420, 595},         {"b4", 709, 1001},
    {"b5", 499, 709},        {"letter", 612, 792},   {"legal", 612, 1008},     {"executive", 522, 756},
    {"tabloid", 792, 1224},  {"ledger", 1224, 792},  {"halfletter", 396, 612}, {"11x17", 792, 1224},
    {"statement", 396, 612}, {"folio", 612, 936},    {"quarto", 610, 780},     {"note", 540, 720},
};

std::string lower_word(const std::string& s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) {
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    ++i;
  }
  return out;
}

}  // namespace

Paper paper_named(const std::string& name) {
  const std::string key = lower_word(name);
  for (const KnownPaper& p : kPapers) {
    if (key == p.name) return {key, p.width, p.height};
  }
  return {key, 0, 0};
}

Paper system_paper(const char* papersize_variable, const char* papersize_file, std::string* unknown) {
  std::string name;
  if (papersize_variable != nullptr && *papersize_variable != '\0') {
    name = papersize_variable;
  } else if (papersize_file != nullptr) {
    if (std::FILE* f = std::fopen(papersize_file, "r")) {
      // The first line that is not a comment names the paper.
      char line[256];
      while (std::fgets(line, sizeof line, f)) {
        const std::string word = lower_word(line);
        if (!word.empty() && word[0] != '#') {
          name = word;
          break;
        }
      }
      std::fclose(f);
    }
  }
  if (name.empty()) return paper_named("a4");
  Paper p = paper_named(name);
  if (p.width > 0) return p;
  if (unknown != nullptr) *unknown = lower_word(name);
  return paper_named("a4");
}
