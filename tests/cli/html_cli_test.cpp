// The run as an HTML document, end to end: for the examples and real C
// headers under several switch sets, the document is sound (its structure,
// every link's target, its ids, nothing unescaped), holds page for page the
// text of the text listing of the same run, links every reference to the
// line on the page it names and every use of a listed name to its entry;
// a hostile file lists as plain text; the same input gives the same bytes;
// --pdf with it is refused; a failed write is the text listing's; memory
// stays bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/common.h"
#include "support/build_bounds.h"
#include "support/html_check.h"
#include "support/pdf_tools.h"
#include "support/test_run.h"

namespace {

using namespace cli;
using namespace std::string_literals;

// Every control sequence empty and every graph cell a blank: the text
// listing then holds exactly the characters an HTML page shows (the device
// draws the graph and marks the styles, writing none of these). Text is
// UTF-8 and C the modern dialect in both, as by default under --html.
const char* const kPlainConfig =
    "ENCODING = \"UTF-8\"; DIALECT = \"MODERN\";\n"
    "INITIALIZE; NORMAL; BDARK; EDARK; BCNTL; ECNTL;\n"
    "VLINE = 32; TCRNR = 32; BCRNR = 32; HLINE = 32;\n";

void put_sources(const ScratchDir& dir) {
  for (const char* name : {"queue.c", "queue.h", "wordfreq.c"})
    dir.write(name, read_file(std::string(TARVO_SOURCE_DIR) + "/examples/" + name));
  dir.write("zlib.h", read_file("/usr/include/zlib.h"));
  dir.write("regex.h", read_file("/usr/include/regex.h"));
  dir.write("plain.cnf", kPlainConfig);
  dir.write("narrow.cnf", std::string(kPlainConfig) + "WIDTH = 70; LENGTH = 40;\n");
  dir.write("controls.c",
            "/* .title Controls, tabs, wide and stray bytes */\n"
            "int\tcount;\t/* \x01 \x1b[2J \f */\n"
            "char *s = \"Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac \xff\xfe\";\n"
            "int count2(void) { return count; }\n");
}

struct Listed {
  ProcessResult text, html;
};

// The same run twice, as text and as HTML, with the configuration named.
Listed list_both(const ScratchDir& dir, std::vector<std::string> args, const std::string& config = "plain.cnf") {
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"TRCONFIG", dir.path() + "/" + config});
  o.env.push_back({"INCLUDE", dir.path()});
  o.env.push_back({"PAPERSIZE", "a4"});
  Listed l;
  l.text = run_tarvo(args, o);
  args.insert(args.begin() + static_cast<long>(args.size() / 2), "--html");
  l.html = run_tarvo(args, o);
  return l;
}

// The page element (its id) that holds the byte at.
std::string page_at(const std::string& html, std::size_t at) {
  const std::size_t open = html.rfind("<div class=\"page", at);
  if (open == std::string::npos) return "";
  const std::size_t id = html.find(" id=\"", open);
  const std::size_t end = html.find('>', open);
  if (id == std::string::npos || id > end) return "";
  return html.substr(id + 5, html.find('"', id + 5) - id - 5);
}

std::string without_tags(const std::string& s) { return std::regex_replace(s, std::regex("<[^>]*>"), ""); }

struct SwitchSet {
  const char* name;
  std::vector<std::string> args;
  const char* config;
  std::vector<std::string> files_in_contents;
};

class HtmlListing : public ::testing::TestWithParam<SwitchSet> {};

