#include "output/pdf/pdf_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "output/text_width.h"
#include "support/pdf_check.h"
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

std::string read_whole(const std::string& path) {
  std::string s;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}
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

// A document far longer than one node of the page tree, whose object
// offsets leave memory: the page tree is written in pieces, the pages come
// in order, and a reference leads to the row of a line the cross-reference
// names (or, for a line no entry named, to the top of its page), however
// far back it stands.
TEST(PdfDevice, ALongDocumentIsWrittenInPieces) {
  constexpr int kPages = 64 * 64 + 200;  // three levels of the page tree
  PdfOptions o;
  o.resident_offset_blocks = 1;
  const std::vector<int> named = {1, 2, 64, 65, 4096, 4097, kPages};
  const std::string pdf = make_pdf("long", [&](PdfDevice& d) {
    d.listing_begins("A.C");
    for (int p = 1; p <= kPages; ++p) {
      row(d, "HEADER");
      d.source_line(static_cast<std::uint16_t>(p));
      row(d, "line " + std::to_string(p));
      if (std::find(named.begin(), named.end(), p) != named.end()) d.source_line_named();
      d.page_end(p);
    }
    d.xref_begins("Cross-reference of A.C");
    for (int p : named) {
      d.reference(p, static_cast<std::uint16_t>(p));
      row(d, "page " + std::to_string(p));
    }
    d.reference(3, 3);  // a line no entry named
    row(d, "page 3");
    d.page_end(kPages + 1);
  }, o);
  const ToolResult check = run_tool("qpdf --check '" + pdf + "'");
  EXPECT_EQ(check.status, 0) << check.out.substr(0, 2000);
  EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out.substr(0, 2000);
  const std::vector<std::string> pages = pdf_page_texts(pdf);
  ASSERT_EQ(pages.size(), static_cast<std::size_t>(kPages + 1));
  for (int p : {1, 64, 65, 4096, 4097, kPages})
    EXPECT_EQ(words_of(pages[static_cast<std::size_t>(p - 1)]),
              (std::vector<std::string>{"HEADER", "line", std::to_string(p)}));

  // The line's row is the second of its page; row 0's top is the block's
  // top.
  const PdfGeometry g = pdf_geometry(o, 602);
  const std::vector<PdfLink> links = pdf_links(pdf);
  ASSERT_EQ(links.size(), named.size() + 1);
  for (std::size_t i = 0; i < named.size(); ++i) {
    EXPECT_EQ(links[i].on_page, kPages + 1);
    EXPECT_EQ(links[i].to_page, named[i]);
    EXPECT_NEAR(links[i].to_y, g.top - g.leading, 0.001) << named[i];
  }
  EXPECT_EQ(links.back().to_page, 3);
  EXPECT_NEAR(links.back().to_y, g.top, 0.001);
  const std::vector<std::string> labels = pdf_page_labels(pdf);
  ASSERT_EQ(labels.size(), pages.size());
  for (std::size_t p = 0; p < labels.size(); ++p) ASSERT_EQ(labels[p], std::to_string(p + 1));
}

// Each page is labelled with its footer's number; when a number stands on
// two pages, every label begins with its listing's name.
TEST(PdfDevice, PagesAreLabelledWithTheirFooterNumbers) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::vector<int>>> listings;  // name, footer numbers
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {"one listing", {{"A.C", {1, 2, 3}}}, {"1", "2", "3"}},
      {"numbers running on", {{"A.C", {1, 2}}, {"B.C", {3, 4}}}, {"1", "2", "3", "4"}},
      {"numbers counted afresh", {{"A.C", {1, 2}}, {"B.C", {1}}, {"C.C", {1, 2}}},
       {"A.C 1", "A.C 2", "B.C 1", "C.C 1", "C.C 2"}},
      {"a copy of the same file", {{"A.C", {1}}, {"A.C", {1}}}, {"A.C 1", "A.C 1"}},
      {"a listing begun at 5", {{"A.C", {5, 6}}}, {"5", "6"}},
  };
  for (const Case& c : cases) {
    const std::string pdf = make_pdf("labels", [&](PdfDevice& d) {
      for (const auto& [name, numbers] : c.listings) {
        d.listing_begins(name);
        for (int n : numbers) {
          row(d, name + " page " + std::to_string(n));
          d.page_end(n);
        }
      }
    });
    EXPECT_EQ(pdf_page_labels(pdf), c.labels) << c.what;
    EXPECT_EQ(run_tool("qpdf --check '" + pdf + "'").status, 0) << c.what;
  }
  // Nothing listed: one blank page, and no labels.
  const std::string blank = make_pdf("blank", [](PdfDevice&) {});
  EXPECT_EQ(pdf_page_labels(blank), std::vector<std::string>{});
}

