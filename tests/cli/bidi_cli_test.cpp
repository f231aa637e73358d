// The bidirectional controls (U+202A..U+202E, U+2066..U+2069) in a source
// read as UTF-8: shown as the bytes of no character are, in every device,
// so that a listing shows a line in the order the compiler reads it (a
// comment cannot seem to end where code goes on). The renderer decides it;
// the text device and the PDF device draw what it gave them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/common.h"
#include "support/pdf_tools.h"
#include "support/test_run.h"

namespace {

using namespace cli;

const std::string kRlo = "\xE2\x80\xAE";  // U+202E RIGHT-TO-LEFT OVERRIDE
const std::string kLri = "\xE2\x81\xA6";  // U+2066 LEFT-TO-RIGHT ISOLATE
const std::string kPdi = "\xE2\x81\xA9";  // U+2069 POP DIRECTIONAL ISOLATE

// The early-return trick: on a terminal that obeys the controls, the
// return reads as part of the comment.
const std::string kSource = "int check(int is_admin)\n"
                            "{\n"
                            "\t/*" + kRlo + " } " + kLri + "if (is_admin)" + kPdi + " " + kLri + " begin */\n"
                            "\treturn 0;\n"
                            "}\n";

// Where a bidirectional control stands whole in the text, or npos.
std::size_t raw_control(const std::string& text) {
  for (const std::string& c : {kRlo, kLri, kPdi, std::string("\xE2\x80\xAA"), std::string("\xE2\x81\xA7")}) {
    const std::size_t at = text.find(c);
    if (at != std::string::npos) return at;
  }
  return std::string::npos;
}

TEST(BidiControls, TheTerminalProfileShowsTheirBytes) {
  ScratchDir dir;
  dir.write("a.c", "/* .title Admin " + kRlo + "check */\n" + kSource);
  dir.write("b" + kRlo + ".c", "int b;\n");
  const ProcessResult r = run_tarvo({"--profile=terminal", "a.c", "b" + kRlo + ".c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(raw_control(r.out), std::string::npos);
  EXPECT_EQ(raw_control(r.err), std::string::npos);
  // Each byte as two hexadecimal digits, underlined (the profile's BCNTL
  // and ECNTL), in the source line and in the title alike.
  const auto hex = [](const char* digits) { return "\x1b[4m" + std::string(digits) + "\x1b[24m"; };
  const std::string rlo = hex("e2") + hex("80") + hex("ae");
  EXPECT_NE(r.out.find("/*" + rlo + " } " + hex("e2") + hex("81") + hex("a6") + "if (is_admin)"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  Admin " + rlo + "check\n"), std::string::npos) << r.out;
  // A name shows its code point, in the header and in the messages.
  EXPECT_NE(r.out.find("Source file B<U+202E>.C"), std::string::npos);
  EXPECT_NE(r.err.find(" Printing file B<U+202E>.C\n"), std::string::npos) << r.err;
}

TEST(BidiControls, ThePdfTextShowsTheirBytes) {
  ScratchDir dir;
  dir.write("a.c", kSource);
  dir.write("b" + kRlo + ".c", "int b;\n");
  const ProcessResult r = run_tarvo({"--pdf", "a.c", "b" + kRlo + ".c"}, plain(dir.path()));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string path = dir.path() + "/a.pdf";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(r.out.data(), 1, r.out.size(), f);
  std::fclose(f);
  const std::vector<std::string> pages = pdf_page_texts(path);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(raw_control(pages[1]), std::string::npos);
  // The outline names the file as the page header does.
  EXPECT_EQ(pdf_outline(path), (std::vector<std::string>{"A.C@1", "B<U+202E>.C@2"}));
  EXPECT_EQ(raw_control(pages[0]), std::string::npos);
  // The digits follow each other: the three bytes read as one word.
  const std::vector<std::string> words = words_of(pages[0]);
  const auto has = [&](const std::string& w) {
    for (const std::string& x : words)
      if (x == w) return true;
    return false;
  };
  EXPECT_TRUE(has("/*e280ae")) << pages[0];
  EXPECT_TRUE(has("e281a6if")) << pages[0];
}

}  // namespace