TEST_P(HtmlListing, IsTheTextListingInPagesWithItsLinks) {
  ScratchDir dir;
  put_sources(dir);
  const Listed l = list_both(dir, GetParam().args, GetParam().config);
  ASSERT_EQ(l.text.status, 0) << l.text.err;
  ASSERT_EQ(l.html.status, 0) << l.html.err;
  // The messages are the text run's, word for word.
  EXPECT_EQ(l.html.err, l.text.err);
  const std::string& html = l.html.out;
  const std::vector<std::string> faults = html_faults(html);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults[0];

  // Page for page, character for character, the text listing.
  const std::vector<std::string> want = pages_of(l.text.out);
  const std::vector<std::string> got = html_page_texts(html);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t p = 0; p < want.size(); ++p) EXPECT_EQ(got[p], want[p]) << "page " << p + 1;

  // Each reference of the text listing is a link, in the same order, to
  // the line it names on the page it names (or, for a line not printed,
  // to the page).
  std::vector<std::string> named;
  const std::regex reference("page [0-9]+, line [0-9]+");
  for (std::sregex_iterator it(l.text.out.begin(), l.text.out.end(), reference), end; it != end; ++it)
    named.push_back(it->str());
  const std::regex link("<a href=\"#([lp])([0-9]+)\\.([0-9]+)(\\.[0-9]+)?\">(page ([0-9]+), line ([0-9]+))</a>");
  std::size_t links = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it, ++links) {
    const std::smatch& m = *it;
    ASSERT_LT(links, named.size());
    EXPECT_EQ(m[5].str(), named[links]);
    const std::string target = m[1].str() + m[2].str() + "." + m[3].str() + m[4].str();
    const std::size_t at = html.find(" id=\"" + target + "\"");
    ASSERT_NE(at, std::string::npos) << target;
    const int page = std::stoi(m[6].str());
    if (m[1] == "l") {
      EXPECT_EQ(std::stoi(m[3].str()), std::stoi(m[7].str())) << m[0];
      const std::string on = page_at(html, at);
      EXPECT_EQ(on.substr(on.find('.') + 1), std::to_string(page)) << m[0] << " leads to a line on " << on;
    } else {
      EXPECT_EQ(std::stoi(m[3].str()), page) << m[0];
    }
  }
  EXPECT_EQ(links, named.size());

  // Each use of a name in the code leads to that name's entry.
  const std::regex use("<a href=\"#([fv][0-9]+)\\.([A-Za-z0-9_]+)\">((?:[^<]|<b>|</b>)*)</a>");
  std::size_t uses = 0;
  const std::string body = html.substr(0, html.find("<nav"));
  for (std::sregex_iterator it(body.begin(), body.end(), use), end; it != end; ++it, ++uses) {
    const std::string name = (*it)[2];
    const std::string text = without_tags((*it)[3]);
    EXPECT_NE(name.find(text), std::string::npos) << "[" << text << "] links to " << name << " in " << (*it)[0];
    const std::string entry = "<span class=\"e\" id=\"" + (*it)[1].str() + "." + name + "\">";
    const std::size_t at = html.find(entry);
    ASSERT_NE(at, std::string::npos) << entry;
    const std::string field = without_tags(html.substr(at + entry.size(), 120));
    EXPECT_NE(field.find(name + ((*it)[1].str()[0] == 'f' ? "():" : ":")), std::string::npos) << field;
  }
  // (Under -S no source line is printed, and no use.)
  const std::vector<std::string>& a = GetParam().args;
  const bool xref = std::any_of(a.begin(), a.end(), [](const std::string& s) { return s.starts_with("-C"); });
  const bool printed = std::find(a.begin(), a.end(), "-S") == a.end();
  EXPECT_EQ(uses > 0, xref && printed);

  // The contents name every file listed, each linking to its first line.
  const std::size_t nav = html.find("<nav");
  ASSERT_NE(nav, std::string::npos);
  for (const std::string& file : GetParam().files_in_contents)
    EXPECT_TRUE(std::regex_search(html.substr(nav), std::regex("<a href=\"#l[0-9]+\\.[0-9]+\">" + file + "</a>")))
        << file;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HtmlListing,
    ::testing::Values(
        // An include is named as written (plain.cnf reads C as MODERN).
        SwitchSet{"plain", {"queue.c", "wordfreq.c"}, "plain.cnf", {"QUEUE.C", "queue.h", "WORDFREQ.C"}},
        SwitchSet{"keywords_graph", {"-H", "-G", "zlib.h", "regex.h"}, "plain.cnf", {"ZLIB.H", "REGEX.H"}},
        SwitchSet{"xref", {"-H", "-G", "-C", "queue.c", "wordfreq.c"}, "plain.cnf", {"QUEUE.C", "WORDFREQ.C"}},
        SwitchSet{"global_xref", {"-CG", "-2", "queue.c", "zlib.h"}, "plain.cnf", {"QUEUE.C", "ZLIB.H"}},
        SwitchSet{"narrow_wraps", {"-H", "-G", "-C", "regex.h", "controls.c"}, "narrow.cnf", {"REGEX.H", "CONTROLS.C"}},
        SwitchSet{"source_suppressed", {"-S", "-C", "wordfreq.c"}, "plain.cnf", {}},
        SwitchSet{"functions_only", {"-CF", "-H", "controls.c", "queue.c"}, "plain.cnf", {"CONTROLS.C"}}),
    [](const ::testing::TestParamInfo<SwitchSet>& info) { return std::string(info.param.name); });

