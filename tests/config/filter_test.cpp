// The cross-reference filter file: what each kind of line does, the order
// in which lines decide, the pieces of long lines, and the fallbacks when no
// file is found or the heap runs out.

#include "config/filter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <cstdint>
#include <string>
#include <vector>

#include "run/listing.h"
#include "support/test_run.h"

namespace {

// Every test works in its own directory with PATH unset, so only the
// xfilter.tr it writes can be found.
class ConfigFilterTest : public ::testing::Test {
 protected:
  int load(const std::string& text) {
    dir_.write("xfilter.tr", text);
    return load_filter(t_.run.st.filter);
  }
  int accepts(const std::string& name) const { return filter_accepts(t_.run.st.filter, name); }

  // The names of the list from its head, each with its sense.
  std::vector<std::string> chain() const {
    std::vector<std::string> names;
    for (const FilterEntry* e = t_.run.st.filter.filter_list.get(); e; e = e->next.get())
      names.push_back((e->include ? "+" : "-") + e->name);
    return names;
  }

  ScratchDir dir_;
  ScopedEnv path_{"PATH", nullptr};
  TestRun t_;
};

struct FilterCase {
  std::string file;
  std::string name;
  int accepted;
};

class ConfigFilterAccepts : public ConfigFilterTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ConfigFilterAccepts, Answers) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(load(c.file), 1);
  EXPECT_EQ(accepts(c.name), c.accepted) << "name " << c.name << " with the file:\n" << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigFilterAccepts,
    ::testing::Values(
        FilterCase{"!*\n", "main()", 0}, FilterCase{"!*\n", "errno", 0},
        FilterCase{"!*\nmain()\n", "main()", 1}, FilterCase{"!*\nmain()\n", "printf()", 0},
        FilterCase{"!*\nmain()\n", "main", 0},
        // Without a "*" line everything is in anyway.
        FilterCase{"printf()\n", "printf()", 1}, FilterCase{"printf()\n", "errno", 1},
        FilterCase{"!printf()\n", "printf()", 0}, FilterCase{"!printf()\n", "printf", 1},
        // The last of several lines for one name decides, as does the last "*".
        FilterCase{"foo\n!foo\n", "foo", 0}, FilterCase{"!foo\nfoo\n", "foo", 1},
        FilterCase{"*\n!*\n", "x", 0}, FilterCase{"!*\n*\n", "x", 1},
        FilterCase{"!*\nx\n*\n!*\n", "x", 1}, FilterCase{"!*\nx\n*\n!*\n", "y", 0},
        // Names are compared exactly, with case.
        FilterCase{"!*\nMain()\n", "main()", 0}, FilterCase{"!*\nMain()\n", "Main()", 1},
        // A lone "!" names the empty name, which no identifier is.
        FilterCase{"!\n", "x", 1},
        // "#" is a comment only as the first character after the blanks.
        FilterCase{"!#x\n", "#x", 0}, FilterCase{"#x\n", "#x", 1},
        FilterCase{"!*\n#x\n", "#x", 0}, FilterCase{"!*\n  # main()\n", "main()", 0},
        // Blanks and tabs before the line's start and after "!" are skipped;
        // the name ends at the first space character.
        FilterCase{"  \t!  \tfoo  remark\n", "foo", 0}, FilterCase{"!*\n\t errno the error\n", "errno", 1},
        FilterCase{"!*\n\t errno the error\n", "the", 0}, FilterCase{"!*\nmain()\tfoo\n", "foo", 0},
        FilterCase{"  !*\n", "x", 0}, FilterCase{"! *\n", "x", 0}, FilterCase{"!*\n \t*\n", "x", 1},
        // After "*" the rest of the line is ignored.
        FilterCase{"!*\n*foo\n", "x", 1}, FilterCase{"!*\n*foo\n", "*foo", 1},
        FilterCase{"!*foo\n", "x", 0},
        // Blank and empty lines are nothing; the last line needs no line end.
        FilterCase{"\n   \n\t\n!*\n\nmain()", "main()", 1}, FilterCase{"", "x", 1},
        FilterCase{"!*\r\nmain()\r\n", "main()", 1}, FilterCase{"!*\r\nmain()\r\n", "main", 0},
        // A line is read in pieces of 79 characters, each a line of its own.
        FilterCase{"!*\n" + std::string(100, 'a') + "\n", std::string(79, 'a'), 1},
        FilterCase{"!*\n" + std::string(100, 'a') + "\n", std::string(21, 'a'), 1},
        FilterCase{"!*\n" + std::string(100, 'a') + "\n", std::string(100, 'a'), 0},
        FilterCase{"!" + std::string(79, 'c') + "\n", std::string(78, 'c'), 0},
        FilterCase{"!*\n!" + std::string(79, 'c') + "\n", "c", 1},
        // A NUL byte ends the line's text.
        FilterCase{std::string("!*\nab\0cd\n", 9), "ab", 1}));

