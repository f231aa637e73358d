// The run as a PDF document, end to end: for the examples and a few real C
// files under several switch sets, the document is valid, holds page for
// page the words of the text listing of the same run, embeds only font
// subsets, links every reference line to the page and line it names, and
// names every listed file in its outline; the same input gives the same
// bytes; a terminal is refused; bad input still gives a valid document.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "cli/common.h"
#include "support/build_bounds.h"
#include "support/pdf_check.h"
#include "support/pdf_tools.h"
#include "support/test_run.h"

namespace {

using namespace cli;
using namespace std::string_literals;

// Every control sequence empty and every graph cell a blank: the text
// listing then holds exactly the words a PDF page shows (the PDF device
// draws the graph as strokes and marks the styles, writing none of these).
// Text is UTF-8 and C the modern dialect in both, as by default in a PDF.
const char* const kPlainConfig =
    "ENCODING = \"UTF-8\"; DIALECT = \"MODERN\";\n"
    "INITIALIZE; NORMAL; BDARK; EDARK; BCNTL; ECNTL;\n"
    "VLINE = 32; TCRNR = 32; BCRNR = 32; HLINE = 32;\n";

struct Listed {
  ProcessResult text, pdf;
  std::string pdf_path;
};

// The example sources and two real headers, copied in under names without
// a '-'.
void put_sources(const ScratchDir& dir) {
  for (const char* name : {"queue.c", "queue.h", "wordfreq.c"}) {
    dir.write(name, read_file(std::string(TARVO_SOURCE_DIR) + "/examples/" + name));
  }
  dir.write("zlib.h", read_file("/usr/include/zlib.h"));
  dir.write("regex.h", read_file("/usr/include/regex.h"));
  dir.write("plain.cnf", kPlainConfig);
}

// The same run twice, as text and as PDF (the PDF kept in the directory),
// the PDF run with pdf_args besides.
Listed list_both(const ScratchDir& dir, std::vector<std::string> args, const std::string& pdf_name,
                 const std::vector<std::string>& pdf_args = {}) {
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"TRCONFIG", dir.path() + "/plain.cnf"});
  o.env.push_back({"INCLUDE", dir.path()});
  o.env.push_back({"PAPERSIZE", "a4"});
  Listed l;
  l.text = run_tarvo(args, o);
  args.insert(args.begin() + static_cast<long>(args.size() / 2), "--pdf");
  args.insert(args.begin(), pdf_args.begin(), pdf_args.end());
  l.pdf = run_tarvo(args, o);
  l.pdf_path = dir.path() + "/" + pdf_name;
  std::FILE* f = std::fopen(l.pdf_path.c_str(), "wb");
  std::fwrite(l.pdf.out.data(), 1, l.pdf.out.size(), f);
  std::fclose(f);
  return l;
}

std::vector<std::string> text_pages(const std::string& listing) {
  std::vector<std::string> pages;
  std::string page;
  for (char c : listing) {
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      page += c;
    }
  }
  if (!words_of(page).empty()) pages.push_back(page);
  return pages;
}

struct SwitchSet {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> files_in_outline;
};

class PdfListing : public ::testing::TestWithParam<SwitchSet> {};

