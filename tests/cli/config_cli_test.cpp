// A configuration file shaping the listing, end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/common.h"
#include "support/test_run.h"

namespace {

using namespace cli;

// Runs the program on small sources in scratch directories and compares its output and messages
// with text built by the page-model helpers. A test writes its configuration file first, takes
// plain() as the environment and appends entries to it, where a later entry for a name has to win
// over the one plain() put in. The first group checks what statements do to the page and what an
// error leaves in force. The second prints one probe line, bold or not, to tell which dialect was
// chosen.
TEST(ConfigListing, GeometryTabsAndSequencesChangeTheListing) {
  ScratchDir dir;
  dir.write("TR.CNF",
            "# a small page\n"
            "WIDTH = 60; LENGTH = 25;\n"
            "MARGIN = 2;   TAB = 4;\n"
            "INITIALIZE = ESC, '@'; NORMAL = 27, 'E', 12;\n");
  // The first tab gives 4 blanks; the second runs from column 2 to 4 and gives 2. The 60 letters
  // overflow the 46 of a row, and the other 14 go to a second row without a number, behind 2 + 11
  // = 13 blanks.
  dir.write("a.c", "\tx\nab\tc\n" + std::string(60, 'y') + "\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  // Held: WIDTH 60 - 1 = 59, raised to 60, less 1 = 59; LENGTH 25 - 5 = 20.
  const Geometry g{59, 20, 2};
  // 59 - (2 + 11) = 46 characters of text a line.
  const std::vector<std::string> body = {
      numbered(g, 1, 1, "    x"),
      numbered(g, 2, 2, "ab  c"),
      numbered(g, 3, 3, std::string(46, 'y')),
      blanks(13) + std::string(14, 'y'),
  };
  EXPECT_EQ(r.status, 0);
  // The literal is split because E is a hexadecimal digit and would otherwise be read into the
  // escape \x1b.
  EXPECT_EQ(r.out, "\x1b@" + page(g, {header_line(g, kTestDate, "A.C")}, body, 1) + "\x1b" "E\f");
  EXPECT_EQ(r.err, sign_on_text() + printing("A.C") + done("A.C") + kFinished);
}

// Reading stops at the first unknown keyword. Statements before it stay in force, so LENGTH 24
// gives 24 - 5 = 19 lines, while the WIDTH after it has no effect; the listing is still made and
// the status is 0.
TEST(ConfigListing, BrokenConfigurationKeepsWhatWasReadAndGoesOn) {
  ScratchDir dir;
  dir.write("TR.CNF", "MARGIN = 0;\nLENGTH = 24;\nCOLOR = 1;\nWIDTH = 80;\n");
  dir.write("a.c", "x\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  // MARGIN and LENGTH were read; WIDTH keeps its default 132 (held 130).
  const Geometry g{130, 19, 0};
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("A.C", {"x"}, 1, g) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() +
                       "\nERROR - Unknown keyword COLOR encountered.\n\tAborting configuration.\n" +
                       kNoConfig + printing("A.C") + done("A.C") + kFinished);
}

TEST(ConfigListing, TrconfigNamesTheFileAlongPath) {
  ScratchDir dir;
  // A sequence keyword without a value empties the sequence, so the page is expected with nothing
  // before or after it.
  dir.write("etc/printer.cnf", "INITIALIZE; NORMAL;\n");
  dir.write("a.c", "x\n");
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"TRCONFIG", "printer.cnf"});
  // The directories are parted by semicolons and tried in turn; nothing is written under bin, so
  // the file has to come from the second.
  o.env.push_back({"PATH", dir.path() + "/bin;" + dir.path() + "/etc"});
  const ProcessResult r = run_tarvo({"a.c"}, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, one_page("A.C", {"x"}));
  EXPECT_EQ(r.err, sign_on_text() + printing("A.C") + done("A.C") + kFinished);
}

// A value takes effect only once its semicolon is read. The file ends before one, so the page
// keeps the default width of 130.
TEST(ConfigListing, FileEndingInsideAStatement) {
  ScratchDir dir;
  dir.write("TR.CNF", "WIDTH = 80");
  dir.write("a.c", "x\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("A.C", {"x"}) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() +
                       "\nERROR - While configuring WIDTH: Unexpected EOF.\n\tAborting configuration.\n" +
                       kNoConfig + printing("A.C") + done("A.C") + kFinished);
}