TEST_F(ConfigFilterTest, ListKeepsReverseFileOrder) {
  EXPECT_EQ(load("a\n!b\n  # c\n*\nc()\n!\n"), 1);
  EXPECT_EQ(chain(), (std::vector<std::string>{"-", "+c()", "-b", "+a"}));
  EXPECT_EQ(t_.run.st.filter.filter_default, 1);
}

TEST_F(ConfigFilterTest, LineOfExactlyOnePieceMakesOneEntry) {
  EXPECT_EQ(load(std::string(79, 'b') + "\n" + std::string(78, 'd') + "\r\n"), 1);
  EXPECT_EQ(chain(), (std::vector<std::string>{"+" + std::string(78, 'd'), "+" + std::string(79, 'b')}));
}

TEST_F(ConfigFilterTest, NoFileAcceptsEveryName) {
  EXPECT_EQ(load_filter(t_.run.st.filter), 0);
  EXPECT_EQ(t_.run.st.filter.filter_loaded, 0);
  EXPECT_EQ(accepts("main()"), 1);
  EXPECT_EQ(t_.err(), "");
}

// Only a regular file is read: a device may never end (/dev/zero gives no
// line end, /dev/urandom names without end) and a FIFO's open waits for a
// writer. The file found decides: the search goes no further, and every
// name is cross-referenced. A directory is no file at all, as before.
TEST_F(ConfigFilterTest, OnlyARegularFileIsRead) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  dir_.write("later/xfilter.tr", "!*\n");
  const std::string path = dir_.path() + "/later";
  ScopedEnv search("PATH", path.c_str());
  for (const char* target : {"/dev/zero", "/dev/urandom", "fifo"}) {
    SCOPED_TRACE(target);
    std::remove("xfilter.tr");
    ASSERT_EQ(symlink(target, "xfilter.tr"), 0);
    EXPECT_EQ(load_filter(t_.run.st.filter), 0);
    EXPECT_EQ(t_.run.st.filter.unusable_path, "xfilter.tr");
    EXPECT_EQ(accepts("x"), 1);
  }
  std::remove("xfilter.tr");
  dir_.write("xfilter.tr/inside", "");
  EXPECT_EQ(load_filter(t_.run.st.filter), 1);  // the one along PATH
  EXPECT_EQ(t_.run.st.filter.unusable_path, "");
  EXPECT_EQ(accepts("x"), 0);
}

TEST_F(ConfigFilterTest, AFilterFileThatIsNoRegularFileIsAWarning) {
  ScopedEnv date("SOURCE_DATE_EPOCH", "567993600");
  ASSERT_EQ(symlink("/dev/zero", "xfilter.tr"), 0);
  t_.run.st.opt.xref_mode = 3;
  std::string arg = "a.c";
  begin_listing(t_.run, arg, 1);
  EXPECT_EQ(t_.err(),
            "\n** Warning! Filter file xfilter.tr is not a regular file. Cross-referencing every name.\n"
            " Printing file A.C\n");
}

TEST_F(ConfigFilterTest, LoadingAgainReplacesTheFormerFilter) {
  EXPECT_EQ(load("!*\nmain()\n"), 1);
  EXPECT_EQ(load("!foo\n"), 1);
  EXPECT_EQ(accepts("x"), 1);
  EXPECT_EQ(accepts("main()"), 1);
  EXPECT_EQ(accepts("foo"), 0);
  EXPECT_EQ(chain(), (std::vector<std::string>{"-foo"}));
}

TEST_F(ConfigFilterTest, FileIsFoundAlongPath) {
  dir_.write("one/readme", "");
  dir_.write("two/XFILTER.TR", "!*\nkeep\n");
  const std::string path = dir_.path() + "/one;;" + dir_.path() + "/two";
  ScopedEnv search("PATH", path.c_str());
  EXPECT_EQ(load_filter(t_.run.st.filter), 1);
  EXPECT_EQ(accepts("keep"), 1);
  EXPECT_EQ(accepts("drop"), 0);
}

TEST_F(ConfigFilterTest, HeapRunningOutDropsTheWholeFilter) {
  t_.run.st.filter.alloc_budget.limit(2);
  EXPECT_EQ(load("!*\none\ntwo\nthree\nfour\n"), 0);
  EXPECT_EQ(t_.run.st.filter.filter_loaded, 0);
  EXPECT_EQ(chain(), std::vector<std::string>{});
  EXPECT_EQ(accepts("one"), 1);
  EXPECT_EQ(accepts("other"), 1);
  EXPECT_EQ(t_.err(), "");
}

