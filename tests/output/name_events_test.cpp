// The uses of listed names and their entries as a device that links them
// sees them: each use around exactly its name's text on its row, parted by
// a wrap, keywords inside it, tabs before it; only the names the
// cross-reference will list; entries numbered by their cross-reference;
// and the entries of a cross-reference that is never listed said dropped.
#include "output/device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run/driver.h"
#include "support/test_run.h"

namespace {

std::string key(const XrefName& n) {
  return std::string(n.function ? "f" : "v") + std::to_string(n.xref) + ":" + std::string(n.name);
}

// The listing as one text: its bytes, "\n" per line end, "\f" per page end,
// the sequences in braces, and (when names are wanted) "<key>" .. "</>"
// round each use and "@key@" where an entry begins.
struct NameLog final : ListingDevice {
  explicit NameLog(bool names = true) : names_(names) {}
  std::string log;
  std::vector<std::string> dropped;
  // The flush that fails (counted from 1), 0 for none.
  int fail_flush = 0;
  int flushes = 0;

  bool wants_names() const override { return names_; }
  void text(const char* p, std::size_t n) override { log.append(p, n); }
  void sequence(Sequence s) override {
    switch (s) {
      case Sequence::BeginDark: log += "{B}"; break;
      case Sequence::EndDark: log += "{/B}"; break;
      case Sequence::BeginControl: log += "{C}"; break;
      case Sequence::EndControl: log += "{/C}"; break;
      case Sequence::HLine: log += '-'; break;
      case Sequence::VLine: log += '|'; break;
      case Sequence::TopCorner: log += ','; break;
      case Sequence::BottomCorner: log += '`'; break;
      default: break;
    }
  }
  void overstrike(char c) override { log += c; }
  void line_end() override { log += '\n'; }
  void page_end(std::int32_t) override { log += '\f'; }
  void name_begins(const XrefName& n) override {
    EXPECT_FALSE(open_) << "a use begun inside another";
    open_ = true;
    log += "<" + key(n) + ">";
  }
  void name_ends() override {
    EXPECT_TRUE(open_) << "a use ended that never began";
    open_ = false;
    log += "</>";
  }
  void entry(const XrefName& n) override { log += "@" + key(n) + "@"; }
  void entry_dropped(const XrefName& n) override { dropped.push_back(key(n)); }
  bool flush() override { return ++flushes != fail_flush; }
  bool failed() const override { return false; }

 private:
  bool names_;
  bool open_ = false;
};

// Runs the arguments in a scratch directory holding the files, with the
// configuration text (none when empty) and no search variables.
struct NameRun {
  std::map<std::string, std::string> files;
  std::string config;
  int fail_flush = 0;

  NameLog run(const std::vector<std::string>& args, bool names = true) const {
    ScratchDir dir;
    for (const auto& [name, text] : files) dir.write(name, text);
    if (!config.empty()) dir.write("t.cnf", config);
    ScopedEnv date("SOURCE_DATE_EPOCH", "567993600");
    ScopedEnv include("INCLUDE", nullptr);
    ScopedEnv einclude("EINCLUDE", nullptr);
    ScopedEnv trconfig("TRCONFIG", config.empty() ? "none.cnf" : "t.cnf");
    TestRun t;
    NameLog log(names);
    log.fail_flush = fail_flush;
    t.run.output.listing.use(log);
    run_arguments(t.run, args);
    t.run.output.listing.use(t.run.output.text_device);
    return log;
  }
};

// The rows of a log.
std::vector<std::string> rows(const std::string& log) {
  std::vector<std::string> out;
  std::stringstream in(log);
  for (std::string row; std::getline(in, row, '\n');) out.push_back(row);
  return out;
}

// The row that holds the text, "" when none does.
std::string row_with(const std::string& log, const std::string& text) {
  for (const std::string& r : rows(log))
    if (r.find(text) != std::string::npos) return r;
  return "";
}

// The keys of every use in the log, in order.
std::vector<std::string> uses(const std::string& log) {
  std::vector<std::string> out;
  static const std::regex kUse("<([fv][0-9]+:[A-Za-z0-9_]+)>");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), kUse); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

const char* const kCounter =
    "int count;\n"
    "int main(void) { return count + helper(count); }\n";

