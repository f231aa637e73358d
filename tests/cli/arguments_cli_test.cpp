// The command line as users of this host write it, end to end: "--" ends
// the switches, "-" lists standard input, "--quiet" leaves only warnings
// and errors on standard error, names from the wildcard expansion are
// always file names, and a listing into a pipe that closes early ends as
// other filters do.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/common.h"
#include "support/test_run.h"

namespace {

using namespace cli;

const Geometry& g = kDefault;

std::string cant_open(const std::string& name) {
  return "\n** Can't! Unable to open source file " + name + " - line 0.\n"
         "\n** Uh-Oh! There was 1 error during the listing.\n";
}

TEST(Arguments, DoubleDashEndsTheSwitches) {
  ScratchDir dir;
  dir.write("-x.c", "int x;\n");
  dir.write("my-prog.c", "p\n");
  dir.write("-H.c", "h\n");
  // -H before "--" is a switch: "int" prints bold in -x.c and -H.c. Behind
  // it "-H" is a file name like any other, ".c" appended.
  const ProcessResult r = run_tarvo({"-H", "--", "-x.c", "my-prog", "-H"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("-X.C", {"\x1bGint\x1bH x;"}) + one_page("MY-PROG.C", {"p"}) +
                       one_page("-H.C", {"h"}) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("-X.C") + done("-X.C") + printing("MY-PROG.C") +
                       done("MY-PROG.C") + printing("-H.C") + done("-H.C") + kFinished);
}

TEST(Arguments, BehindDoubleDashEvenTheWholeArgumentOptionsAreFileNames) {
  ScratchDir dir;
  const ProcessResult r = run_tarvo({"--", "--help", "--quiet", "--"}, plain(dir.path()));
  EXPECT_EQ(r.status, 2);  // none of the three files exists
  EXPECT_EQ(r.out, kInit + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("--HELP.C") + cant_open("--help.c") +
                       printing("--QUIET.C") + cant_open("--quiet.c") + printing("--.C") + cant_open("--.c") +
                       kFinished);
}

TEST(Arguments, AnArgumentIsSwitchesOnlyWhenItBeginsWithADash) {
  ScratchDir dir;
  dir.write("my-prog.c", "p\n");
  dir.write("xyz-H.c", "int x;\n");
  dir.write("linux-source-6.1/lib/bsearch.c", "int b;\n");
  // my-prog.c and xyz-H (".c" appended) are files, not the switches P and
  // H; the kernel path neither sets -S nor six copies.
  const ProcessResult r =
      run_tarvo({"my-prog.c", "xyz-H", "linux-source-6.1/lib/bsearch.c", "-H-2", "xyz-H"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("MY-PROG.C", {"p"}) + one_page("XYZ-H.C", {"int x;"}) +
                       one_page("BSEARCH.C", {"int b;"}) + one_page("XYZ-H.C", {"\x1bGint\x1bH x;"}) +
                       one_page("XYZ-H.C", {"\x1bGint\x1bH x;"}) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MY-PROG.C") + done("MY-PROG.C") + printing("XYZ-H.C") +
                       done("XYZ-H.C") + printing("BSEARCH.C") + done("BSEARCH.C") + printing("XYZ-H.C") +
                       done("XYZ-H.C") + printing("XYZ-H.C") + done("XYZ-H.C") + kFinished);
}

TEST(Arguments, QuietLeavesOnlyWarningsAndErrors) {
  ScratchDir dir;
  dir.write("a.c", "#include \"h.h\"\n#include \"nothere.h\"\n/* .nosuch */\nint a;\n{\n");
  dir.write("h.h", "int h;\n");
  const ProcessResult r = run_tarvo({"--quiet", "-CV", "a.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  // The listing is as without --quiet; standard error holds the warning,
  // the errors and their tally, and no progress line, BEL or final line.
  EXPECT_EQ(r.out, run_tarvo({"-CV", "a.c"}, plain(dir.path())).out);
  EXPECT_EQ(r.err, kNoConfig + "\n** Can't! Unable to open include file NOTHERE.H - line 3.\n" +
                       "\n** What? Unknown directive: .nosuch - line 4. Ignoring.\n" +
                       "\n** Uh-Oh! Unmatched block { }, comment /* */ or string \" \" delimiters in source!\n"
                       "\n** Uh-Oh! There were 2 errors during the listing.\n");
}

TEST(Arguments, AQuietRunThatGoesWellSaysNothing) {
  ScratchDir dir;
  dir.write("TR.CNF", "WIDTH = 132;\n");
  dir.write("a.c", "#include \"h.h\"\nint a;\n");
  dir.write("h.h", "int h;\n");
  const ProcessResult r = run_tarvo({"-C", "a.c", "--quiet", "a.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Without it the same run says what it does.
  const ProcessResult loud = run_tarvo({"-C", "a.c", "a.c"}, plain(dir.path()));
  EXPECT_EQ(r.out, loud.out);
  EXPECT_NE(loud.err.find("\a  Done listing A.C"), std::string::npos);
  // A file not listed is an error: said, with the status, and still no
  // final line.
  const ProcessResult missing = run_tarvo({"--quiet", "nothere.c"}, plain(dir.path()));
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "\n** Can't! Unable to open source file nothere.c - line 0.\n"
                         "\n** Uh-Oh! There was 1 error during the listing.\n");
}

TEST(Arguments, QuietWithNoFileStillSaysSo) {
  ScratchDir dir;
  const ProcessResult r = run_tarvo({"--quiet"}, plain(dir.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kNoConfig + "\n** Why? No files specified to print." + kAborting);
}

TEST(Arguments, DashListsStandardInput) {
  ScratchDir dir;
  dir.write("in.txt", "int x;\nx = 1;\n");
  ProcessOptions o = plain(dir.path());
  o.stdin_path = dir.path() + "/in.txt";
  // "-" behind "--" is standard input too, as for other programs.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-"}, {"--", "-"}}) {
    const ProcessResult r = run_tarvo(args, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kInit + one_page("STDIN", {"int x;", "x = 1;"}) + kNormal);
    EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("STDIN") + done("STDIN") + kFinished);
  }
}

TEST(Arguments, StandardInputListsItsIncludesInPlaceAndIsReadOnce) {
  ScratchDir dir;
  dir.write("in.txt", "#include \"h.h\"\nint b;\n");
  dir.write("h.h", "int a;\n");
  ProcessOptions o = plain(dir.path());
  o.stdin_path = dir.path() + "/in.txt";
  const ProcessResult r = run_tarvo({"-CV", "-2", "-"}, o);
  EXPECT_EQ(r.status, 0);
  // The includer resumes where it stood; the second copy finds standard
  // input at its end and lists nothing.
  const std::vector<std::string> body = {numbered(g, 1, 1, "#include \"h.h\""), "", blanks(5) + "H.H:",
                                         numbered(g, 2, 1, "int a;"), "", blanks(5) + "STDIN:",
                                         numbered(g, 3, 2, "int b;")};
  const std::string listing = page(g, {header_line(g, kTestDate, "STDIN")}, body, 1);
  ASSERT_EQ(r.out.rfind(kInit + listing, 0), 0u);
  EXPECT_NE(r.out.find("file STDIN,        line 2"), std::string::npos);
  EXPECT_NE(r.out.find("file H.H,          line 1"), std::string::npos);
  EXPECT_EQ(r.err.find(" Resuming file STDIN\n"), r.err.rfind(" Resuming file STDIN\n"));
  EXPECT_NE(r.err.find("\a  Done listing STDIN\n\n Printing file STDIN\n\nTarvo finished.\n"), std::string::npos)
      << r.err;
}

TEST(Arguments, NamesFromTheExpansionAreFilesAsTheDirectoryHoldsThem) {
  ScratchDir dir;
  dir.write("-dev.c", "d\n");
  dir.write("Ab.c", "upper\n");
  dir.write("ab.c", "lower\n");
  dir.write("sub.c/x.c", "x\n");
  // Sorted by bytes: '-' (0x2D), then 'A', then 'a'; each name opens its
  // own file, and the directory sub.c is no match.
  const ProcessResult r = run_tarvo({"*.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("-DEV.C", {"d"}) + one_page("AB.C", {"upper"}) + one_page("AB.C", {"lower"}) +
                       kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("-DEV.C") + done("-DEV.C") + printing("AB.C") +
                       done("AB.C") + printing("AB.C") + done("AB.C") + kFinished);
}

TEST(Arguments, ABracketClassListsTheFilesItTakes) {
  ScratchDir dir;
  dir.write("lib/sort.c", "c\n");
  dir.write("lib/sort.h", "h\n");
  dir.write("lib/sort.o", "o\n");
  dir.write("lib/Main.C", "m\n");
  // .c and .h, in either case, sorted by bytes ('M' before 's'), each
  // opened as it is.
  const ProcessResult r = run_tarvo({"lib/*.[ch]"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("MAIN.C", {"m"}) + one_page("SORT.C", {"c"}) + one_page("SORT.H", {"h"}) +
                       kNormal);
}

TEST(Arguments, AMatchIsUsedAsItIs) {
  ScratchDir dir;
  dir.write("foo", "f\n");
  dir.write("foo.c", "not this\n");
  // "fo?" matches foo alone: it lists foo, not foo.c.
  const ProcessResult r = run_tarvo({"fo?"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("FOO", {"f"}) + kNormal);
}

// Runs a shell pipeline with bash; gives the exit status of the first
// command of it.
int first_status_of_pipeline(const std::string& pipeline) {
  const std::string command = "bash -c '" + pipeline + "; exit ${PIPESTATUS[0]}' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Arguments, AListingIntoAPipeThatClosesEndsBySigpipe) {
  ScratchDir dir;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "a line of the listing\n";
  dir.write("big.c", text);
  // bash gives a command killed by a signal the status 128 + its number
  // (SIGPIPE is 13).
  const std::string cd = "cd " + dir.path() + " && TRCONFIG=/nonexistent " + TARVO_BINARY;
  EXPECT_EQ(first_status_of_pipeline(cd + " big.c | head -n 1"), 141);
}

}  // namespace