TEST_F(ConfigFilterTest, HeapRunningOutAtTheFirstEntryDropsTheFilter) {
  t_.run.st.filter.alloc_budget.limit(0);
  EXPECT_EQ(load("!*\n!one\n"), 0);
  EXPECT_EQ(accepts("one"), 1);
  EXPECT_EQ(accepts("x"), 1);
}

TEST_F(ConfigFilterTest, EntriesWithinTheLimitLoad) {
  t_.run.st.filter.alloc_budget.limit(2);
  EXPECT_EQ(load("!*\none\n*\n!two\n"), 1);
  EXPECT_EQ(accepts("one"), 1);
  EXPECT_EQ(accepts("two"), 0);
  EXPECT_EQ(accepts("x"), 1);
}

// The answer must be the one a walk of the list from its head gives, for
// any mix of lines: a reference walk over the loaded list checks it.
TEST_F(ConfigFilterTest, AnswersAsTheWalkOfTheList) {
  const char* const pool[] = {"a", "b", "main()", "Main()", "x_1", "printf()", "printf", "q"};
  std::uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::string file;
  for (int i = 0; i < 3000; ++i) {
    const std::uint32_t r = next();
    if (r % 17 == 0)
      file += (r & 32) ? "*\n" : "!*\n";
    else
      file += std::string((r & 64) ? "!" : "") + pool[r % 8] + "\n";
  }
  ASSERT_EQ(load(file), 1);
  const FilterState& f = t_.run.st.filter;
  std::vector<std::string> names(std::begin(pool), std::end(pool));
  names.push_back("absent");
  for (const std::string& name : names) {
    int walk = f.filter_default;
    for (const FilterEntry* e = f.filter_list.get(); e; e = e->next.get())
      if (e->name == name) {
        walk = e->include;
        break;
      }
    EXPECT_EQ(accepts(name), walk) << name;
  }
}

TEST_F(ConfigFilterTest, LongListLoadsAndGoesWithoutDeepRecursion) {
  std::string file = "!*\n";
  for (int i = 0; i < 300000; ++i) file += "n" + std::to_string(i) + "\n";
  EXPECT_EQ(load(file), 1);
  EXPECT_EQ(accepts("n0"), 1);
  EXPECT_EQ(accepts("n299999"), 1);
  EXPECT_EQ(accepts("n300000"), 0);
  // Loading again releases the whole former list.
  EXPECT_EQ(load("x\n"), 1);
  EXPECT_EQ(chain(), (std::vector<std::string>{"+x"}));
}

// The file is read by the first listing that cross-references, once a run.
TEST_F(ConfigFilterTest, TheFirstCrossReferencingListingReadsTheFile) {
  ScopedEnv date("SOURCE_DATE_EPOCH", "567993600");
  dir_.write("xfilter.tr", "!*\nkeep\n");
  std::string arg = "a.c";
  t_.run.st.opt.xref_mode = 0;
  begin_listing(t_.run, arg, 1);
  EXPECT_EQ(t_.run.st.filter.filter_read, 0);
  EXPECT_EQ(accepts("drop"), 1);
  t_.run.st.opt.xref_mode = 3;
  begin_listing(t_.run, arg, 2);
  EXPECT_EQ(t_.run.st.filter.filter_read, 1);
  EXPECT_EQ(accepts("drop"), 0);
  // Not read again: a later change of the file is not seen.
  dir_.write("xfilter.tr", "*\n");
  begin_listing(t_.run, arg, 3);
  EXPECT_EQ(accepts("drop"), 0);
  EXPECT_EQ(t_.err(), " Printing file A.C\n Printing file A.C\n Printing file A.C\n");
}

TEST_F(ConfigFilterTest, AFilterDroppedForLackOfMemoryIsAWarning) {
  ScopedEnv date("SOURCE_DATE_EPOCH", "567993600");
  dir_.write("xfilter.tr", "!*\none\ntwo\nthree\n");
  t_.run.st.filter.alloc_budget.limit(2);
  t_.run.st.opt.xref_mode = 3;
  std::string arg = "a.c";
  begin_listing(t_.run, arg, 1);
  EXPECT_EQ(t_.run.st.filter.filter_dropped, 1);
  EXPECT_EQ(accepts("four"), 1);
  EXPECT_EQ(t_.err(),
            "\n** Warning! Out of memory for the filter file. Cross-referencing every name.\n"
            " Printing file A.C\n");
}

}  // namespace