TEST(NameEvents, EachUseStandsAroundItsNameAndEachEntryBeginsItsNameField) {
  NameRun r;
  r.files["a.c"] = kCounter;
  const NameLog log = r.run({"-C", "a.c"});
  EXPECT_NE(row_with(log.log, "1/1").find("int <v1:count>count</>;"), std::string::npos) << log.log;
  // Keywords are no names; a name used twice on a line is linked twice,
  // though it counts once in the cross-reference.
  EXPECT_NE(row_with(log.log, "2/2").find("int <f1:main>main</>(void) { return <v1:count>count</> + "
                                          "<f1:helper>helper</>(<v1:count>count</>); }"),
            std::string::npos)
      << log.log;
  // The entry event comes behind the margin, before the right-aligned name
  // field, on each symbol's first reference line only.
  EXPECT_NE(log.log.find("     @f1:helper@" + std::string(14, ' ') + "helper():  page 001, line 2;"), std::string::npos)
      << log.log;
  EXPECT_NE(log.log.find("@f1:main@"), std::string::npos);
  EXPECT_NE(log.log.find("@v1:count@"), std::string::npos);
  EXPECT_EQ(uses(log.log).size(), 5u);
  EXPECT_TRUE(log.dropped.empty());
}

TEST(NameEvents, NoUsesForADeviceThatDoesNotAskOrWithoutTheCrossReference) {
  NameRun r;
  r.files["a.c"] = kCounter;
  const NameLog without = r.run({"-C", "a.c"}, false);
  EXPECT_EQ(without.log.find('<'), std::string::npos);
  // The entries are said to every device.
  EXPECT_NE(without.log.find("@f1:main@"), std::string::npos);
  const NameLog plain = r.run({"a.c"});
  EXPECT_EQ(plain.log.find('<'), std::string::npos);
  EXPECT_EQ(plain.log.find('@'), std::string::npos);
}

// Which names are uses follows what the cross-reference lists.
struct ListedCase {
  const char* label;
  std::vector<std::string> switches;
  bool filter;  // xfilter.tr leaves count out
  std::vector<std::string> expected;
};

class NameEventsListed : public ::testing::TestWithParam<ListedCase> {};

TEST_P(NameEventsListed, UsesAreTheNamesTheCrossReferenceLists) {
  const ListedCase& c = GetParam();
  NameRun r;
  r.files["a.c"] = kCounter;
  if (c.filter) r.files["xfilter.tr"] = "!count\n";
  std::vector<std::string> args = c.switches;
  args.push_back("a.c");
  // The filter is looked for along PATH: the scratch directory is the
  // current one, and a name that holds no directory is tried there first.
  const NameLog log = r.run(args);
  EXPECT_EQ(uses(log.log), c.expected) << log.log;
  // Every use names an entry of the cross-reference listed.
  for (const std::string& u : uses(log.log)) EXPECT_NE(log.log.find("@" + u + "@"), std::string::npos) << u;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameEventsListed,
    ::testing::Values(
        ListedCase{"both", {"-C"}, false, {"v1:count", "f1:main", "v1:count", "f1:helper", "v1:count"}},
        ListedCase{"functions", {"-CF"}, false, {"f1:main", "f1:helper"}},
        ListedCase{"variables", {"-CV"}, false, {"v1:count", "v1:count", "v1:count"}},
        ListedCase{"filtered", {"-C"}, true, {"f1:main", "f1:helper"}}),
    [](const ::testing::TestParamInfo<ListedCase>& info) { return std::string(info.param.label); });

TEST(NameEvents, TabsBeforeANameMoveItsUseAndTheGraphDrawsOverTheIndentation) {
  NameRun r;
  r.files["a.c"] = "int f(void)\n{\n\tint count;\n\t\tcount = 2;\n}\n";
  // TABSTOPS 3: one tab is three columns, two are six.
  const NameLog log = r.run({"-C", "a.c"});
  EXPECT_NE(row_with(log.log, "3/3").find("3/3" + std::string(4 + 3, ' ') + "int <v1:count>count</>;"),
            std::string::npos)
      << log.log;
  EXPECT_NE(row_with(log.log, "4/4").find("4/4" + std::string(4 + 6, ' ') + "<v1:count>count</> = 2;"),
            std::string::npos)
      << log.log;
  const NameLog graph = r.run({"-C", "-G", "a.c"});
  // The graph (DEPTH 8 cells, one of them the level's line) takes the
  // indentation's six columns and a blank; the use follows it.
  EXPECT_NE(row_with(graph.log, "4/4").find("4/4    |" + std::string(7 + 6 + 1, ' ') + "<v1:count>count</> = 2;"),
            std::string::npos)
      << graph.log;
}