TEST(ConfigListing, SearchpathVariableFindsSourceFiles) {
  ScratchDir dir;
  // The value names an environment variable, not a directory, and in lower case it must still
  // reach SRCDIRS.
  dir.write("TR.CNF", "SEARCHPATH = \"srcdirs\";\n");
  dir.write("lib/one/x.c", "one\n");
  dir.write("lib/two/y.c", "two\n");
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"SRCDIRS", dir.path() + "/lib/one;" + dir.path() + "/lib/two"});
  const ProcessResult r = run_tarvo({"x.c", "y.c"}, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("X.C", {"one"}) + one_page("Y.C", {"two"}) + kNormal);
}

}  // namespace

namespace {

using namespace cli;

// The line that shows which dialect read it: "if" in a line comment is bold
// only in the classic one.
const std::string kDialectProbe = "x; // if\n";
const std::string kClassicProbe = "x; // \x1bGif\x1bH";
const std::string kModernProbe = "x; // if";

// Of two DIALECT statements the later wins, and an unknown name resets an earlier MODERN to
// CLASSIC. The unquoted name aborts the reading, so its messages end in the warning about defaults
// as well.
TEST(DialectConfiguration, NamesAbbreviationsAndAnUnknownDialect) {
  struct Case {
    const char* file;
    std::string probe;
    std::string err;  // between the sign-on and " Printing file"
  };
  const std::vector<Case> cases = {
      {"DIALECT = \"MODERN\";\n", kModernProbe, ""},
      {"dial = \"modern\";\n", kModernProbe, ""},
      {"DIALECT = \"CLASSIC\";\n", kClassicProbe, ""},
      {"DIALECT = \"MODERN\"; DIALECT = \"CLASSIC\";\n", kClassicProbe, ""},
      // An unknown dialect is reported; the reading goes on, in CLASSIC.
      {"DIALECT = \"Pascal\"; MARGIN = 5;\n", kClassicProbe,
       "\nERROR - While configuring DIALECT: Unknown dialect Pascal (CLASSIC or MODERN).\n"
       "\tUsing CLASSIC.\n"},
      {"DIALECT = \"MODERN\"; DIALECT = \"C89\";\n", kClassicProbe,
       "\nERROR - While configuring DIALECT: Unknown dialect C89 (CLASSIC or MODERN).\n"
       "\tUsing CLASSIC.\n"},
      // A value that does not read at all is an error like any other.
      {"DIALECT = MODERN;\n", kClassicProbe,
       "\nERROR - While configuring DIALECT: Format.\n\tAborting configuration.\n" + kNoConfig},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    dir.write("TR.CNF", c.file);
    dir.write("a.c", kDialectProbe);
    // Keywords are bold only with -H; without it the probe would look the same in both dialects.
    const ProcessResult r = run_tarvo({"-H", "a.c"}, plain(dir.path()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kInit + one_page("A.C", {c.probe}) + kNormal);
    EXPECT_EQ(r.err, sign_on_text() + c.err + printing("A.C") + done("A.C") + kFinished);
  }
}

// An absolute XDG_CONFIG_HOME replaces HOME outright: with @/none the file under home is not
// tried, and the run warns and stays classic. A case without entries keeps the HOME that plain()
// sets, which leads to no file.
TEST(DialectConfiguration, TheUsersOwnFileStandsInForAMissingTrCnf) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;  // "@" stands for the scratch directory
    bool tr_cnf;                                           // a TR.CNF in the current directory
    std::string probe;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"under HOME", {{"HOME", "@/home"}}, false, kModernProbe, false},
      {"under XDG_CONFIG_HOME", {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "@/xdg"}}, false, kModernProbe, false},
      {"XDG_CONFIG_HOME without the file", {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "@/none"}}, false,
       kClassicProbe, true},
      {"a relative XDG_CONFIG_HOME is passed over", {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "xdg"}}, false,
       kModernProbe, false},
      {"an empty XDG_CONFIG_HOME is passed over", {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", ""}}, false,
       kModernProbe, false},
      {"TR.CNF comes first", {{"HOME", "@/home"}}, true, kClassicProbe, false},
      {"TRCONFIG comes first, found or not", {{"HOME", "@/home"}, {"TRCONFIG", "gone.cnf"}}, false,
       kClassicProbe, true},
      {"no HOME", {}, false, kClassicProbe, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // The user's file in both places; MARGIN 5 keeps the page as it is.
    dir.write("home/.config/tarvo/tr.cnf", "DIALECT = \"MODERN\";\n");
    dir.write("xdg/tarvo/tr.cnf", "DIALECT = \"MODERN\";\n");
    if (c.tr_cnf) dir.write("TR.CNF", "DIALECT = \"CLASSIC\";\n");
    dir.write("a.c", kDialectProbe);
    ProcessOptions o = plain(dir.path());
    // The binding copies each pair, so value can be rewritten while the table stays const: @/xdg
    // becomes the scratch path plus /xdg, and xdg stays relative.
    for (auto [name, value] : c.env) {
      if (!value.empty() && value[0] == '@') value = dir.path() + value.substr(1);
      o.env.push_back({name, value});
    }
    const ProcessResult r = run_tarvo({"-H", "a.c"}, o);
    EXPECT_EQ(r.out, kInit + one_page("A.C", {c.probe}) + kNormal);
    EXPECT_EQ(r.err, sign_on_text() + (c.warned ? kNoConfig : "") + printing("A.C") + done("A.C") + kFinished);
  }
}

