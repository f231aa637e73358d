// The profiles that come with the program: where they are found beside it
// (an installation under any prefix, or a build tree), which names a
// directory offers, and which file a --profile value names.
#include "config/profiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_run.h"

namespace {

using Names = std::vector<std::string>;

TEST(ProfileFiles, TheDirectoryLiesBesideTheProgram) {
  ScratchDir dir;
  const std::string root = dir.path();
  dir.write("usr/bin/tarvo", "");
  dir.write("usr/share/tarvo/profiles/terminal.cnf", "");
  dir.write("build/tarvo", "");
  dir.write("build/share/tarvo/profiles/ascii.cnf", "");
  dir.write("bare/bin/tarvo", "");
  // Installed: <prefix>/share beside <prefix>/bin.
  EXPECT_EQ(profile_directory(root + "/usr/bin"), root + "/usr/share/tarvo/profiles");
  // A build tree: share/ beside the program itself.
  EXPECT_EQ(profile_directory(root + "/build"), root + "/build/share/tarvo/profiles");
  EXPECT_EQ(profile_directory(root + "/bare/bin"), "");
  EXPECT_EQ(profile_directory(""), "");
}

TEST(ProfileFiles, NamesAreTheRegularCnfFilesInByteOrder) {
  ScratchDir dir;
  dir.write("p/terminal.cnf", "");
  dir.write("p/ascii.cnf", "");
  dir.write("p/Zeta.cnf", "");
  dir.write("p/notes.txt", "");
  dir.write("p/.cnf", "");
  dir.write("p/sub.cnf/inside.cnf", "");
  ASSERT_EQ(symlink("terminal.cnf", (dir.path() + "/p/linked.cnf").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir.path() + "/p/dangling.cnf").c_str()), 0);
  EXPECT_EQ(profile_names(dir.path() + "/p"), (Names{"Zeta", "ascii", "linked", "terminal"}));
  EXPECT_EQ(profile_names(dir.path() + "/none"), Names{});
  EXPECT_EQ(profile_names(""), Names{});
}

TEST(ProfileFiles, AValueIsANameOrAPath) {
  ScratchDir dir;
  const std::string p = dir.path() + "/p";
  dir.write("p/terminal.cnf", "");
  dir.write("p/sub.cnf/x", "");
  dir.write("mine.cnf", "");
  const struct {
    std::string value;
    std::string path;  // "" when it names no file
  } cases[] = {
      {"terminal", p + "/terminal.cnf"},
      {"terminal.cnf", p + "/terminal.cnf"},
      {"Terminal", ""},  // names are matched exactly
      {"nope", ""},
      {"sub", ""},  // a directory is no profile
      {"", ""},
      // A value holding '/' is a path, as given (here relative to the
      // scratch directory, the current one).
      {"./mine.cnf", "./mine.cnf"},
      {dir.path() + "/mine.cnf", dir.path() + "/mine.cnf"},
      {"./terminal.cnf", ""},
      {"p/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(profile_path(c.value, p), c.path) << c.value;
  // Without a directory only a path names a profile.
  EXPECT_EQ(profile_path("terminal", ""), "");
  EXPECT_EQ(profile_path("./mine.cnf", ""), "./mine.cnf");
}

}  // namespace