TEST_P(PdfListing, IsTheTextListingDrawn) {
  ScratchDir dir;
  put_sources(dir);
  const Listed l = list_both(dir, GetParam().args, std::string(GetParam().name) + ".pdf");
  ASSERT_EQ(l.text.status, 0) << l.text.err;
  ASSERT_EQ(l.pdf.status, 0) << l.pdf.err;
  // The messages are the text run's, word for word.
  EXPECT_EQ(l.pdf.err, l.text.err);
  ASSERT_TRUE(l.pdf.out.starts_with("%PDF-1.7\n"));
  EXPECT_EQ(check_pdf_structure(l.pdf.out), "");

  const ToolResult check = run_tool("qpdf --check '" + l.pdf_path + "'");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
  // The text goes to a file of the scratch directory: a tool given
  // /dev/null as its output file may replace the device when run as root.
  const ToolResult extract = run_tool("pdftotext '" + l.pdf_path + "' '" + dir.path() + "/extracted.txt'");
  EXPECT_EQ(extract.status, 0);
  EXPECT_EQ(extract.out, "") << "pdftotext warned";

  const std::vector<std::string> want = text_pages(l.text.out);
  const std::vector<std::string> got = pdf_page_texts(l.pdf_path);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t p = 0; p < want.size(); ++p) {
    EXPECT_EQ(words_of(got[p]), words_of(want[p])) << "page " << p + 1;
  }

  // Only embedded subsets: every font row says yes to emb and sub.
  const ToolResult fonts = run_tool("pdffonts '" + l.pdf_path + "'");
  int rows = 0;
  std::size_t at = fonts.out.find("---\n");
  ASSERT_NE(at, std::string::npos) << fonts.out;
  for (std::size_t eol; (eol = fonts.out.find('\n', at + 4)) != std::string::npos; at = eol) {
    const std::vector<std::string> w = words_of(fonts.out.substr(at + 4, eol - at - 4));
    if (w.empty()) continue;
    ++rows;
    ASSERT_GE(w.size(), 8u);
    EXPECT_NE(w[0].find('+'), std::string::npos) << w[0];
    EXPECT_EQ(w[w.size() - 5] + w[w.size() - 4] + w[w.size() - 3], "yesyesyes") << fonts.out;
  }
  EXPECT_GE(rows, 1);

  // Each reference line of the text listing is a link, in the same order,
  // to the page that carries the number named and the line named.
  std::vector<std::pair<std::string, std::string>> named;
  const std::regex reference("page ([0-9]+), line ([0-9]+)");
  for (std::sregex_iterator it(l.text.out.begin(), l.text.out.end(), reference), end; it != end; ++it) {
    named.push_back({(*it)[1], (*it)[2]});
  }
  // A line whose scan came before the lazy page break that put it at the
  // top of the next page is named with the page before (the text listing
  // says so too): the link leads to the page named, and the line is then
  // the first numbered one of the next page.
  auto first_number = [](const std::vector<std::string>& w) -> std::string {
    for (const std::string& x : w) {
      const std::size_t slash = x.find('/');
      // "listing/file", not the header's date.
      if (slash != std::string::npos && slash > 0 && x.find('/', slash + 1) == std::string::npos &&
          x.find_first_not_of("0123456789/") == std::string::npos) {
        return x.substr(0, slash);
      }
    }
    return "";
  };
  // The links to named destinations are the names' (below).
  std::vector<PdfLink> links = pdf_links(l.pdf_path);
  std::erase_if(links, [](const PdfLink& k) { return !k.to_name.empty(); });
  ASSERT_EQ(links.size(), named.size());
  for (std::size_t i = 0; i < links.size(); ++i) {
    const std::size_t to = static_cast<std::size_t>(links[i].to_page);
    ASSERT_GE(to, 1u);
    ASSERT_LE(to, got.size());
    const std::vector<std::string> w = words_of(got[to - 1]);
    const std::string line_number = std::to_string(std::stoi(named[i].second));
    bool footer = false, line = false;
    for (std::size_t k = 0; k < w.size(); ++k) {
      if (w[k] == "Page" && k + 1 < w.size() && w[k + 1] == named[i].first) footer = true;
      if (w[k].starts_with(line_number + "/")) line = true;
    }
    if (!line && to < got.size()) line = first_number(words_of(got[to])) == line_number;
    EXPECT_TRUE(footer && line) << "link " << i << " to page " << named[i].first << ", line " << named[i].second
                                << " leads to PDF page " << links[i].to_page;
  }

  // Each page is labelled with the number its footer printed.
  const std::vector<std::string> labels = pdf_page_labels(l.pdf_path);
  ASSERT_EQ(labels.size(), got.size());
  for (std::size_t p = 0; p < want.size(); ++p) {
    const std::vector<std::string> w = words_of(want[p]);
    const auto footer = std::find(w.rbegin(), w.rend(), "Page");
    ASSERT_TRUE(footer != w.rend() && footer != w.rbegin()) << "page " << p + 1;
    const std::string number = std::to_string(std::stoi(*(footer - 1)));
    EXPECT_TRUE(labels[p] == number || labels[p].ends_with(" " + number)) << labels[p] << " on page " << p + 1;
  }

  const std::vector<std::string> outline = pdf_outline(l.pdf_path);
  for (const std::string& file : GetParam().files_in_outline) {
    bool found = false;
    for (const std::string& e : outline) found = found || e.starts_with(file + "@");
    EXPECT_TRUE(found) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PdfListing,
    // An include is named as written (the PDF reads C as MODERN).
    ::testing::Values(SwitchSet{"plain", {"queue.c", "wordfreq.c"}, {"QUEUE.C", "queue.h", "WORDFREQ.C"}},
                      SwitchSet{"keywords_graph", {"-H", "-G", "zlib.h", "regex.h"}, {"ZLIB.H", "REGEX.H"}},
                      SwitchSet{"xref", {"-H", "-G", "-C", "queue.c", "wordfreq.c"}, {"QUEUE.C", "WORDFREQ.C"}},
                      SwitchSet{"global_xref", {"-CG", "-2", "queue.c", "zlib.h"}, {"QUEUE.C", "ZLIB.H"}}),
    [](const ::testing::TestParamInfo<SwitchSet>& info) { return std::string(info.param.name); });