// The user's file stands in just for a TR.CNF that is not there. One that is found and fails
// leaves the default, classic dialect, though a MODERN file is within reach.
TEST(DialectConfiguration, AnErrorInTrCnfIsNotReplacedByTheUsersFile) {
  ScratchDir dir;
  dir.write("home/.config/tarvo/tr.cnf", "DIALECT = \"MODERN\";\n");
  dir.write("TR.CNF", "COLOR = 1;\n");
  dir.write("a.c", kDialectProbe);
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"HOME", dir.path() + "/home"});
  const ProcessResult r = run_tarvo({"-H", "a.c"}, o);
  EXPECT_EQ(r.out, kInit + one_page("A.C", {kClassicProbe}) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + "\nERROR - Unknown keyword COLOR encountered.\n\tAborting configuration.\n" +
                       kNoConfig + printing("A.C") + done("A.C") + kFinished);
}

// --profile=NAME reads a profile of the program's in place of the
// configuration search; this build's program finds the repository's.
const std::string kProfiles = std::string(TARVO_SOURCE_DIR) + "/examples/profiles";

TEST(Profile, ANameReadsTheProfileInPlaceOfTheSearch) {
  ScratchDir dir;
  dir.write("TR.CNF", "WIDTH = 60;\n");  // not read
  dir.write("a.c", "int x;\n");
  ProcessOptions by_path = plain(dir.path());
  by_path.env.push_back({"TRCONFIG", kProfiles + "/terminal.cnf"});
  const ProcessResult want = run_tarvo({"-H", "a.c"}, by_path);
  ASSERT_EQ(want.status, 0);
  ProcessOptions o = plain(dir.path());
  // TRCONFIG too gives way to the command line.
  o.env.push_back({"TRCONFIG", "TR.CNF"});
  for (const char* value : {"--profile=terminal", "--profile=terminal.cnf"}) {
    SCOPED_TRACE(value);
    const ProcessResult r = run_tarvo({value, "-H", "a.c"}, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, want.out);
    EXPECT_EQ(r.err, want.err);
  }
  // A value holding '/' is a path; the last --profile counts.
  dir.write("mine.cnf", "INITIALIZE = 'I'; NORMAL = 'N';\n");
  const ProcessResult mine = run_tarvo({"--profile=ascii", "a.c", "--profile=./mine.cnf"}, plain(dir.path()));
  EXPECT_EQ(mine.status, 0);
  EXPECT_EQ(mine.out, "I" + one_page("A.C", {"int x;"}) + "N");
  EXPECT_EQ(mine.err, sign_on_text() + printing("A.C") + done("A.C") + kFinished);
}

TEST(Profile, AnUnknownNameEndsTheRunNamingTheProfiles) {
  ScratchDir dir;
  dir.write("a.c", "x\n");
  const std::string shown = std::string(TARVO_BUILD_DIR) + "/share/tarvo/profiles";
  const ProcessResult r = run_tarvo({"--profile=termnal", "a.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");  // nothing is listed, not even INITIALIZE
  EXPECT_EQ(r.err, sign_on_text() + "\n** What? Unknown profile termnal: the profiles in " + shown +
                       " are ascii, escp, pcl, terminal and terminal-wide." + kAborting);
  const ProcessResult path = run_tarvo({"--profile=./terminal", "a.c"}, plain(dir.path()));
  EXPECT_EQ(path.status, 1);
  EXPECT_EQ(path.out, "");
  EXPECT_EQ(path.err, sign_on_text() + "\n** Can't! Unable to open profile ./terminal." + kAborting);
}

TEST(Profile, BehindDoubleDashItIsAFileName) {
  ScratchDir dir;
  dir.write("--profile=x.c", "x\n");
  const ProcessResult r = run_tarvo({"--", "--profile=x.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("--PROFILE=X.C", {"x"}) + kNormal);
}

}  // namespace
