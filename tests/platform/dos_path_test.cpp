// DOS-style names on this host: backslashes, case-insensitive components
// (exact case first, else the first match in ascending byte order), drive
// prefixes kept as part of the name, and directories refused.

#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_run.h"

namespace {

class DosPath : public ::testing::Test {
 protected:
  // What the name resolves to, or "<none>".
  std::string resolve(const std::string& name) {
    std::string host;
    if (!resolve_dos_path(name, host)) return "<none>";
    return host;
  }
  std::string resolve_dir(const std::string& name) {
    std::string host;
    if (!resolve_dos_directory(name, host)) return "<none>";
    return host;
  }
  ScratchDir dir_;
};

TEST_F(DosPath, ExactCaseWinsElseTheFirstInAscendingByteOrder) {
  dir_.write("hello.c", "");
  dir_.write("Hello.C", "");
  dir_.write("HELLO.c", "");
  EXPECT_EQ(resolve("hello.c"), "hello.c");
  EXPECT_EQ(resolve("Hello.C"), "Hello.C");
  EXPECT_EQ(resolve("HELLO.c"), "HELLO.c");
  // No exact entry: 'E' (0x45) sorts before 'e' (0x65), 'H' before 'h'.
  EXPECT_EQ(resolve("hello.C"), "HELLO.c");
  EXPECT_EQ(resolve("HeLLo.c"), "HELLO.c");
}

TEST_F(DosPath, BackslashesSeparateAndEveryComponentMatchesWithoutCase) {
  dir_.write("Inc/Sys/Stat.h", "");
  EXPECT_EQ(resolve("inc\\sys\\stat.h"), "Inc/Sys/Stat.h");
  EXPECT_EQ(resolve("INC/SYS\\STAT.H"), "Inc/Sys/Stat.h");
  EXPECT_EQ(resolve("inc\\sys\\nothing.h"), "<none>");
  EXPECT_EQ(resolve("inc\\nothing\\stat.h"), "<none>");
}

TEST_F(DosPath, EachComponentIsChosenByNameBeforeItsContentsAreLookedAt) {
  // Both directories match "inc"; INC sorts first, so x.h is looked for in
  // INC only, even though Inc holds an exact x.h.
  dir_.write("INC/X.H", "");
  dir_.write("Inc/x.h", "");
  EXPECT_EQ(resolve("inc\\x.h"), "INC/X.H");
  dir_.write("INC2/other.h", "");
  dir_.write("Inc2/only.h", "");
  EXPECT_EQ(resolve("inc2\\only.h"), "<none>");
}

TEST_F(DosPath, ExactCaseWinsForEachComponentOnTheWay) {
  // "inc/X.h" does not exist as given; its first component has an exact
  // entry, which wins over INC although INC sorts first and holds X.h.
  dir_.write("INC/X.h", "");
  dir_.write("inc/x.h", "");
  EXPECT_EQ(resolve("inc\\X.h"), "inc/x.h");
  EXPECT_EQ(resolve("Inc\\X.h"), "INC/X.h");
}

TEST_F(DosPath, AbsolutePathWithBackslashes) {
  dir_.write("Sub/File.C", "");
  std::string dos = dir_.path() + "\\SUB\\FILE.c";
  EXPECT_EQ(resolve(dos), dir_.path() + "/Sub/File.C");
}

TEST_F(DosPath, DirectoriesNeverOpen) {
  dir_.write("sub/x.c", "");
  dir_.write("Data/y.c", "");
  dir_.write("f.c", "");
  EXPECT_EQ(resolve("sub"), "<none>");
  EXPECT_EQ(resolve("SUB"), "<none>");
  EXPECT_EQ(resolve("sub\\"), "<none>");
  EXPECT_EQ(resolve("."), "<none>");
  EXPECT_EQ(resolve("sub\\.."), "<none>");
  // A file cannot stand as a directory on the way.
  EXPECT_EQ(resolve("f.c\\x.c"), "<none>");
  EXPECT_EQ(resolve(""), "<none>");
}

TEST_F(DosPath, AnExactCaseDirectoryHidesAFileOfAnotherCase) {
  dir_.write("data/a.c", "");
  dir_.write("DATA", "");
  EXPECT_EQ(resolve("data"), "<none>");
  EXPECT_EQ(resolve("Data"), "DATA");  // no exact entry: DATA sorts first
}

TEST_F(DosPath, DrivePrefixStaysPartOfTheName) {
  dir_.write("A:/inc/x.h", "");
  dir_.write("B:y.c", "");
  EXPECT_EQ(resolve("A:\\inc\\x.h"), "A:/inc/x.h");
  EXPECT_EQ(resolve("a:\\INC\\X.H"), "A:/inc/x.h");
  EXPECT_EQ(resolve("b:Y.C"), "B:y.c");
  EXPECT_EQ(resolve("y.c"), "<none>");
}

TEST_F(DosPath, DotComponentsAreKept) {
  dir_.write("sub/a.c", "");
  dir_.write("b.c", "");
  EXPECT_EQ(resolve("SUB\\..\\B.C"), "sub/../b.c");
  EXPECT_EQ(resolve(".\\SUB\\A.C"), "./sub/a.c");
}

TEST_F(DosPath, DirectoryParts) {
  dir_.write("Src/a.c", "");
  EXPECT_EQ(resolve_dir(""), ".");
  EXPECT_EQ(resolve_dir("Src\\"), "Src/");
  EXPECT_EQ(resolve_dir("SRC\\"), "Src");
  EXPECT_EQ(resolve_dir("src"), "Src");
  EXPECT_EQ(resolve_dir("src\\a.c"), "<none>");
  EXPECT_EQ(resolve_dir("nowhere\\"), "<none>");
}

}  // namespace