TEST(PdfRun, TheSameInputGivesTheSameBytes) {
  ScratchDir dir;
  put_sources(dir);
  const Listed a = list_both(dir, {"-H", "-G", "-C", "queue.c"}, "a.pdf");
  const Listed b = list_both(dir, {"-H", "-G", "-C", "queue.c"}, "b.pdf");
  ASSERT_EQ(a.pdf.status, 0);
  EXPECT_TRUE(a.pdf.out == b.pdf.out);
  EXPECT_NE(a.pdf.out.find("/CreationDate (D:19880101000000Z)"), std::string::npos);
}

// Listings that count their pages from 1 each: every label names its
// listing, its cross-reference pages too, so that each label names one
// page; a global cross-reference numbers the pages on through the run, and
// the labels are the numbers alone.
TEST(PdfRun, PageLabelsNameTheListingWhereNumbersRepeat) {
  ScratchDir dir;
  put_sources(dir);
  // The pages of each listing alone, as the text listing has them.
  auto pages_of = [&](const std::vector<std::string>& args) {
    const Listed l = list_both(dir, args, "alone.pdf");
    return static_cast<int>(text_pages(l.text.out).size());
  };
  const int queue = pages_of({"-C", "queue.c"}), wordfreq = pages_of({"-C", "wordfreq.c"});
  std::vector<std::string> want;
  for (int p = 1; p <= queue; ++p) want.push_back("QUEUE.C " + std::to_string(p));
  for (int p = 1; p <= wordfreq; ++p) want.push_back("WORDFREQ.C " + std::to_string(p));
  EXPECT_EQ(pdf_page_labels(list_both(dir, {"-C", "queue.c", "wordfreq.c"}, "each.pdf").pdf_path), want);

  const Listed global = list_both(dir, {"-CG", "queue.c", "wordfreq.c"}, "global.pdf");
  want.clear();
  for (std::size_t p = 1; p <= text_pages(global.text.out).size(); ++p) want.push_back(std::to_string(p));
  EXPECT_EQ(pdf_page_labels(global.pdf_path), want);
}

// Two pages a sheet, asked for by --2up or by PAGES = 2: each half of each
// sheet holds the words of one page of the text listing, in turn through
// the listings; every link leads to the half that holds the page and line
// it names.
struct TwoUp {
  const char* name;
  std::string config;  // besides the plain one
  std::vector<std::string> args;
  std::vector<std::string> pdf_args;  // for the PDF run alone
  bool side_by_side;
};

class PdfTwoUp : public ::testing::TestWithParam<TwoUp> {};