TEST(HtmlRun, AHostileFileListsAsPlainText) {
  ScratchDir dir;
  const std::string name = "x\"><img src=y onerror=alert(1)>.c";
  dir.write(name,
            "/* </pre><script>alert(1)</script> */\n"
            "/* .title </title><script>alert(2)</script> */\n"
            "int x; /* <a href=\"http://evil/\">&amp;</a> */\n");
  dir.write("include.c", "#include \"<style>@import url(http://evil/);</style>.h\"\nint y;\n");
  ProcessOptions o = plain(dir.path());
  const ProcessResult r = run_tarvo({"--html", "-C", "--", name, "include.c"}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> faults = html_faults(r.out);
  EXPECT_TRUE(faults.empty()) << faults[0];
  for (const char* markup : {"<script", "<img", "onerror=", "<a href=\"http", "<style>@"})
    EXPECT_EQ(r.out.find(markup), std::string::npos) << markup;
  // The text is shown as it is.
  std::string pages;
  for (const std::string& p : html_page_texts(r.out)) pages += p;
  for (const char* text : {"</pre><script>alert(1)</script>", "</title><script>alert(2)</script>",
                           "X\"><IMG SRC=Y ONERROR=ALERT(1)>.C", "<a href=\"http://evil/\">&amp;</a>"})
    EXPECT_NE(pages.find(text), std::string::npos) << text;
  EXPECT_NE(r.out.find("<title>X&quot;&gt;&lt;IMG SRC=Y ONERROR=ALERT(1)&gt;.C, INCLUDE.C</title>"), std::string::npos);
}

TEST(HtmlRun, TheSameInputGivesTheSameBytes) {
  ScratchDir dir;
  put_sources(dir);
  const Listed a = list_both(dir, {"-H", "-G", "-C", "queue.c"});
  const Listed b = list_both(dir, {"-H", "-G", "-C", "queue.c"});
  ASSERT_EQ(a.html.status, 0);
  EXPECT_TRUE(a.html.out == b.html.out);
  EXPECT_NE(a.html.out.find("on 01/01/88"), std::string::npos);
}

TEST(HtmlRun, TodaysCAndUtf8UnlessTheConfigurationSaysOtherwise) {
  ScratchDir dir;
  dir.write("a.c", "int x; // don't\n");
  dir.write("classic.cnf", "DIALECT = \"CLASSIC\";\n");
  ProcessOptions o = plain(dir.path());
  const ProcessResult modern = run_tarvo({"--html", "a.c"}, o);
  EXPECT_EQ(modern.status, 0);
  EXPECT_EQ(modern.err.find("mismatched quotes"), std::string::npos) << modern.err;
  o.env.push_back({"TRCONFIG", dir.path() + "/classic.cnf"});
  const ProcessResult classic = run_tarvo({"--html", "a.c"}, o);
  EXPECT_NE(classic.err.find("Apparent mismatched quotes"), std::string::npos) << classic.err;
}

TEST(HtmlRun, WithPdfItIsRefused) {
  ScratchDir dir;
  dir.write("a.c", "int x;\n");
  const ProcessResult r = run_tarvo({"--html", "a.c", "--pdf"}, plain(dir.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "\n** What? --pdf and --html together: a run makes one document, a PDF or an HTML one." + kAborting);
  // Behind "--" both are file names (".c" appended: --html.c).
  dir.write("--html.c", "int y;\n");
  const ProcessResult files = run_tarvo({"--pdf", "--", "--html"}, plain(dir.path()));
  EXPECT_EQ(files.status, 0) << files.err;
}

TEST(HtmlRun, AFailedWriteEndsAsForText) {
  ScratchDir dir;
  dir.write("a.c", std::string(20000, '\n'));
  ProcessOptions o = plain(dir.path());
  o.stdout_mode = StdoutMode::kDevFull;
  const ProcessResult r = run_tarvo({"--html", "a.c"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("** Uh-Oh! Error on write"), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with(kAborting)) << r.err;
}

TEST(HtmlRun, TidyFindsNothingToSay) {
  if (run_tool("command -v tidy").status != 0) GTEST_SKIP() << "tidy is not installed";
  ScratchDir dir;
  put_sources(dir);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-H", "-G", "-C", "queue.c"}, {"-CG", "controls.c", "zlib.h"}, {"-S", "-C", "wordfreq.c"}}) {
    const Listed l = list_both(dir, args);
    const std::string path = dir.path() + "/out.html";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(l.html.out.data(), 1, l.html.out.size(), f);
    std::fclose(f);
    const ToolResult t = run_tool("tidy -q -e '" + path + "' 2>&1");
    EXPECT_EQ(t.status, 0) << args[0] << ": " << t.out;
    EXPECT_EQ(t.out, "") << args[0];
  }
}

// A listing whose page never ends (-S with the source printed from its
// first line: no page ends until the cross-reference) is written as it
// grows, and sixteen megabytes of C with keywords, the graph and the
// cross-reference stay within 64 MB: pages leave as they are finished.
TEST(HtmlRun, MemoryStaysBoundedOnALargeRun) {
  ScratchDir dir;
  const std::string one = read_file("/usr/include/zlib.h") + read_file("/usr/include/regex.h");
  std::string big;
  while (big.size() < 1000000) big += one;
  dir.write("big.c", big);
  dir.write("long.c", "/* .list */\n" + big);
  ProcessOptions o = plain(dir.path());
  o.timeout_seconds = 600;
  const ProcessResult r = run_tarvo({"--html", "-!I", "-H", "-G", "-C", "-8", "big.c", "big.c"}, o);
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 500);
  const double mb = static_cast<double>(r.peak_rss_kb) / 1024.0;
  std::printf("[ bounds   ] 16 MB with -H -G -C: %.2f s, %.1f MB peak, %zu bytes of HTML\n", r.seconds, mb,
              r.out.size());
  EXPECT_LE(mb, 64 * kBigger + kQuarantineMb);
  const ProcessResult l = run_tarvo({"--html", "-S", "-C", "-4", "long.c"}, o);
  EXPECT_EQ(l.status, 0);
  EXPECT_NE(l.out.find("<div class=\"page long\">"), std::string::npos);
  const std::vector<std::string> faults = html_faults(l.out);
  EXPECT_TRUE(faults.empty()) << faults[0];
  const double long_mb = static_cast<double>(l.peak_rss_kb) / 1024.0;
  std::printf("[ bounds   ] 4 MB on one page: %.2f s, %.1f MB peak\n", l.seconds, long_mb);
  EXPECT_LE(long_mb, 64 * kBigger + kQuarantineMb);
}

}  // namespace