// A use of a name leads to its entry, through the named destination the
// entry makes; a use that a wrap parts is two links, each on its own row;
// the uses of an entry that never comes still lead somewhere.
TEST(PdfDevice, NamesLinkToTheirEntries) {
  const XrefName count{"count", false, 1}, gone{"gone", false, 1}, main_fn{"main", true, 1};
  const std::string pdf = make_pdf("names", [&](PdfDevice& d) {
    d.listing_begins("A.C");
    put(d, "int ");
    d.name_begins(count);
    put(d, "count");
    d.name_ends();
    row(d, ";");
    put(d, "x = ");
    d.name_begins(count);
    put(d, "coun");
    d.name_ends();
    d.line_end();
    put(d, "    ");
    d.name_begins(count);
    put(d, "t");
    d.name_ends();
    put(d, " + ");
    d.name_begins(gone);
    put(d, "gone");
    d.name_ends();
    put(d, " + ");
    d.name_begins(main_fn);
    put(d, "main");
    d.name_ends();
    row(d, "();");
    d.page_end(1);
    d.entry_dropped(gone);
    d.xref_begins("Functions");
    d.entry(main_fn);
    row(d, "main():  page 1, line 3");
    d.page_end(2);
    d.xref_begins("Variables and Constants");
    row(d, "");
    d.entry(count);
    row(d, "count:  page 1, line 1");
    d.page_end(3);
  });
  PdfFacts facts;
  ASSERT_EQ(check_pdf_structure(read_whole(pdf), &facts), "");
  EXPECT_EQ(facts.named, 3);
  const PdfGeometry g = pdf_geometry(PdfOptions{}, 602);
  const std::vector<PdfLink> links = pdf_links(pdf);
  ASSERT_EQ(links.size(), 5u);
  struct Want {
    const char* name;
    int row, first, last;  // the use's columns
    int to_page, to_row;
  };
  const Want want[] = {{"1vcount", 0, 4, 9, 3, 1}, {"1vcount", 1, 4, 8, 3, 1}, {"1vcount", 2, 4, 5, 3, 1},
                       {"1vgone", 2, 8, 12, 2, 0}, {"1fmain", 2, 15, 19, 2, 0}};
  for (std::size_t i = 0; i < links.size(); ++i) {
    const PdfLink& l = links[i];
    const Want& w = want[i];
    EXPECT_EQ(l.on_page, 1) << i;
    EXPECT_EQ(l.to_name, w.name) << i;
    EXPECT_EQ(l.to_page, w.to_page) << w.name;
    EXPECT_NEAR(l.to_y, g.top - w.to_row * g.leading, 0.001) << w.name;
    // The rectangle: the use's columns on its row's band.
    EXPECT_NEAR(l.rect[0], g.left + w.first * g.cell, 0.001) << i;
    EXPECT_NEAR(l.rect[2], g.left + w.last * g.cell, 0.001) << i;
    EXPECT_NEAR(l.rect[3], g.top - w.row * g.leading, 0.001) << i;
    EXPECT_NEAR(l.rect[1], g.top - (w.row + 1) * g.leading, 0.001) << i;
  }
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

// A page drawn smaller still has its links lead to the line: here a line
// that begins at the foot of a page of three times the rows the paper was
// sized for and runs on over the next page, named only once its last row
// is drawn.
TEST(PdfDevice, ALinkToAPageDrawnSmallerLeadsToItsLine) {
  PdfOptions o;
  o.columns = 40;
  o.lines = 10;
  const std::string pdf = make_pdf("smaller-link", [&](PdfDevice& d) {
    d.listing_begins("A.C");
    for (int r = 0; r < 29; ++r) {
      d.source_line(static_cast<std::uint16_t>(r + 1));
      row(d, "row" + std::to_string(r));
    }
    d.source_line(30);
    row(d, "begun here");
    d.page_end(1);
    row(d, "and ended on the next page");
    d.source_line_named();
    d.page_end(2);
    d.xref_begins("Cross-reference of A.C");
    d.reference(1, 30);
    row(d, "page 1, line 30");
    d.reference(1, 5);  // a line no entry named
    row(d, "page 1, line 5");
    d.page_end(3);
  }, o);
  const PdfGeometry g = pdf_geometry(o, 602);
  const std::vector<PdfLink> links = pdf_links(pdf);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].to_page, 1);
  EXPECT_EQ(links[1].to_page, 1);
  EXPECT_NEAR(links[1].to_y, g.top, 0.001);
  // Where the line's first word stands: the link's top is above it, by
  // less than one of the page's smaller rows.
  const ToolResult bbox = run_tool("pdftotext -f 1 -l 1 -bbox '" + pdf + "' -");
  const std::size_t at = bbox.out.find(">begun<");
  ASSERT_NE(at, std::string::npos) << bbox.out.substr(0, 2000);
  const std::size_t word = bbox.out.rfind("<word ", at);
  double x0 = 0, y0 = 0;
  ASSERT_EQ(std::sscanf(bbox.out.c_str() + word, "<word xMin=\"%lf\" yMin=\"%lf\"", &x0, &y0), 2);
  const double word_top = g.page_height - y0;
  EXPECT_GE(links[0].to_y, word_top - 0.01);
  EXPECT_LT(links[0].to_y - word_top, g.leading * 10 / 30);
}