TEST_P(PdfTwoUp, EachHalfHoldsAPageOfTheTextListing) {
  ScratchDir dir;
  put_sources(dir);
  dir.write("plain.cnf", std::string(kPlainConfig) + GetParam().config);
  const Listed l = list_both(dir, GetParam().args, "two-up.pdf", GetParam().pdf_args);
  ASSERT_EQ(l.pdf.status, 0) << l.pdf.err;
  EXPECT_EQ(l.pdf.err, l.text.err);
  EXPECT_EQ(run_tool("qpdf --check '" + l.pdf_path + "'").status, 0);
  EXPECT_EQ(check_pdf_structure(l.pdf.out), "");
  const std::vector<std::string> pages = text_pages(l.text.out);

  // Each text page goes into the next half, whatever listing it is of.
  struct Half {
    int sheet, place;
  };
  std::vector<Half> halves;
  for (std::size_t p = 0; p < pages.size(); ++p) halves.push_back({static_cast<int>(p / 2) + 1, static_cast<int>(p % 2)});
  const int sheet = static_cast<int>((pages.size() + 1) / 2);
  const ToolResult info = run_tool("pdfinfo '" + l.pdf_path + "'");
  double w = 0, h = 0;
  const std::size_t at = info.out.find("Page size:");
  ASSERT_NE(at, std::string::npos);
  std::sscanf(info.out.c_str() + at, "Page size: %lf x %lf", &w, &h);
  EXPECT_EQ(w > h, GetParam().side_by_side);
  EXPECT_NE(info.out.find("Pages:           " + std::to_string(sheet) + "\n"), std::string::npos) << info.out;
  const bool side = GetParam().side_by_side;
  auto half_text = [&](const Half& hf) {
    return pdf_region_text(l.pdf_path, hf.sheet, side ? hf.place * w / 2 : 0, side ? 0 : hf.place * h / 2,
                           side ? w / 2 : w, side ? h : h / 2);
  };
  for (std::size_t p = 0; p < pages.size(); ++p)
    EXPECT_EQ(words_of(half_text(halves[p])), words_of(pages[p])) << "page " << p + 1;

  // Each link: the half it leads to holds the page's footer and the line.
  std::vector<std::pair<int, int>> named;  // page, line
  const std::regex reference("page ([0-9]+), line ([0-9]+)");
  for (std::sregex_iterator it(l.text.out.begin(), l.text.out.end(), reference), end; it != end; ++it)
    named.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
  std::vector<PdfLink> links = pdf_links(l.pdf_path);
  std::erase_if(links, [](const PdfLink& k) { return !k.to_name.empty(); });
  ASSERT_EQ(links.size(), named.size());
  ASSERT_FALSE(links.empty());
  for (std::size_t i = 0; i < links.size(); ++i) {
    const int to_place = side ? (links[i].to_x >= w / 2 - 1 ? 1 : 0) : (links[i].to_y < h / 2 ? 1 : 0);
    const std::vector<std::string> words = words_of(half_text({links[i].to_page, to_place}));
    const std::string footer = std::to_string(named[i].first), line = std::to_string(named[i].second) + "/";
    bool has_footer = false, has_line = false;
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (words[k] == "Page" && k + 1 < words.size() && std::stoi(words[k + 1]) == named[i].first) has_footer = true;
      if (words[k].starts_with(line)) has_line = true;
    }
    EXPECT_TRUE(has_footer && has_line) << "link " << i << " to page " << footer << ", line " << named[i].second;
    // Spot checks keep the run short: every link of the first sheets, then
    // one in eleven.
    if (i > 40) i += 10;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PdfTwoUp,
    ::testing::Values(TwoUp{"landscape_pages_by_argument", "", {"-H", "-G", "-C", "queue.c", "wordfreq.c"}, {"--2up"},
                            false},
                      TwoUp{"portrait_pages_by_configuration", "WIDTH = 80; PAGES = 2;\n",
                            {"-H", "-C", "zlib.h", "queue.c"}, {}, true}),
    [](const ::testing::TestParamInfo<TwoUp>& info) { return std::string(info.param.name); });

// With a cross-reference every use of a name it lists is a link: the link
// covers exactly the name on its row, and leads to the row of the name's
// entry in the cross-reference that lists it (its page, and half of a
// sheet).
struct NameRun {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> pdf_args;
  bool functions_only;
  int at_least;  // name links
};