TEST(NameEvents, AKeywordInsideANameEndsBeforeTheUse) {
  NameRun r;
  // The classic dialect marks the "int" of my_int: a word is a run of letters.
  r.files["a.c"] = "my_int = int_x;\n";
  const NameLog log = r.run({"-C", "-H", "a.c"});
  EXPECT_NE(row_with(log.log, "1/1").find("<v1:my_int>my_{B}int{/B}</> = <v1:int_x>{B}int{/B}_x</>;"),
            std::string::npos)
      << log.log;
}

TEST(NameEvents, AWrapPartsAUseIntoOneOnEachRow) {
  NameRun r;
  // WIDTH 61 holds 59 columns: the margin and the prefix take 16, the text
  // 43 (columns 16 to 58).
  r.config = "WIDTH = 61;\n";
  const std::string name(30, 'a');
  const std::string keyword_name = "x_int";
  // The first name begins in column 36 and fills the row's last 23
  // columns; on the next row the "int" of the second begins in the last
  // column, behind a number (no name) that fills the columns before it.
  r.files["a.c"] = std::string(20, ' ') + name + " " + std::string(31, '1') + " " + keyword_name + ";\n";
  const NameLog log = r.run({"-C", "-H", "a.c"});
  const std::vector<std::string> all = rows(log.log);
  std::size_t first = 0;
  while (first < all.size() && all[first].find("1/1") == std::string::npos) ++first;
  ASSERT_LT(first + 2, all.size()) << log.log;
  EXPECT_NE(all[first].find("<v1:" + name + ">" + std::string(23, 'a') + "</>"), std::string::npos) << log.log;
  EXPECT_EQ(all[first + 1], std::string(16, ' ') + "<v1:" + name + ">" + std::string(7, 'a') + "</> " +
                                std::string(31, '1') + " <v1:x_int>x_{B}i{/B}</>")
      << log.log;
  EXPECT_EQ(all[first + 2], std::string(16, ' ') + "<v1:x_int>{B}nt{/B}</>;") << log.log;
}

TEST(NameEvents, UnderUtf8TheUsesFollowWideCharacters) {
  NameRun r;
  r.config = "ENCODING = \"UTF-8\"; DIALECT = \"MODERN\";\n";
  r.files["a.c"] = "char *s = \"\xe6\x97\xa5\xe6\x9c\xac\"; int count = 1;\n";
  const NameLog log = r.run({"-C", "-H", "a.c"});
  EXPECT_NE(row_with(log.log, "1/1")
                .find("{B}char{/B} *<v1:s>s</> = \"\xe6\x97\xa5\xe6\x9c\xac\"; {B}int{/B} <v1:count>count</> = 1;"),
            std::string::npos)
      << log.log;
}

TEST(NameEvents, IncludeFilesLinkTheirNamesAndEachCrossReferenceHasItsNumber) {
  NameRun r;
  r.files["a.c"] = "#include \"d.h\"\nint f(void) { return shared; }\n";
  r.files["d.h"] = "extern int shared;\n";
  r.files["b.c"] = "int g(void) { return shared; }\n";
  // Each listing its own cross-reference: numbers 1 and 2.
  const NameLog each = r.run({"-C", "a.c", "b.c"});
  EXPECT_NE(row_with(each.log, "2/1").find("extern int <v1:shared>shared</>;"), std::string::npos) << each.log;
  EXPECT_NE(row_with(each.log, "3/2").find("<v1:shared>shared</>"), std::string::npos) << each.log;
  EXPECT_NE(row_with(each.log, "1/1    int <f2:g>").find("<v2:shared>shared</>"), std::string::npos) << each.log;
  EXPECT_NE(each.log.find("@v1:shared@"), std::string::npos);
  EXPECT_NE(each.log.find("@v2:shared@"), std::string::npos);
  // One for the run: every use and entry under number 1, the entries once,
  // after the last listing.
  const NameLog global = r.run({"-CG", "a.c", "b.c"});
  EXPECT_NE(row_with(global.log, "int <f1:g>").find("<v1:shared>shared</>"), std::string::npos) << global.log;
  const std::size_t entry = global.log.find("@v1:shared@");
  ASSERT_NE(entry, std::string::npos);
  EXPECT_EQ(global.log.find("@v1:shared@", entry + 1), std::string::npos);
  EXPECT_GT(entry, global.log.find("<f1:g>"));
}

