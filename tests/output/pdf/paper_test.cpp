/*
 * Checks how system_paper picks a paper from a variable's value and a file's text, falling back to
 * A4, with sizes in points.
 */
#include "output/pdf/paper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Each call overwrites the same file, so a returned path holds only the latest text.
std::string papersize_file(const std::string& text) {
  const std::string path = testing::TempDir() + "papersize";
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return path;
}

TEST(Paper, TheVariableThenTheFileThenA4) {
  struct Case {
    // An empty string counts as not set, and the file decides.
    const char* variable;  // null: not set
    const char* file;      // null: no file
    const char* name;
    double width, height;
    // A name that matches no paper is handed back here, while the result is A4.
    const char* unknown;
  };
  const Case cases[] = {
      {"letter", "a3\n", "letter", 612, 792, ""},
      {"A5", nullptr, "a5", 420, 595, ""},
      {"", "# the paper\n\n  Letter \n", "letter", 612, 792, ""},
      {nullptr, "legal\n", "legal", 612, 1008, ""},
      {nullptr, nullptr, "a4", 595, 842, ""},
      {"quarter-sheet", nullptr, "a4", 595, 842, "quarter-sheet"},
  };
  for (const Case& c : cases) {
    const std::string file = c.file ? papersize_file(c.file) : testing::TempDir() + "no-such-papersize";
    std::string unknown;
    const Paper p = system_paper(c.variable, file.c_str(), &unknown);
    // Names come back in lower case, whatever case they were given in.
    EXPECT_EQ(p.name, c.name) << (c.variable ? c.variable : "(unset)");
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(unknown, c.unknown);
  }
}

}  // namespace