class PdfNameLinks : public ::testing::TestWithParam<NameRun> {};

TEST_P(PdfNameLinks, LeadFromEachUseToItsEntry) {
  ScratchDir dir;
  put_sources(dir);
  const Listed l = list_both(dir, GetParam().args, "names.pdf", GetParam().pdf_args);
  ASSERT_EQ(l.pdf.status, 0) << l.pdf.err;
  EXPECT_EQ(check_pdf_structure(l.pdf.out), "");
  const std::vector<std::vector<PdfWord>> words = pdf_words(l.pdf_path);
  double page_height = 0;
  {
    const ToolResult info = run_tool("pdfinfo '" + l.pdf_path + "'");
    double w = 0;
    std::sscanf(info.out.c_str() + info.out.find("Page size:"), "Page size: %lf x %lf", &w, &page_height);
  }
  int names = 0;
  for (const PdfLink& k : pdf_links(l.pdf_path)) {
    if (k.to_name.empty()) continue;
    ++names;
    // The destination's name: the cross-reference's number, f or v, the name.
    const std::size_t letter = k.to_name.find_first_not_of("0123456789");
    ASSERT_NE(letter, std::string::npos) << k.to_name;
    const bool function = k.to_name[letter] == 'f';
    const std::string name = k.to_name.substr(letter + 1);
    if (GetParam().functions_only) {
      EXPECT_TRUE(function) << k.to_name;
    }

    // The use: the word under the rectangle holds the name exactly there,
    // and the rectangle is the band of the word's row.
    const double top = page_height - k.rect[3], bottom = page_height - k.rect[1];
    const std::vector<PdfWord>& on = words.at(static_cast<std::size_t>(k.on_page - 1));
    const PdfWord* under = nullptr;
    for (const PdfWord& w : on)
      if (w.x0 <= k.rect[0] + 0.05 && w.x1 >= k.rect[2] - 0.05 && w.y0 >= top - 0.05 && w.y1 <= bottom + 0.05)
        under = &w;
    ASSERT_NE(under, nullptr) << k.to_name << " on page " << k.on_page;
    const double cell = (under->x1 - under->x0) / static_cast<double>(under->text.size());
    const auto from = static_cast<std::size_t>(std::lround((k.rect[0] - under->x0) / cell));
    const auto length = static_cast<std::size_t>(std::lround((k.rect[2] - k.rect[0]) / cell));
    EXPECT_EQ(under->text.substr(from, length), name) << "in " << under->text << " on page " << k.on_page;

    // The entry: on the row just below the destination's top, within its
    // half, the name field.
    ASSERT_GE(k.to_page, 1) << k.to_name;
    const std::string field = name + (function ? "():" : ":");
    bool found = false;
    for (const PdfWord& w : words.at(static_cast<std::size_t>(k.to_page - 1))) {
      const double below = w.y0 - (page_height - k.to_y);
      if (w.text == field && below >= -0.05 && below < bottom - top && w.x0 >= k.to_x) found = true;
    }
    EXPECT_TRUE(found) << k.to_name << " from page " << k.on_page << " leads to page " << k.to_page << " at "
                       << k.to_y;
  }
  EXPECT_GE(names, GetParam().at_least);
  std::printf("[ names    ] %s: %d name links, %zu bytes\n", GetParam().name, names, l.pdf.out.size());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PdfNameLinks,
    ::testing::Values(NameRun{"each_listing", {"-H", "-G", "-C", "queue.c", "wordfreq.c"}, {}, false, 200},
                      NameRun{"global_two_up", {"-CG", "queue.c", "wordfreq.c", "zlib.h"}, {"--2up"}, false, 1000},
                      NameRun{"functions", {"-CF", "-2", "queue.c"}, {}, true, 40}),
    [](const ::testing::TestParamInfo<NameRun>& info) { return std::string(info.param.name); });