// An outline entry whose row lies past the rows the paper was sized for,
// on a page drawn smaller, leads to that row where it is drawn, on the
// paper.
TEST(PdfDevice, AnOutlineEntryOnAPageDrawnSmallerLeadsToItsRow) {
  PdfOptions o;
  o.columns = 40;
  o.lines = 10;
  const std::string pdf = make_pdf("smaller-outline", [&](PdfDevice& d) {
    d.listing_begins("A.C");
    for (int r = 0; r < 25; ++r) row(d, "row" + std::to_string(r));
    d.include_begins("B.H");
    row(d, "included");
    for (int r = 0; r < 4; ++r) row(d, "more" + std::to_string(r));
    d.include_ends();
    d.page_end(1);
  }, o);
  EXPECT_EQ(check_pdf_structure(read_whole(pdf)), "");
  // The entry's top, from qpdf's form of the outline: "dest": [page, "/XYZ", x, y, null].
  const ToolResult json = run_tool("qpdf --json=2 --json-key=outlines '" + pdf + "'");
  const std::size_t at = json.out.find("\"title\": \"B.H\"");
  ASSERT_NE(at, std::string::npos) << json.out;
  const std::size_t dest = json.out.rfind("\"/XYZ\",", at);
  ASSERT_NE(dest, std::string::npos);
  double x = -1, y = -1;
  ASSERT_EQ(std::sscanf(json.out.c_str() + dest, "\"/XYZ\", %lf, %lf", &x, &y), 2);
  // Where the row's word stands: the entry's top is above it by less than
  // one of the page's smaller rows (10 rows sized, 30 drawn).
  const ToolResult bbox = run_tool("pdftotext -bbox '" + pdf + "' -");
  const std::size_t w = bbox.out.rfind("<word ", bbox.out.find(">included<"));
  double x0 = 0, y0 = 0;
  ASSERT_EQ(std::sscanf(bbox.out.c_str() + w, "<word xMin=\"%lf\" yMin=\"%lf\"", &x0, &y0), 2);
  const PdfGeometry g = pdf_geometry(o, 602);
  const double word_top = g.page_height - y0;
  EXPECT_GE(y, word_top - 0.01);
  EXPECT_LT(y - word_top, g.leading * 10 / 30);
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

// Two pages a sheet: the pages fill the halves of each sheet in turn, a
// listing going on in the half its predecessor left, as paper is saved; the
// halves hold their own pages' words with a rule between them, and links,
// the outline and the labels lead to the right sheet and half.
TEST(PdfDevice, TwoPagesASheet) {
  struct Arrangement {
    const char* what;
    int columns;
    bool side_by_side;  // portrait pages on a landscape sheet
  };
  // A page of a header, a blank row and three named lines.
  auto source_page = [](PdfDevice& d, const std::string& name, int page, int first_line) {
    row(d, "HEADER " + name + " Page " + std::to_string(page));
    d.line_end();
    for (int n = first_line; n < first_line + 3; ++n) {
      d.source_line(static_cast<std::uint16_t>(n));
      row(d, "   " + std::to_string(n) + " int value" + std::to_string(n) + ";");
      d.source_line_named();
    }
  };
  for (const Arrangement& a : {Arrangement{"portrait pages", 80, true}, Arrangement{"landscape pages", 132, false}}) {
    PdfOptions o;
    o.columns = a.columns;
    o.lines = 66;
    o.pages_per_sheet = 2;
    const std::string pdf = make_pdf("two-up", [&](PdfDevice& d) {
      d.listing_begins("A.C");
      source_page(d, "A.C", 1, 1);
      d.page_end(1);
      source_page(d, "A.C", 2, 4);
      d.page_end(2);
      d.xref_begins("Cross-reference of A.C");
      d.reference(1, 1);
      row(d, "page 1, line 1");
      d.reference(2, 4);
      row(d, "page 2, line 4");
      d.page_end(3);
      d.listing_begins("B.C");
      source_page(d, "B.C", 1, 1);
      d.reference(1, 2);  // a line of the same page
      row(d, "page 1, line 2");
      d.page_end(1);
      d.xref_begins("Cross-reference of B.C");
      d.reference(1, 3);
      row(d, "page 1, line 3");
      d.page_end(2);
    }, o);
    EXPECT_EQ(run_tool("qpdf --check '" + pdf + "'").status, 0) << a.what;
    const PdfGeometry g = pdf_geometry(o, 602);
    EXPECT_EQ(g.landscape, a.side_by_side) << a.what;
    const double w = g.page_width, h = g.page_height;
    ASSERT_EQ(pdf_page_texts(pdf).size(), 3u) << a.what;

    // The sheets: A.C 1 and 2, A.C 3 and B.C 1, B.C 2 alone.
    auto half = [&](int sheet, int place) {
      const double x = a.side_by_side ? place * w / 2 : 0, y = a.side_by_side ? 0 : place * h / 2;
      return words_of(pdf_region_text(pdf, sheet, x, y, a.side_by_side ? w / 2 : w, a.side_by_side ? h : h / 2));
    };
    EXPECT_EQ(half(1, 0), (std::vector<std::string>{"HEADER", "A.C", "Page", "1", "1", "int", "value1;", "2", "int",
                                                    "value2;", "3", "int", "value3;"}))
        << a.what;
    EXPECT_EQ(half(1, 1).at(3), "2") << a.what;
    EXPECT_EQ(half(2, 0).at(0), "page") << a.what;
    EXPECT_EQ(half(2, 1).at(1), "B.C") << a.what;
    EXPECT_EQ(half(3, 0).at(0), "page") << a.what;
    EXPECT_TRUE(half(3, 1).empty()) << a.what;

    // Each link lies in its page's half and leads to the half and row of
    // its line (header, blank, then the lines).
    struct Want {
      int on_sheet, on_place, to_sheet, to_place, row;
    };
    const Want want[] = {{2, 0, 1, 0, 2}, {2, 0, 1, 1, 2}, {2, 1, 2, 1, 3}, {3, 0, 2, 1, 4}};
    const std::vector<PdfLink> links = pdf_links(pdf);
    ASSERT_EQ(links.size(), 4u) << a.what;
    for (std::size_t i = 0; i < 4; ++i) {
      const PdfLink& l = links[i];
      const Want& x = want[i];
      EXPECT_EQ(l.on_page, x.on_sheet) << a.what << " link " << i;
      EXPECT_EQ(l.to_page, x.to_sheet) << a.what << " link " << i;
      EXPECT_NEAR(l.to_x, a.side_by_side ? x.to_place * w / 2 : 0, 0.001) << a.what << " link " << i;
      EXPECT_NEAR(l.to_y, (a.side_by_side ? 0 : -x.to_place * h / 2) + g.top - x.row * g.leading, 0.001)
          << a.what << " link " << i;
      // The rectangle within its half: x0 and x1, or y0 and y1.
      const double lo = a.side_by_side ? x.on_place * w / 2 : (1 - x.on_place) * h / 2;
      const double hi = lo + (a.side_by_side ? w : h) / 2;
      for (int k : {a.side_by_side ? 0 : 1, a.side_by_side ? 2 : 3}) {
        EXPECT_GE(l.rect[k], lo) << a.what << " link " << i;
        EXPECT_LE(l.rect[k], hi) << a.what << " link " << i;
      }
    }
    EXPECT_EQ(pdf_outline(pdf), (std::vector<std::string>{"A.C@1", "Cross-reference of A.C@2", "B.C@2",
                                                          "Cross-reference of B.C@3"}))
        << a.what;
    // A sheet is labelled with its first page's number (and, as numbers
    // repeat, its listing's name).
    EXPECT_EQ(pdf_page_labels(pdf), (std::vector<std::string>{"A.C 1", "A.C 3", "B.C 2"})) << a.what;

    // The rule between the halves: dark dots along the middle of a sheet
    // of two pages, none on the sheet of one.
    auto rule_dots = [&](int sheet) {
      const std::vector<std::string> dots = pdf_page_dots(pdf, sheet);
      if (dots.empty()) return -1;
      int dark = 0;
      const std::size_t along = a.side_by_side ? dots.size() : dots[0].size();
      const std::size_t across = a.side_by_side ? dots[0].size() : dots.size();
      for (std::size_t k = 0; k < along; ++k) {
        // The middle dot row or column, or one to either side of it.
        for (std::size_t mid = across / 2 - 1; mid <= across / 2 + 1; ++mid) {
          const unsigned char v = a.side_by_side ? dots[k][mid] : dots[mid][k];
          if (v < 160) {
            ++dark;
            break;
          }
        }
      }
      return static_cast<int>(100 * dark / along);
    };
    EXPECT_GE(rule_dots(1), 80) << a.what;
    EXPECT_EQ(rule_dots(3), 0) << a.what;
  }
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

// Two pages a sheet: each page fits its half with the margin round it, as
// large as the half allows (it fills the half one way), in whichever
// arrangement gives the larger font.
TEST(PdfGeometry, TwoPagesEachFitTheirHalf) {
  struct Case {
    int columns, lines;
    Paper paper;
    bool side_by_side;
  };
  const Case cases[] = {
      {80, 66, {"a4", 595, 842}, true},
      {132, 66, {"a4", 595, 842}, false},
      {80, 66, {"letter", 612, 792}, true},
      {132, 66, {"letter", 612, 792}, false},
      {200, 20, {"a4", 595, 842}, false},
  };
  for (const Case& c : cases) {
    PdfOptions o;
    o.columns = c.columns;
    o.lines = c.lines;
    o.paper = c.paper;
    o.pages_per_sheet = 2;
    const PdfGeometry g = pdf_geometry(o, 602);
    const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.lines) + " " + c.paper.name;
    EXPECT_EQ(g.places, 2) << what;
    EXPECT_EQ(g.landscape, c.side_by_side) << what;
    const double hw = c.side_by_side ? g.page_width / 2 : g.page_width;
    const double hh = c.side_by_side ? g.page_height : g.page_height / 2;
    EXPECT_NEAR(g.place_dx, c.side_by_side ? hw : 0, 1e-9) << what;
    EXPECT_NEAR(g.place_dy, c.side_by_side ? 0 : -hh, 1e-9) << what;
    // The first page's block, in the first half (the left, or the top).
    const double half_bottom = c.side_by_side ? 0 : hh;
    const double width = c.columns * g.cell, height = c.lines * g.leading;
    EXPECT_GE(g.left, 18 - 1e-9) << what;
    EXPECT_LE(g.left + width, hw - 18 + 1e-9) << what;
    EXPECT_LE(g.top, half_bottom + hh - 18 + 1e-9) << what;
    EXPECT_GE(g.top - height, half_bottom + 18 - 1e-9) << what;
    const bool fills = std::fabs(width - (hw - 36)) < 1e-6 || std::fabs(height - (hh - 36)) < 1e-6;
    EXPECT_TRUE(fills) << what;
  }
}

}  // namespace
