// Include files under DIALECT = "MODERN", end to end: each file listed once
// per listing, and the line that says where it was listed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "cli/common.h"
#include "support/test_run.h"

namespace {

using namespace cli;

const Geometry& g = kDefault;

std::string announce(const std::string& name) { return blanks(5) + name + ":"; }
std::string note(const std::string& text) { return blanks(16) + text; }
std::string one_listing(const std::vector<std::string>& body, const std::string& file = "A.C") {
  return kInit + page(g, {header_line(g, kTestDate, file)}, body, 1) + kNormal;
}

// A scratch directory whose TR.CNF asks for the modern dialect.
struct ModernDir : ScratchDir {
  ModernDir() { write("TR.CNF", "DIALECT = \"MODERN\";\n"); }
};

// A header first included where the source is not printed was not listed:
// a later include of it, by any name of the same file, lists it in place,
// and only then does a third include say where it stands.
TEST(ModernIncludeOnce, AHeaderIncludedUnderNolistIsListedAtItsNextInclude) {
  struct Case {
    const char* name;
    std::string later;  // the name the later includes use
  };
  const std::vector<Case> cases = {
      {"the same name", "A.H"},
      {"a hard link", "HARD.H"},
      {"a symbolic link", "SOFT.H"},
      {"a path through a directory and back", "SUB/../A.H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModernDir dir;
    dir.write("A.H", "int a;\n");
    dir.write("SUB/keep", "");
    ASSERT_EQ(::link((dir.path() + "/A.H").c_str(), (dir.path() + "/HARD.H").c_str()), 0);
    ASSERT_EQ(::symlink("A.H", (dir.path() + "/SOFT.H").c_str()), 0);
    const std::string inc = "#include \"" + c.later + "\"";
    dir.write("a.c", "/* .nolist */\n#include \"A.H\"\n/* .list */\n" + inc + "\n" + inc + "\n");
    const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
    // The first include is not printed, nor is the header's line (3); the
    // include's boundaries still separate it from the lines around it.
    EXPECT_EQ(r.out, one_listing({numbered(g, 1, 1, "/* .nolist */"), "", "", announce("A.C"),
                                  numbered(g, 4, 3, "/* .list */"), numbered(g, 5, 4, inc), "",
                                  announce(c.later), numbered(g, 6, 1, "int a;"), "", announce("A.C"),
                                  numbered(g, 7, 5, inc), note(c.later + ": listed before, page 001, line 6")}));
    EXPECT_EQ(r.status, 0);
  }
}

}  // namespace