// Without --pdf, --2up changes nothing but a warning: it is not taken for
// the switches it holds (-2, two copies).
TEST(PdfRun, TwoUpWithoutPdfChangesNothingButAWarning) {
  ScratchDir dir;
  put_sources(dir);
  ProcessOptions o = plain(dir.path());
  const ProcessResult plain_run = run_tarvo({"queue.c"}, o);
  const ProcessResult two_up = run_tarvo({"--2up", "queue.c"}, o);
  EXPECT_EQ(two_up.status, 0);
  EXPECT_EQ(two_up.out, plain_run.out);
  const std::string warning = "\n** Warning! --2up lays out the sheets of a PDF: without --pdf it changes nothing.\n";
  ASSERT_NE(two_up.err.find(warning), std::string::npos) << two_up.err;
  std::string rest = two_up.err;
  rest.erase(rest.find(warning), warning.size());
  EXPECT_EQ(rest, plain_run.err);
}

TEST(PdfRun, ATerminalIsRefusedBeforeAnythingIsListed) {
  ScratchDir dir;
  put_sources(dir);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  int err_pipe[2];
  ASSERT_EQ(pipe(err_pipe), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int tty = open(slave.c_str(), O_RDWR);
    dup2(tty, 1);
    dup2(err_pipe[1], 2);
    close(err_pipe[0]);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    unsetenv("TRCONFIG");
    execl(TARVO_BINARY, TARVO_BINARY, "-H", "queue.c", "--pdf", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err_pipe[1]);
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = read(err_pipe[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(err, "\n** What? A PDF listing is not for a terminal: send standard output to a file or a pipe." +
                     kAborting);
}

TEST(PdfRun, AFailedWriteEndsAsForText) {
  ScratchDir dir;
  put_sources(dir);
  ProcessOptions o = plain(dir.path());
  o.stdout_mode = StdoutMode::kDevFull;
  const ProcessResult text = run_tarvo({"-H", "-G", "zlib.h"}, o);
  const ProcessResult pdf = run_tarvo({"--pdf", "-H", "-G", "zlib.h"}, o);
  EXPECT_EQ(pdf.status, 1);
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(pdf.err.find("** Uh-Oh! Error on write"), std::string::npos) << pdf.err;
  EXPECT_TRUE(pdf.err.ends_with(kAborting)) << pdf.err;
}

// A PDF reads text as UTF-8 unless the configuration says otherwise: a
// character of two bytes is one character of one column, as in the text
// listing under "UTF-8".
TEST(PdfRun, TextIsUtf8UnlessTheConfigurationSaysOtherwise) {
  ScratchDir dir;
  dir.write("u.c", "/* Gr\xC3\xBC\xC3\x9F" "e x */\n");
  dir.write("bytes.cnf", "ENCODING = \"BYTES\";\n");
  ProcessOptions o = plain(dir.path());
  const ProcessResult utf8 = run_tarvo({"--pdf", "u.c"}, o);
  o.env.push_back({"TRCONFIG", dir.path() + "/bytes.cnf"});
  const ProcessResult bytes = run_tarvo({"--pdf", "u.c"}, o);
  auto words = [&](const ProcessResult& r, const std::string& name) {
    const std::string path = dir.path() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(r.out.data(), 1, r.out.size(), f);
    std::fclose(f);
    return words_of(pdf_page_texts(path).at(0));
  };
  const std::vector<std::string> u = words(utf8, "utf8.pdf");
  const auto at = std::find(u.begin(), u.end(), "Grüße");
  ASSERT_NE(at, u.end());
  ASSERT_GE(u.end() - at, 3);
  EXPECT_EQ(std::vector<std::string>(at, at + 3), (std::vector<std::string>{"Grüße", "x", "*/"}));
  // The bytes encoding shows the high bytes as the printer profiles do.
  const std::vector<std::string> b = words(bytes, "bytes.pdf");
  EXPECT_EQ(std::find(b.begin(), b.end(), "Grüße"), b.end());
  // Each character took one column: "x" stands where the text listing
  // under UTF-8 puts it.
  const ToolResult bbox = run_tool("pdftotext -bbox '" + dir.path() + "/utf8.pdf' -");
  const std::regex x_word("xMin=\"([0-9.]+)\"[^>]*>x</word>"), slash_word("xMin=\"([0-9.]+)\"[^>]*>/\\*</word>");
  std::smatch mx, ms;
  ASSERT_TRUE(std::regex_search(bbox.out, mx, x_word)) << bbox.out.substr(0, 3000);
  ASSERT_TRUE(std::regex_search(bbox.out, ms, slash_word));
  // "/* Grüße x": x is 9 columns right of the "/*"; a column of the
  // landscape A4 page is 4.4 points.
  const double cell = (std::stod(mx[1]) - std::stod(ms[1])) / 9;
  EXPECT_NEAR(cell, 4.36, 0.05);
}

TEST(PdfRun, AnUnknownPaperIsA4WithAWarning) {
  ScratchDir dir;
  put_sources(dir);
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"PAPERSIZE", "Letter"});
  const ProcessResult letter = run_tarvo({"--pdf", "queue.c"}, o);
  EXPECT_NE(letter.out.find("/MediaBox [0 0 792 612]"), std::string::npos);
  o.env.back().second = "napkin";
  const ProcessResult napkin = run_tarvo({"--pdf", "queue.c"}, o);
  EXPECT_EQ(napkin.status, 0);
  // The warning is a line of its own: the progress line after it starts
  // on the next.
  EXPECT_NE(napkin.err.find("\n** Warning! Unknown paper size napkin, using A4.\n Printing file QUEUE.C"),
            std::string::npos)
      << napkin.err;
  EXPECT_NE(napkin.out.find("/MediaBox [0 0 842 595]"), std::string::npos);
}

struct BadSource {
  const char* name;
  std::vector<std::string> args;  // before the file
  std::function<std::string()> make;
};

class PdfBadInput : public ::testing::TestWithParam<BadSource> {};

// What makes a text listing hard makes a valid document too, with a page
// for every page of the text listing, within the bounds of the text run.
TEST_P(PdfBadInput, GivesAValidDocument) {
  ScratchDir dir;
  dir.write("bad.c", GetParam().make());
  // Both runs read text as UTF-8 and C in the modern dialect, the PDF's
  // defaults.
  dir.write("utf8.cnf", "ENCODING = \"UTF-8\"; DIALECT = \"MODERN\";\n");
  std::vector<std::string> args = GetParam().args;
  args.push_back("bad.c");
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"TRCONFIG", dir.path() + "/utf8.cnf"});
  const ProcessResult text = run_tarvo(args, o);
  args.insert(args.begin(), "--pdf");
  const ProcessResult pdf = run_tarvo(args, o);
  EXPECT_EQ(pdf.status, text.status);
  EXPECT_EQ(pdf.err, text.err);
  const std::string path = dir.path() + "/bad.pdf";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(pdf.out.data(), 1, pdf.out.size(), f);
  std::fclose(f);
  const ToolResult check = run_tool("qpdf --check '" + path + "'");
  EXPECT_EQ(check.status, 0) << check.out.substr(0, 2000);
  EXPECT_EQ(check.out.find("WARNING"), std::string::npos);
  EXPECT_EQ(check_pdf_structure(pdf.out), "");
  long pages = 0;
  for (char c : text.out) pages += c == '\f';
  const ToolResult info = run_tool("pdfinfo '" + path + "'");
  const std::size_t at = info.out.find("\nPages:");
  ASSERT_NE(at, std::string::npos) << info.out;
  EXPECT_EQ(std::atol(info.out.c_str() + at + 7), pages) << "pages";
  std::printf("[ bounds   ] %s: %.2f s, %.1f MB peak, %zu bytes of PDF, %ld pages\n", GetParam().name, pdf.seconds,
              static_cast<double>(pdf.peak_rss_kb) / 1024.0, pdf.out.size(), pages);
  EXPECT_LE(static_cast<double>(pdf.peak_rss_kb) / 1024.0, 64 * kBigger + kQuarantineMb);
}

