#include "output/pdf/pdf_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "output/text_width.h"
#include "support/pdf_tools.h"

namespace {

const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Drives a device over a file with the events of play and ends the
// document; gives the file's path.
std::string make_pdf(const std::string& name, const std::function<void(PdfDevice&)>& play,
                     const PdfOptions& options = {}) {
  const std::string path = testing::TempDir() + name + ".pdf";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  PdfDevice d(f, options);
  EXPECT_EQ(d.open(), "");
  play(d);
  EXPECT_TRUE(d.finish());
  std::fclose(f);
  return path;
}

void put(PdfDevice& d, const std::string& s) { d.text(s.data(), s.size()); }
void row(PdfDevice& d, const std::string& s) {
  put(d, s);
  d.line_end();
}

// A page of a small listing: a header, numbered lines with a keyword, a
// control letter and the brace graph, a footer.
void small_page(PdfDevice& d, int page) {
  row(d, "HEADER A.C  Page " + std::to_string(page));
  d.line_end();
  for (int line = 1; line <= 3; ++line) {
    const int n = (page - 1) * 3 + line;
    d.source_line(static_cast<std::uint16_t>(n));
    put(d, "   " + std::to_string(n) + " ");
    d.sequence(line == 1 ? Sequence::TopCorner : line == 3 ? Sequence::BottomCorner : Sequence::VLine);
    d.sequence(Sequence::HLine);
    put(d, " ");
    d.sequence(Sequence::BeginDark);
    put(d, "int");
    d.sequence(Sequence::EndDark);
    put(d, " value" + std::to_string(n) + " = 0; /* ");
    d.sequence(Sequence::BeginControl);
    put(d, "L");
    d.sequence(Sequence::EndControl);
    row(d, " */");
  }
  d.line_end();
  row(d, "FOOTER " + std::to_string(page));
  d.page_end(page);
}

TEST(PdfDevice, PagesAreValidAndHoldTheirWordsInEmbeddedSubsets) {
  const std::string pdf = make_pdf("pages", [](PdfDevice& d) {
    d.sequence(Sequence::Initialize);
    d.listing_begins("A.C");
    small_page(d, 1);
    small_page(d, 2);
    d.sequence(Sequence::Normal);
  });
  const ToolResult check = run_tool("qpdf --check '" + pdf + "'");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;

  const std::vector<std::string> pages = pdf_page_texts(pdf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(words_of(pages[0]),
            (std::vector<std::string>{"HEADER", "A.C", "Page", "1",  "1",  "int", "value1", "=", "0;", "/*", "L",
                                      "*/",     "2",   "int",  "value2", "=", "0;", "/*", "L", "*/", "3", "int",
                                      "value3", "=",   "0;",   "/*", "L", "*/", "FOOTER", "1"}));
  EXPECT_EQ(words_of(pages[1]).front(), "HEADER");
  EXPECT_EQ(words_of(pages[1]).back(), "2");

  // Both faces, each an embedded subset (the "yes yes yes" columns: emb sub
  // uni) with the tag before its name, each as a font of one-byte ASCII
  // codes (an embedded CMap, "Custom") and one of two-byte glyph ids.
  const ToolResult fonts = run_tool("pdffonts '" + pdf + "'");
  EXPECT_EQ(fonts.status, 0);
  EXPECT_NE(fonts.out.find("+DejaVuSansMono "), std::string::npos) << fonts.out;
  EXPECT_NE(fonts.out.find("+DejaVuSansMono-Bold "), std::string::npos) << fonts.out;
  std::size_t subsets = 0;
  for (std::size_t at = 0; (at = fonts.out.find("CID TrueType", at)) != std::string::npos; ++at) {
    ++subsets;
    const std::size_t eol = fonts.out.find('\n', at);
    const std::vector<std::string> w = words_of(fonts.out.substr(at, eol - at));
    ASSERT_EQ(w.size(), 8u) << fonts.out;
    EXPECT_TRUE(w[2] == "Identity-H" || w[2] == "Custom") << w[2];
    EXPECT_EQ(w[3] + w[4] + w[5], "yesyesyes") << fonts.out;
  }
  EXPECT_EQ(subsets, 4u);

  const ToolResult info = run_tool("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.out.find("Title:           A.C\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Pages:           2\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Creator:         Tarvo\n"), std::string::npos) << info.out;
}

TEST(PdfDevice, TheSameEventsGiveTheSameBytes) {
  auto play = [](PdfDevice& d) {
    d.listing_begins("A.C");
    small_page(d, 1);
  };
  const std::string a = make_pdf("same-a", play);
  const std::string b = make_pdf("same-b", play);
  const ToolResult cmp = run_tool("cmp '" + a + "' '" + b + "'");
  EXPECT_EQ(cmp.status, 0) << cmp.out;
}

TEST(PdfDevice, BytesAreCharactersOrShownInHex) {
  // Each case: the pieces of one row, and the words pdftotext reads back.
  struct Case {
    std::vector<std::string> pieces;
    std::string words;
  };
  const std::vector<Case> cases = {
      {{"Gr\xC3\xBC\xC3\x9F" "e"}, "Grüße"},
      {{"x \xE2\x86\x92 y"}, "x → y"},
      {{"cut \xC3", "\xBC!"}, "cut ü!"},         // a sequence split between two pieces
      {{"bad \xFF!"}, "bad FF!"},                 // no sequence: its hex digits
      {{std::string("nul \0!", 6)}, "nul 00!"},   // a control byte that reached the text
      {{"lone \x80!"}, "lone 80!"},               // a continuation byte alone
      {{"over \xC0\xAF!"}, "over C0AF!"},         // an overlong form
      {{"end \xE2\x86"}, "end E286"},             // cut at the end of the row
  };
  for (const Case& c : cases) {
    const std::string pdf = make_pdf("bytes", [&](PdfDevice& d) {
      for (const std::string& p : c.pieces) put(d, p);
      d.line_end();
      d.page_end(1);
    });
    const std::vector<std::string> pages = pdf_page_texts(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(words_of(pages[0]), words_of(c.words)) << c.words;
    EXPECT_EQ(run_tool("qpdf --check '" + pdf + "'").status, 0);
  }
}

// A finder that names one face (or none) for every character, and counts
// the characters it was asked for.
class FixedFace : public FontFinder {
 public:
  explicit FixedFace(std::string file = "") : file_(std::move(file)) {}
  bool find(char32_t, FontFace& face) override {
    ++asked;
    if (file_.empty()) return false;
    face = {file_, 0};
    return true;
  }
  int asked = 0;

 private:
  std::string file_;
};

// One row drawn with the finder, each character in the columns a listing
// under UTF-8 gives it; the document's path.
std::string one_row(const std::string& name, const std::string& text, FontFinder& finder) {
  PdfOptions o;
  o.fonts = &finder;
  o.char_columns = &char_columns;
  return make_pdf(name, [&](PdfDevice& d) {
    row(d, text);
    d.page_end(1);
  }, o);
}

// Where pdftotext puts each word of the first page: its left edge, in
// columns from the first word's.
std::vector<std::pair<std::string, double>> word_columns(const std::string& pdf, double cell) {
  const ToolResult bbox = run_tool("pdftotext -bbox '" + pdf + "' -");
  std::vector<std::pair<std::string, double>> words;
  double first = -1;
  for (std::size_t p = 0; (p = bbox.out.find("<word xMin=\"", p)) != std::string::npos; ++p) {
    const double x = std::atof(bbox.out.c_str() + p + 12);
    const std::size_t open = bbox.out.find('>', p) + 1;
    const std::string word = bbox.out.substr(open, bbox.out.find('<', open) - open);
    if (first < 0) first = x;
    words.push_back({word, (x - first) / cell});
  }
  return words;
}

// The dark pixels of the first row's cells first..first+cells-1, at 288
// dots per inch.
int dark_cells(const GrayImage& image, const PdfGeometry& g, int first, int cells) {
  return image.dark_pixels(g.left + first * g.cell, g.top - g.leading, cells * g.cell, g.leading, 288,
                           g.page_height);
}

TEST(PdfDevice, ACharacterTheFontLacksComesFromAnotherFaceOrIsABox) {
  // The smile is in DejaVu Sans, the rocket and the CJK character in no
  // face the finder gives: boxes. Each keeps its two columns.
  FixedFace finder(kDejaVuSans);
  const std::string pdf = one_row("fallback", "x \xF0\x9F\x98\x80 \xF0\x9F\x9A\x80 \xE6\x97\xA5 y", finder);
  EXPECT_EQ(run_tool("qpdf --check '" + pdf + "'").status, 0);
  EXPECT_EQ(words_of(pdf_page_texts(pdf).at(0)), (std::vector<std::string>{"x", "😀", "🚀", "日", "y"}));

  const PdfGeometry g = pdf_geometry(PdfOptions{}, 602);
  const std::vector<std::pair<std::string, double>> at = word_columns(pdf, g.cell);
  ASSERT_EQ(at.size(), 5u);
  const double columns[] = {0, 2, 5, 8, 11};
  for (std::size_t k = 0; k < at.size(); ++k) EXPECT_NEAR(at[k].second, columns[k], 0.02) << at[k].first;

  // The smile's face is embedded beside the listing font, whose regular
  // face gains a third font: the boxes.
  int sans = 0, mono = 0;
  for (const PdfFontRow& f : pdf_fonts(pdf)) {
    sans += f.name.ends_with("+DejaVuSans");
    mono += f.name.ends_with("+DejaVuSansMono");
  }
  EXPECT_EQ(sans, 1);
  EXPECT_EQ(mono, 3);

  // Every character shows: the smile's glyph and the two boxes; the blank
  // between them is blank.
  const GrayImage image = pdf_page_image(pdf, 1, 288);
  ASSERT_GT(image.width, 0);
  EXPECT_GT(dark_cells(image, g, 2, 2), 20);  // the smile
  EXPECT_EQ(dark_cells(image, g, 4, 1), 0);
  EXPECT_GT(dark_cells(image, g, 5, 2), 20);  // the rocket's box
  EXPECT_GT(dark_cells(image, g, 8, 2), 20);  // the CJK character's box
}

TEST(PdfDevice, WithNoFaceForThemMissingCharactersAreBoxesThatCopyOut) {
  FixedFace none;
  const std::string pdf = one_row("boxes", "/* \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE5\x91\xA8\xE7\x90\xB0\xE6\x9D\xB0 */", none);
  EXPECT_EQ(run_tool("qpdf --check '" + pdf + "'").status, 0);
  // No gap between the boxes breaks a word.
  EXPECT_EQ(words_of(pdf_page_texts(pdf).at(0)), (std::vector<std::string>{"/*", "日本語", "周琰杰", "*/"}));
  for (const PdfFontRow& f : pdf_fonts(pdf)) EXPECT_NE(f.name.find("+DejaVuSansMono"), std::string::npos) << f.name;
  const PdfGeometry g = pdf_geometry(PdfOptions{}, 602);
  const GrayImage image = pdf_page_image(pdf, 1, 288);
  for (int col : {3, 5, 7, 10, 12, 14}) EXPECT_GT(dark_cells(image, g, col, 2), 20) << "column " << col;
  EXPECT_EQ(dark_cells(image, g, 9, 1), 0);
}

TEST(PdfDevice, AMarkSitsOnItsBaseAndAWideGlyphIsSqueezedIntoItsColumn) {
  // The fermata (a combining mark) and the reference mark (one column,
  // wider than a column in DejaVu Sans) are not in the listing font.
  FixedFace finder(kDejaVuSans);
  const std::string marked = one_row("mark", "a\xCD\x92" "b \xE2\x80\xBBx", finder);
  const std::string plain = one_row("no-mark", "ab \xE2\x80\xBBx", finder);
  // The mark copies out with its base, the squeezed glyph takes one column.
  EXPECT_EQ(words_of(pdf_page_texts(marked).at(0)), (std::vector<std::string>{"a\u0352b", "※x"}));
  const PdfGeometry g = pdf_geometry(PdfOptions{}, 602);
  const std::vector<std::pair<std::string, double>> at = word_columns(marked, g.cell);
  ASSERT_FALSE(at.empty());
  EXPECT_EQ(at.back().first, "※x");
  EXPECT_NEAR(at.back().second, 3, 0.02);
  // The mark is drawn over the a, above the letter; nothing of it reaches
  // the b.
  const GrayImage with = pdf_page_image(marked, 1, 288), without = pdf_page_image(plain, 1, 288);
  const double base = g.top - g.leading;
  auto above = [&](const GrayImage& image, int col) {
    return image.dark_pixels(g.left + col * g.cell, base + 0.75 * g.leading, g.cell, 0.25 * g.leading, 288,
                             g.page_height);
  };
  EXPECT_EQ(above(without, 0), 0);
  EXPECT_GT(above(with, 0), 5);
  EXPECT_EQ(dark_cells(with, g, 1, 1), dark_cells(without, g, 1, 1));
  // The squeezed glyph stays within its column: the x after it is as it
  // would be alone.
  EXPECT_GT(dark_cells(with, g, 3, 1), 20);
}

TEST(PdfDevice, ACharacterThatShowsNothingHasNoBox) {
  // A variation selector after the heart: the finder has no face for it,
  // and it copies out, but draws nothing.
  FixedFace none;
  const std::string with = one_row("selector", "\xE2\x9D\xA4\xEF\xB8\x8F!", none);
  const std::string without = one_row("no-selector", "\xE2\x9D\xA4!", none);
  EXPECT_EQ(words_of(pdf_page_texts(with).at(0)), (std::vector<std::string>{"❤\uFE0F!"}));
  const PdfGeometry g = pdf_geometry(PdfOptions{}, 602);
  EXPECT_EQ(dark_cells(pdf_page_image(with, 1, 288), g, 0, 3), dark_cells(pdf_page_image(without, 1, 288), g, 0, 3));
}

TEST(PdfDevice, PastTheLastBoxCodeBoxesCopyOutAsTheReplacementCharacter) {
  // 65 537 distinct characters of the planes of CJK Extensions B to G,
  // which no face holds (U+2FFFE and U+2FFFF, which are no characters,
  // left out): the first 65 535 copy out as themselves, the last two as
  // U+FFFD.
  auto char_at = [](int k) { return k < 65534 ? 0x20000 + static_cast<char32_t>(k) : 0x30000 + static_cast<char32_t>(k - 65534); };
  auto utf8 = [](char32_t c) {
    return std::string{static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                       static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  };
  constexpr int kCount = 65537;
  FixedFace none;
  PdfOptions o;
  o.fonts = &none;
  o.char_columns = &char_columns;
  const std::string pdf = make_pdf("many-boxes", [&](PdfDevice& d) {
    std::string text;
    for (int k = 0; k < kCount; ++k) {
      text += utf8(char_at(k));
      if (k % 1024 == 1023 || k == kCount - 1) {
        row(d, text);
        text.clear();
      }
      // Pages of 16 rows: pdftotext reads at most some 50 000 characters
      // of a page.
      if (k % 16384 == 16383 || k == kCount - 1) d.page_end(k / 16384 + 1);
    }
  }, o);
  const std::string out = run_tool("pdftotext -q -raw '" + pdf + "' -").out;
  std::string want;
  for (int k = 0; k < kCount; ++k) want += k < 65535 ? utf8(char_at(k)) : "\xEF\xBF\xBD";
  std::string got;
  for (char c : out)
    if (c != '\n' && c != '\f' && c != ' ') got += c;
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

TEST(PdfDevice, TheFinderIsNotAskedWhileTheListingFontHoldsEveryCharacter) {
  FixedFace finder(kDejaVuSans);
  one_row("no-finder", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x86\x92 \xE2\x9C\x93 int x;", finder);
  EXPECT_EQ(finder.asked, 0);
}

TEST(PdfDevice, ReferencesLinkToThePageTheyName) {
  // Two listings whose pages both start at 1 (a cross-reference per
  // listing) and then a global cross-reference whose pages run on.
  const std::string pdf = make_pdf("links", [](PdfDevice& d) {
    d.listing_begins("A.C");
    small_page(d, 1);   // PDF page 1
    small_page(d, 2);   // 2
    d.xref_begins("Cross-reference of A.C");
    row(d, "value1");
    d.reference(1, 1);
    put(d, "page 1, line 1");
    d.line_end();
    d.reference(2, 4);
    row(d, "page 2, line 4");
    d.page_end(3);      // 3
    d.listing_begins("B.C");
    d.include_begins("B.H");
    small_page(d, 1);   // 4
    d.include_ends();
    small_page(d, 2);   // 5
    d.xref_begins("Cross-reference of B.C");
    d.reference(2, 5);
    put(d, "page 2, line 5");
    d.reference(1, 2);  // two on one row
    row(d, " page 1, line 2");
    d.page_end(3);      // 6
  });
  const std::vector<PdfLink> links = pdf_links(pdf);
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0].on_page, 3);
  EXPECT_EQ(links[0].to_page, 1);
  EXPECT_EQ(links[1].to_page, 2);
  EXPECT_EQ(links[2].on_page, 6);
  EXPECT_EQ(links[2].to_page, 5);
  EXPECT_EQ(links[3].to_page, 4);

  EXPECT_EQ(pdf_outline(pdf), (std::vector<std::string>{"A.C@1", "Cross-reference of A.C@3", "B.C@4", "B.H@4",
                                                        "Cross-reference of B.C@6"}));
  EXPECT_EQ(run_tool("qpdf --check '" + pdf + "'").status, 0);
}

TEST(PdfDevice, AWideOrLongPageIsDrawnSmallerNotCut) {
  PdfOptions o;
  o.columns = 40;
  o.lines = 10;
  const std::string wide(300, 'w');
  const std::string pdf = make_pdf("wide", [&](PdfDevice& d) {
    row(d, wide);
    for (int i = 0; i < 30; ++i) row(d, "row" + std::to_string(i));
    d.page_end(1);
  }, o);
  const ToolResult bbox = run_tool("pdftotext -bbox '" + pdf + "' -");
  // Every word inside the page: no coordinate beyond its width or height.
  const ToolResult size = run_tool("pdfinfo '" + pdf + "'");
  double w = 0, h = 0;
  const std::size_t at = size.out.find("Page size:");
  ASSERT_NE(at, std::string::npos);
  std::sscanf(size.out.c_str() + at, "Page size: %lf x %lf", &w, &h);
  int words = 0;
  for (std::size_t p = 0; (p = bbox.out.find("<word xMin=\"", p)) != std::string::npos; ++p) {
    double x0, y0, x1, y1;
    ASSERT_EQ(std::sscanf(bbox.out.c_str() + p, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0,
                          &y0, &x1, &y1), 4);
    EXPECT_GE(x0, 0);
    EXPECT_GE(y0, 0);
    EXPECT_LE(x1, w);
    EXPECT_LE(y1, h);
    ++words;
  }
  EXPECT_EQ(words, 31);
  EXPECT_NE(bbox.out.find(">" + wide + "<"), std::string::npos);
}

TEST(PdfDevice, AFailedWriteIsReported) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  PdfDevice d(full, {});
  ASSERT_EQ(d.open(), "");
  for (int p = 1; p <= 30; ++p) small_page(d, p);
  EXPECT_FALSE(d.finish());
  EXPECT_TRUE(d.failed());
  std::fclose(full);
}

TEST(PdfDevice, AMissingFontIsAMessage) {
  PdfOptions o;
  o.bold_font = "/nonexistent/Bold.ttf";
  PdfDevice d(stdout, o);
  EXPECT_EQ(d.open(), "Cannot open font /nonexistent/Bold.ttf");
}

TEST(PdfGeometry, TheOrientationGivingTheLargerFontIsChosen) {
  struct Case {
    int columns, lines;
    Paper paper;
    bool landscape;
  };
  const Case cases[] = {
      {132, 66, {"a4", 595, 842}, true},
      {80, 66, {"a4", 595, 842}, false},
      {132, 66, {"letter", 612, 792}, true},
      {80, 60, {"letter", 612, 792}, false},
  };
  for (const Case& c : cases) {
    PdfOptions o;
    o.columns = c.columns;
    o.lines = c.lines;
    o.paper = c.paper;
    const PdfGeometry g = pdf_geometry(o, 602);
    EXPECT_EQ(g.landscape, c.landscape) << c.columns << "x" << c.lines << " " << c.paper.name;
    // The block fits within a quarter inch of every edge.
    EXPECT_GE(g.left, 18 - 1e-9);
    EXPECT_LE(g.left + c.columns * g.cell, g.page_width - 18 + 1e-9);
    EXPECT_LE(g.top, g.page_height - 18 + 1e-9);
    EXPECT_GE(g.top - c.lines * g.leading, 18 - 1e-9);
  }
}

}  // namespace