TEST(NameEvents, LinesNotPrintedHoldNoUses) {
  NameRun r;
  r.files["a.c"] = "int shown; /* .nolist */\nint hidden;\n/* .list */ int again;\n";
  const NameLog log = r.run({"-C", "a.c"});
  EXPECT_EQ(uses(log.log), (std::vector<std::string>{"v1:shown", "v1:again"})) << log.log;
  // The name still has its entry.
  EXPECT_NE(log.log.find("@v1:hidden@"), std::string::npos);
}

TEST(NameEvents, AnAbandonedListingsEntriesAreDropped) {
  NameRun r;
  r.files["a.c"] = "int one;\nint two;\nint three;\n";
  r.files["b.c"] = "int four;\n";
  // The third line of a.c is not written: a.c is abandoned, its
  // cross-reference never listed, and b.c goes on with its own.
  r.fail_flush = 3;
  const NameLog log = r.run({"-C", "a.c", "b.c"});
  EXPECT_EQ(log.dropped, (std::vector<std::string>{"v1:one", "v1:three", "v1:two"})) << log.log;
  EXPECT_NE(log.log.find("@v2:four@"), std::string::npos);
  EXPECT_EQ(log.log.find("@v1:"), std::string::npos);
  // The last listing abandoned (b.c's line and its reference line are
  // written, then a.c's first line; its second is not): its entries are
  // dropped at the end of the run.
  r.fail_flush = 4;
  const NameLog last = r.run({"-C", "b.c", "a.c"});
  EXPECT_EQ(last.dropped, (std::vector<std::string>{"v2:one", "v2:two"})) << last.log;
}

// With the markers of uses taken out, a listing is the same whether or not
// the device asked for names (but for the empty bold a wrap right behind a
// keyword leaves on the continuation row); every use holds exactly its
// name's text; and every use names an entry that the listing prints.
TEST(NameEvents, NamesChangeNothingElseOverTheExamples) {
  const std::string examples = std::string(TARVO_SOURCE_DIR) + "/examples/";
  NameRun r;
  for (const char* f : {"queue.c", "queue.h", "wordfreq.c", "xfilter.tr"}) {
    std::ifstream in(examples + f, std::ios::binary);
    r.files[f] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::vector<std::string> configs = {"", "WIDTH = 61; TABSTOPS = 8;\n",
                                            "ENCODING = \"UTF-8\"; DIALECT = \"MODERN\"; WIDTH = 70;\n"};
  const std::vector<std::vector<std::string>> switch_sets = {
      {"-C"}, {"-C", "-H", "-G"}, {"-CF", "-H"}, {"-CV", "-G"}, {"-CG", "-H", "-G"}};
  static const std::regex kMarker("<[fv][0-9]+:[A-Za-z0-9_]+>|</>");
  static const std::regex kUseText("<([fv][0-9]+):([A-Za-z0-9_]+)>((?:[^<]|<(?!/>))*?)</>");
  static const std::regex kBold("\\{/?B\\}");
  for (const std::string& config : configs) {
    r.config = config;
    for (const auto& switches : switch_sets) {
      std::vector<std::string> args = switches;
      args.insert(args.end(), {"queue.c", "wordfreq.c"});
      const NameLog with = r.run(args);
      const NameLog without = r.run(args, false);
      const std::string label = config + " " + switches[0];
      std::string stripped = std::regex_replace(with.log, kMarker, "");
      std::string plain = without.log;
      for (std::string* s : {&stripped, &plain})
        for (std::size_t at; (at = s->find("{B}{/B}")) != std::string::npos;) s->erase(at, 7);
      EXPECT_EQ(stripped, plain) << label;
      std::size_t count = 0;
      for (auto it = std::sregex_iterator(with.log.begin(), with.log.end(), kUseText); it != std::sregex_iterator();
           ++it, ++count) {
        const std::string name = (*it)[2];
        const std::string text = std::regex_replace(std::string((*it)[3]), kBold, "");
        // A use parted by a wrap holds a part of the name on each row.
        EXPECT_NE(name.find(text), std::string::npos) << label << ": " << text << " of " << name;
        EXPECT_NE(with.log.find("@" + std::string((*it)[1]) + ":" + name + "@"), std::string::npos)
            << label << ": " << name;
      }
      EXPECT_GT(count, 10u) << label;
      EXPECT_TRUE(with.dropped.empty()) << label;
    }
  }
}

}  // namespace