std::string repeated(const std::string& s, std::size_t times) {
  std::string out;
  out.reserve(s.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PdfBadInput,
    ::testing::Values(
        BadSource{"binary", {"-H", "-G"}, [] {
                    std::string s;
                    unsigned x = 12345;
                    for (int i = 0; i < 300000; ++i) {
                      x = x * 1103515245 + 12345;
                      s += static_cast<char>(x >> 23);
                    }
                    return s;
                  }},
        BadSource{"nul_bytes", {"-H"}, [] { return repeated("int a;\0\0 /* \0 */\n"s, 500); }},
        BadSource{"ten_megabyte_line", {"-H", "-G"}, [] { return std::string(10000000, 'x') + "\n"; }},
        BadSource{"nested_braces", {"-G"}, [] { return repeated("{\n", 3000) + repeated("}\n", 3000); }},
        BadSource{"hundred_thousand_pages", {}, [] { return repeated("/* .page */\n", 100000); }},
        BadSource{"utf8_and_stray_bytes", {"-H"}, [] {
                    return repeated("/* Gr\xC3\xBC\xC3\x9F" "e \xE2\x86\x92 \xFF\x80 \xF0\x9F\x98\x80 */ int x;\n", 2000);
                  }}),
    [](const ::testing::TestParamInfo<BadSource>& info) { return std::string(info.param.name); });

// Sixteen megabytes of C with keywords and the brace graph: pages leave as
// they are finished, so memory stays that of one page and the links.
TEST(PdfRun, MemoryStaysBoundedOnALargeRun) {
  ScratchDir dir;
  const std::string one = read_file("/usr/include/zlib.h") + read_file("/usr/include/regex.h");
  dir.write("big.c", repeated(one, 1 + 1000000 / one.size()));  // just over 1 MB
  const ProcessResult r =
      run_tarvo({"--pdf", "-!I", "-H", "-G", "-8", "big.c", "big.c"}, [&] {
        ProcessOptions o = plain(dir.path());
        o.timeout_seconds = 600;
        return o;
      }());
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 500);
  const double mb = static_cast<double>(r.peak_rss_kb) / 1024.0;
  std::printf("[ bounds   ] 16 MB with -H -G: %.2f s, %.1f MB peak\n", r.seconds, mb);
  EXPECT_LE(mb, 64 * kBigger + kQuarantineMb);
}

