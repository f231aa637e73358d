// search_open: the name as given first, then each directory that the
// variable lists, in order. Every fixture lays out real directories under a
// scratch directory and names them in the variables.

#include "config/search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/text_file.h"
#include "support/test_run.h"

namespace {

class SearchOpen : public ::testing::Test {
 protected:
  // The first line of the file that the search opens, or "<none>".
  std::string found(const std::string& name, const char* variable) {
    TextFile f;
    host_.clear();
    if (!search_open(f, name, variable, &host_)) {
      EXPECT_FALSE(f.is_open());
      return "<none>";
    }
    char buf[80];
    std::size_t len = 0;
    if (!f.read_line(buf, 79, len)) return "<empty>";
    return std::string(buf, len);
  }
  std::string in(const std::string& relative) const { return dir_.path() + "/" + relative; }

  ScratchDir dir_;
  std::string host_;
};

TEST_F(SearchOpen, TheCurrentDirectoryWinsOverTheListedOnes) {
  dir_.write("inc/stdio.h", "listed\n");
  dir_.write("stdio.h", "here\n");
  ScopedEnv env("INCLUDE", in("inc").c_str());
  EXPECT_EQ(found("stdio.h", "INCLUDE"), "here");
  EXPECT_EQ(host_, "stdio.h");
}

TEST_F(SearchOpen, EmptyEntriesAreSkippedAndTheRestTriedInOrder) {
  // C:\INC\;;D:\LIB with the file only in the second directory.
  dir_.write("c_inc/other.h", "");
  dir_.write("d_lib/stdio.h", "from d\n");
  const std::string value = ";" + in("c_inc") + "\\;;" + in("d_lib") + ";";
  ScopedEnv env("INCLUDE", value.c_str());
  EXPECT_EQ(found("stdio.h", "INCLUDE"), "from d");
  EXPECT_EQ(host_, in("d_lib/stdio.h"));
  // With the file in the first directory too, the first entry is taken,
  // its trailing backslash serving as the separator.
  dir_.write("c_inc/stdio.h", "from c\n");
  EXPECT_EQ(found("stdio.h", "INCLUDE"), "from c");
  EXPECT_EQ(host_, in("c_inc/stdio.h"));
}

TEST_F(SearchOpen, ADirectoryPartIsTriedUnderEachEntry) {
  dir_.write("c_inc/stat.h", "wrong\n");
  dir_.write("d_lib/sys/stat.h", "sys of d\n");
  const std::string value = in("c_inc") + "\\;;" + in("d_lib");
  ScopedEnv env("INCLUDE", value.c_str());
  EXPECT_EQ(found("sys\\stat.h", "INCLUDE"), "sys of d");
  EXPECT_EQ(host_, in("d_lib/sys/stat.h"));
  // In the current directory first, when it is there.
  dir_.write("sys/stat.h", "local sys\n");
  EXPECT_EQ(found("sys\\stat.h", "INCLUDE"), "local sys");
}

TEST_F(SearchOpen, TheFirstListedDirectoryWins) {
  dir_.write("one/x.h", "one\n");
  dir_.write("two/x.h", "two\n");
  const std::string value = in("two") + ";" + in("one");
  ScopedEnv env("EINCLUDE", value.c_str());
  EXPECT_EQ(found("x.h", "EINCLUDE"), "two");
}

TEST_F(SearchOpen, TwoSearchesInARowTryTheSameDirectories) {
  dir_.write("a/first.h", "first\n");
  dir_.write("b/second.h", "second\n");
  const std::string value = in("a") + ";" + in("b");
  ScopedEnv env("INCLUDE", value.c_str());
  EXPECT_EQ(found("second.h", "INCLUDE"), "second");
  EXPECT_EQ(found("second.h", "INCLUDE"), "second");
  EXPECT_EQ(found("first.h", "INCLUDE"), "first");
  EXPECT_STREQ(std::getenv("INCLUDE"), value.c_str());
}

TEST_F(SearchOpen, AVariableNamedInLowerCaseFindsTheUpperCaseOne) {
  dir_.write("lib/y.h", "y\n");
  ScopedEnv upper("MYPATH", in("lib").c_str());
  ScopedEnv lower("mypath", nullptr);
  EXPECT_EQ(found("y.h", "myPath"), "y");
}

TEST_F(SearchOpen, NothingFoundWhenTheVariableListsNoDirectory) {
  dir_.write("lib/z.h", "z\n");
  {
    ScopedEnv env("INCLUDE", nullptr);
    EXPECT_EQ(found("z.h", "INCLUDE"), "<none>");
  }
  for (const char* value : {"", ";", ";;;", ":", ";:;"}) {
    ScopedEnv env("INCLUDE", value);
    EXPECT_EQ(found("z.h", "INCLUDE"), "<none>") << '"' << value << '"';
  }
  ScopedEnv env("INCLUDE", in("nowhere").c_str());
  EXPECT_EQ(found("z.h", "INCLUDE"), "<none>");
}

TEST_F(SearchOpen, OnlyABackslashCountsAsTheEntrysSeparator) {
  // An entry ending in '/' still gets a '\'. A ':' ends the entry before
  // it, so a drive prefix is an entry of its own: A: and x.h give A\x.h.
  dir_.write("A/x.h", "drive\n");
  dir_.write("slash/w.h", "slash\n");
  {
    ScopedEnv env("INCLUDE", "A:");
    EXPECT_EQ(found("x.h", "INCLUDE"), "drive");
    EXPECT_EQ(host_, "A/x.h");
  }
  const std::string value = in("slash") + "/";
  ScopedEnv env("INCLUDE", value.c_str());
  EXPECT_EQ(found("w.h", "INCLUDE"), "slash");
  EXPECT_EQ(host_, in("slash") + "//w.h");
}

TEST_F(SearchOpen, ColonsAndSemicolonsBothSeparateEntries) {
  // PATH=/usr/bin:/bin as this host writes it, and both kinds in one list.
  dir_.write("one/a.h", "one\n");
  dir_.write("two/b.h", "two\n");
  dir_.write("three/c.h", "three\n");
  const std::string value = in("one") + ":" + in("two") + ";;" + in("three") + "::";
  ScopedEnv env("INCLUDE", value.c_str());
  EXPECT_EQ(found("a.h", "INCLUDE"), "one");
  EXPECT_EQ(host_, in("one") + "/a.h");
  EXPECT_EQ(found("b.h", "INCLUDE"), "two");
  EXPECT_EQ(found("c.h", "INCLUDE"), "three");
  EXPECT_EQ(host_, in("three") + "/c.h");
}

TEST_F(SearchOpen, ADirectoryOfTheNameIsPassedOverLikeAMissingFile) {
  dir_.write("conf/x", "");  // makes conf a directory here
  dir_.write("etc/conf", "the file\n");
  ScopedEnv env("PATH", in("etc").c_str());
  EXPECT_EQ(found("conf", "PATH"), "the file");
}

TEST_F(SearchOpen, NamesAndEntriesMatchWithoutCase) {
  dir_.write("Include/Stdio.H", "mixed\n");
  const std::string value = dir_.path() + "\\INCLUDE";
  ScopedEnv env("INCLUDE", value.c_str());
  EXPECT_EQ(found("STDIO.h", "INCLUDE"), "mixed");
  EXPECT_EQ(host_, in("Include/Stdio.H"));
}

TEST_F(SearchOpen, LongCandidatesAreHeldWhole) {
  // A directory deep enough that entry and name run well past 79 characters.
  const std::string deep =
      "a_rather_long_directory_name/another_rather_long_directory_name/and_a_third_one_too";
  dir_.write(deep + "/long_header_name.h", "deep\n");
  const std::string value = in(deep);
  ASSERT_GT(value.size() + 20, 79u);
  ScopedEnv env("INCLUDE", value.c_str());
  EXPECT_EQ(found("long_header_name.h", "INCLUDE"), "deep");
}

}  // namespace
