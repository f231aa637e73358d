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

// A scratch directory whose TR.CNF asks for the modern dialect (and holds
// the statements given).
struct ModernDir : ScratchDir {
  explicit ModernDir(const std::string& more = "") { write("TR.CNF", "DIALECT = \"MODERN\";\n" + more); }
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

// Inside braces under -G the note's row carries the graph's vertical lines
// of its depth, as a continuation row of the line above does.
TEST(ModernIncludeNote, CarriesTheVerticalLinesOfItsDepth) {
  ModernDir dir;
  dir.write("B.H", "int b;\n");
  dir.write("a.c", "{\n#include \"B.H\"\n#include \"B.H\"\n}\n");
  const ProcessResult r = run_tarvo({"-G", "a.c"}, plain(dir.path()));
  const std::string through = "|" + blanks(7) + " ";  // one level runs through, DEPTH 8 cells and a blank
  EXPECT_EQ(r.out, one_listing({numbered(g, 1, 1, ",------- {"), numbered(g, 2, 2, through + "#include \"B.H\""), "",
                                announce("B.H"), numbered(g, 3, 1, through + "int b;"), "", announce("A.C"),
                                numbered(g, 4, 3, through + "#include \"B.H\""),
                                note(through + "B.H: listed before, page 001, line 3"),
                                numbered(g, 5, 4, "`------- }")}));
}

// A name too long for the page: its announcement and its note wrap within
// WIDTH (78 columns held here) as a source line does, each continuation row
// behind the margin and blanks under the prefix.
TEST(ModernIncludeNote, TheNoteAndTheAnnouncementWrapWithinTheWidth) {
  const std::string name = std::string(148, 'N') + ".H";
  ModernDir dir("WIDTH = 80;\n");
  dir.write(name, "int n;\n");
  const std::string inc = "#include \"" + name + "\"";
  dir.write("a.c", inc + "\n" + inc + "\n");
  const Geometry narrow{78, 61, 5};
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  // Rows of 73 columns behind the margin, 62 behind the prefix's blanks: no
  // blank or punctuation mark lies in the last quarter of a row of N.
  const std::vector<std::string> body = {
      numbered(narrow, 1, 1, inc.substr(0, 62)), note(inc.substr(62, 62)), note(inc.substr(124)), "",
      blanks(5) + name.substr(0, 73), note(name.substr(73, 62)), note(name.substr(135) + ":"),
      numbered(narrow, 2, 1, "int n;"), "", announce("A.C"), numbered(narrow, 3, 2, inc.substr(0, 62)),
      note(inc.substr(62, 62)), note(inc.substr(124)), note(name.substr(0, 62)), note(name.substr(62, 62)),
      note(name.substr(124) + ": listed before, page 001, line 2")};
  EXPECT_EQ(r.out, kInit + page(narrow, {header_line(narrow, kTestDate, "A.C")}, body, 1) + kNormal);
  for (std::size_t at = 0, next; at < r.out.size(); at = next + 1) {
    next = r.out.find('\n', at);
    if (next == std::string::npos) break;
    EXPECT_LE(next - at, 78u) << r.out.substr(at, next - at);
  }
}

// A note that falls at the top of a page (the line above asked for a page
// end) comes after that page's header.
TEST(ModernIncludeNote, ANoteAtTheTopOfAPageFollowsItsHeader) {
  ModernDir dir;
  dir.write("B.H", "int b;\n");
  dir.write("a.c", "#include \"B.H\"\n#include \"B.H\" /* .page */\nx;\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  const std::string hdr = header_line(g, kTestDate, "A.C");
  EXPECT_EQ(r.out, kInit +
                       page(g, {hdr},
                            {numbered(g, 1, 1, "#include \"B.H\""), "", announce("B.H"), numbered(g, 2, 1, "int b;"),
                             "", announce("A.C"), numbered(g, 3, 2, "#include \"B.H\" /* .page */")},
                            1) +
                       page(g, {hdr}, {note("B.H: listed before, page 001, line 2"), numbered(g, 4, 3, "x;")}, 2) +
                       kNormal);
}

// The name in the note is shown as every other name is: its control bytes
// in caret notation.
TEST(ModernIncludeNote, ControlBytesOfTheNameAreMadeVisible) {
  ModernDir dir;
  const std::string name = "A\x1b]0;X\x07.H";
  dir.write(name, "int a;\n");
  const std::string inc = "#include \"" + name + "\"";
  dir.write("a.c", inc + "\n" + inc + "\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  const std::string shown_inc = "#include \"A\x1b]0;X\x07.H\"";
  EXPECT_EQ(r.out.find('\x07', r.out.find("int a;")), r.out.rfind('\x07')) << "the name went out raw in the note";
  EXPECT_NE(r.out.find("\n" + note("A^[]0;X^G.H: listed before, page 001, line 2") + "\n"), std::string::npos)
      << r.out;
}

}  // namespace
