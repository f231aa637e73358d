// Wildcard arguments: matching a name against a pattern, and expanding
// patterns against a real directory.

#include "platform/wildcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_run.h"

namespace {

using Args = std::vector<std::string>;

// Checks wildcard_match on pairs of pattern and name, then expand_wildcards on files in a scratch
// directory. The match table needs no files. The expansion tests create entries first and then
// call the fixture's expand(), which returns the resulting texts and, on request, a flag for each
// that tells a name found on disk from an argument passed through.
struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class WildcardMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WildcardMatch, Matches) {
  EXPECT_EQ(wildcard_match(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " against " << GetParam().name;
}

// A star may have to give up its first try: in "a*b*c" against "abcbc" the first c leaves "bc"
// over, so the second star must stretch to the last c. The dot is an ordinary character, so "*.*"
// does not match "readme". Case is ignored for ASCII letters only: the bytes E9 and C9 do not
// match each other.
INSTANTIATE_TEST_SUITE_P(
    Table, WildcardMatch,
    ::testing::Values(MatchCase{"*.c", "a.c", true}, MatchCase{"*.c", "A.C", true},
                      MatchCase{"*.C", "main.c", true}, MatchCase{"*.c", "a.h", false},
                      MatchCase{"*.c", "a.cpp", false}, MatchCase{"*.c", ".c", true},
                      MatchCase{"*", "anything", true}, MatchCase{"*", "", true},
                      MatchCase{"?", "", false}, MatchCase{"?", "x", true},
                      MatchCase{"?", "xy", false}, MatchCase{"a?c", "abc", true},
                      MatchCase{"a?c", "ac", false}, MatchCase{"???.c", "abc.c", true},
                      MatchCase{"???.c", "ab.c", false}, MatchCase{"a*b*c", "axxbyyc", true},
                      MatchCase{"a*b*c", "axxbyy", false}, MatchCase{"a*b*c", "abcbc", true},
                      MatchCase{"*ab", "aab", true}, MatchCase{"*ab", "abab", true},
                      MatchCase{"*ab", "aba", false}, MatchCase{"**", "x", true},
                      MatchCase{"*?", "", false}, MatchCase{"*?", "z", true},
                      MatchCase{"x*", "x", true}, MatchCase{"x*", "yx", false},
                      MatchCase{"abc", "ABC", true}, MatchCase{"abc", "abd", false},
                      MatchCase{"*.*", "readme", false}, MatchCase{"*.*", "read.me", true},
                      MatchCase{"\xe9*", "\xc9x", false}, MatchCase{"\xe9*", "\xe9x", true}));

// Bracket classes, as POSIX glob reads them, without regard to ASCII case.
INSTANTIATE_TEST_SUITE_P(
    Classes, WildcardMatch,
    ::testing::Values(MatchCase{"*.[ch]", "a.c", true}, MatchCase{"*.[ch]", "a.h", true},
                      MatchCase{"*.[ch]", "a.H", true}, MatchCase{"*.[ch]", "a.o", false},
                      MatchCase{"*.[ch]", "a.ch", false}, MatchCase{"*.[ch]", "a.", false},
                      MatchCase{"[a-z]*", "main.c", true}, MatchCase{"[a-z]*", "Main.c", true},
                      MatchCase{"[A-Z]*", "main.c", true}, MatchCase{"[a-z]*", "_x.c", false},
                      MatchCase{"[a-z]*", "9.c", false}, MatchCase{"x[0-9][0-9]", "x42", true},
                      MatchCase{"x[0-9][0-9]", "x4a", false}, MatchCase{"[!x]*", "y.c", true},
                      MatchCase{"[!x]*", "x.c", false}, MatchCase{"[!x]*", "X.c", false},
                      MatchCase{"[!a-c]", "d", true}, MatchCase{"[!a-c]", "b", false},
                      // ']' first is a member; '-' first or last is one.
                      MatchCase{"[]a]", "]", true}, MatchCase{"[]a]", "a", true},
                      MatchCase{"[]a]", "b", false}, MatchCase{"[!]a]", "]", false},
                      MatchCase{"[!]a]", "b", true}, MatchCase{"[-a]", "-", true},
                      MatchCase{"[a-]", "-", true}, MatchCase{"[a-]", "b", false},
                      MatchCase{"[*?]", "*", true}, MatchCase{"[*?]", "x", false},
                      // A '[' that no ']' closes is itself.
                      MatchCase{"a[b", "a[b", true}, MatchCase{"a[b", "ab", false},
                      MatchCase{"[]", "[]", true}, MatchCase{"[!]", "[!]", true},
                      MatchCase{"*[.]c", "a.c", true}, MatchCase{"*[ab]*[ab]", "xaybz", false},
                      MatchCase{"*[ab]*[ab]", "xaybzb", true},
                      MatchCase{"[\xe0-\xef]*", "\xe9t\xe9", true},
                      MatchCase{"[\xe0-\xef]*", "\xc9t\xe9", false}));

class WildcardExpand : public ::testing::Test {
 protected:
  // The texts of the expansion; `found` gets, for each, whether it is a
  // name the expansion found on disk.
  Args expand(const Args& args, std::vector<bool>* found = nullptr) {
    // Starts with an entry in it to show that the expansion replaces the contents and does not
    // append to them.
    std::vector<CommandArgument> out = {{"left over", false}};
    // The result is true even when nothing matches or there are no arguments.
    EXPECT_TRUE(expand_wildcards(args, out));
    Args texts;
    if (found) found->clear();
    for (const CommandArgument& a : out) {
      texts.push_back(a.text);
      if (found) found->push_back(a.from_expansion);
    }
    return texts;
  }
  ScratchDir dir_;
};

TEST_F(WildcardExpand, MatchesComeAsTheDirectoryHoldsThemInAscendingOrder) {
  dir_.write("B.C", "");
  dir_.write("A.C", "");
  dir_.write("notes.txt", "");
  EXPECT_EQ(expand({"*.c"}), (Args{"A.C", "B.C"}));
}

TEST_F(WildcardExpand, SortedByTheBytesOfTheNames) {
  // 'B' (0x42) < 'C' (0x43) < '_' (0x5F) < 'c' (0x63).
  dir_.write("c10.c", "");
  dir_.write("C2.c", "");
  dir_.write("c1.C", "");
  dir_.write("B.c", "");
  dir_.write("_x.c", "");
  // c1.C comes before c10.c because '.' (0x2E) is below '0' (0x30) in the third byte.
  EXPECT_EQ(expand({"*.c"}), (Args{"B.c", "C2.c", "_x.c", "c1.C", "c10.c"}));
}

TEST_F(WildcardExpand, NamesThatDifferOnlyInCaseAreTwoMatches) {
  dir_.write("Ab.c", "");
  dir_.write("ab.c", "");
  EXPECT_EQ(expand({"*.C"}), (Args{"Ab.c", "ab.c"}));
}

TEST_F(WildcardExpand, NoMatchStaysAsTyped) {
  dir_.write("a.c", "");
  std::vector<bool> found;
  // The last pattern names a directory that does not exist; that is treated as no match and not as
  // an error.
  EXPECT_EQ(expand({"*.H", "Nothing?.C", "dir\\*.c"}, &found), (Args{"*.H", "Nothing?.C", "dir\\*.c"}));
  EXPECT_EQ(found, (std::vector<bool>{false, false, false}));
}

TEST_F(WildcardExpand, DirectoryPartIsKeptAsTyped) {
  dir_.write("Src/Main.C", "");
  dir_.write("Src/util.c", "");
  // The directory is found without regard to case, but the typed "SRC\" stays in front; only the
  // part after the last separator is replaced by the name on disk.
  EXPECT_EQ(expand({"SRC\\*.c"}), (Args{"SRC\\Main.C", "SRC\\util.c"}));
  EXPECT_EQ(expand({"src/M*"}), (Args{"src/Main.C"}));
  EXPECT_EQ(expand({"./Src\\u?il.c"}), (Args{"./Src\\util.c"}));
  const std::string abs = dir_.path() + "/src/";
  EXPECT_EQ(expand({abs + "*.c"}), (Args{abs + "Main.C", abs + "util.c"}));
}

TEST_F(WildcardExpand, ColonEndsTheDirectoryPart) {
  dir_.write("A:/x.c", "");
  // The part "a:" finds the directory A:, and the match is joined straight to it, with no
  // separator added.
  EXPECT_EQ(expand({"a:*.c"}), (Args{"a:x.c"}));
}

TEST_F(WildcardExpand, DirectoriesAndDotEntriesNeverMatch) {
  dir_.write("sub/x.c", "");
  dir_.write("sub.c/y.c", "");
  dir_.write("f", "");
  EXPECT_EQ(expand({"*"}), (Args{"f"}));
  // sub.c fits the pattern by name but is a directory, so nothing matches and the pattern stays.
  EXPECT_EQ(expand({"*.c"}), (Args{"*.c"}));
  // Only the entries "." and ".." could fit here, and neither counts as a match.
  EXPECT_EQ(expand({".*"}), (Args{".*"}));
  EXPECT_EQ(expand({"sub\\.?"}), (Args{"sub\\.?"}));
}

TEST_F(WildcardExpand, ABracketClassMakesAPattern) {
  dir_.write("lib/sort.c", "");
  dir_.write("lib/sort.h", "");
  dir_.write("lib/sort.o", "");
  dir_.write("lib/Bsearch.C", "");
  dir_.write("lib/x.cc", "");
  std::vector<bool> found;
  EXPECT_EQ(expand({"lib/*.[ch]"}, &found), (Args{"lib/Bsearch.C", "lib/sort.c", "lib/sort.h"}));
  EXPECT_EQ(found, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(expand({"lib/[!s]*"}), (Args{"lib/Bsearch.C", "lib/x.cc"}));
  // A class that matches nothing, and a '[' that opens none, stay as typed.
  EXPECT_EQ(expand({"lib/*.[xyz]", "lib/a[b.c"}, &found), (Args{"lib/*.[xyz]", "lib/a[b.c"}));
  EXPECT_EQ(found, (std::vector<bool>{false, false}));
}

TEST_F(WildcardExpand, EachPatternStandsWhereItStoodAmongPlainArguments) {
  dir_.write("b.c", "");
  dir_.write("a.c", "");
  dir_.write("x.h", "");
  std::vector<bool> found;
  // x.h appears twice because two patterns match it: results are not merged across arguments. The
  // order is ascending within one pattern only, and plain.c stays although no such file exists.
  EXPECT_EQ(expand({"-H", "*.h", "plain.c", "*.c", "-G", "?.h"}, &found),
            (Args{"-H", "x.h", "plain.c", "a.c", "b.c", "-G", "x.h"}));
  EXPECT_EQ(found, (std::vector<bool>{false, true, false, true, true, false, true}));
  EXPECT_EQ(expand({}), Args{});
}

}  // namespace