// What a PDF keeps of its pages does not grow with their number: a million
// pages take the memory of fifty thousand, with a cross-reference too (it
// has no names here, so nothing of its own to keep), and two pages a sheet.
TEST(PdfRun, MemoryDoesNotGrowWithThePages) {
  ScratchDir dir;
  dir.write("few.c", repeated("/* .page */\n", 50000));
  dir.write("many.c", repeated("/* .page */\n", 1000000));
  for (const std::vector<std::string>& switches :
       {std::vector<std::string>{}, std::vector<std::string>{"-C"}, std::vector<std::string>{"--2up"}}) {
    auto peak_mb = [&](const std::string& file) {
      ProcessOptions o = plain(dir.path());
      o.timeout_seconds = 600;
      o.stdout_mode = StdoutMode::kAppend;
      o.stdout_path = "out.pdf";
      std::remove((dir.path() + "/out.pdf").c_str());
      std::vector<std::string> args = {"--pdf"};
      args.insert(args.end(), switches.begin(), switches.end());
      args.push_back(file);
      const ProcessResult r = run_tarvo(args, o);
      EXPECT_EQ(r.status, 0) << r.err.substr(0, 500);
      const double mb = static_cast<double>(r.peak_rss_kb) / 1024.0;
      std::printf("[ bounds   ] --pdf %s %s: %.2f s, %.1f MB peak\n", switches.empty() ? "" : switches[0].c_str(),
                  file.c_str(), r.seconds, mb);
      return mb;
    };
    const double few = peak_mb("few.c");
    const double many = peak_mb("many.c");
    EXPECT_LE(many, 64 * kBigger + kQuarantineMb);
    // The quarantine of a sanitizer build holds what was freed: there only
    // the bound above says anything. Elsewhere the growth is the offsets
    // table filling its blocks in memory (4 MB) before older ones leave.
    if (kQuarantineMb == 0) {
      EXPECT_LE(many - few, 6) << "from 50 000 to 1 000 000 pages";
    }
  }
  std::remove((dir.path() + "/out.pdf").c_str());
}

}  // namespace
