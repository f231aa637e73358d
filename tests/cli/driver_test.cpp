// The program end to end: the built binary on small files in a scratch
// directory, with the whole standard output, standard error and exit status
// compared against what the layout and message rules give.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "cli/common.h"
#include "run/driver.h"
#include "support/test_run.h"

namespace {

using namespace cli;

// Runs the built binary through run_tarvo and checks the ProcessResult it returns. Tests that list
// files fill a ScratchDir first and run in it with plain(dir.path()), then build the expected text
// piece by piece in the order the program writes it. A completed run puts its pages between kInit
// and kNormal on standard output and ends standard error with kFinished. An error tied to one file
// is tallied and leaves the status at 0, while a fatal one leaves out kNormal, ends in kAborting
// and gives status 1.
TEST(RunDriver, NoArgumentsGivesOnlyTheUsageText) {
  const ProcessResult r = run_tarvo({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Searching backwards from position 0 can match at position 0 alone, so this is a starts-with
  // test: a match gives 0, anything else npos.
  EXPECT_EQ(r.out.rfind("\nTarvo C source lister version 05.14.88-286, for line printers.\n\nTo execute:\n", 0), 0u);
  EXPECT_NE(r.out.find("\t-G\tGraphically connect { } pairs. Default: -!G (don't connect)\n"),
            std::string::npos);
}

TEST(RunDriver, HelpAndVersion) {
  const ProcessResult help = run_tarvo({"--help"});
  EXPECT_EQ(help.status, 0);
  // The usage text as it stands, then the rest of the command line: the
  // whole-argument options, the exit statuses and the profiles.
  EXPECT_EQ(help.out, run_tarvo({}).out +
                          "\nWhole arguments (before any --):\n"
                          "\t--pdf\t\tWrite the run as one PDF document on standard output.\n"
                          "\t--html\t\tWrite the run as one HTML document on standard output.\n"
                          "\t--2up\t\tWith --pdf, two listing pages on each sheet of paper.\n"
                          "\t--quiet\t\tOnly warnings and errors on standard error.\n"
                          "\t--profile=NAME\tRead the profile NAME (a file when NAME holds a /)\n"
                          "\t\t\tin place of TR.CNF, TRCONFIG and the user's file.\n"
                          "\t--jobs=N\tList on N threads (default: every processor the run\n"
                          "\t\t\tmay use, or TARVO_JOBS); the listing is the same.\n"
                          "\t--\t\tEvery later argument is a file name.\n"
                          "\t-\t\tList standard input as STDIN (also behind --).\n"
                          "\t--help\t\tPrint this text.\n"
                          "\t--version\tPrint the version.\n"
                          "An argument is a group of switches only when it begins with -;\n"
                          "every other argument is a file name, whatever it holds.\n"
                          "\nExit status:\n"
                          "\t0\tEvery file argument was listed (also with errors in a listing).\n"
                          "\t2\tA file argument could not be listed; the run went on.\n"
                          "\t1\tThe run could not go on, or its listing could not be written.\n"
                          "\t3\tMemory ran out.\n"
                          "\nProfiles (--profile=NAME), in\n  " TARVO_BUILD_DIR "/share/tarvo/profiles\n"
                          "\tascii escp pcl terminal terminal-wide\n");
  EXPECT_EQ(help.err, "");
  // Every row fits a terminal of 80 columns, tabs expanded, but the one
  // that names the profiles' directory: a path is as long as it is.
  std::size_t column = 0;
  const std::string directory_row = "  " TARVO_BUILD_DIR "/share/tarvo/profiles";
  std::size_t row_start = 0;
  for (std::size_t i = 0; i < help.out.size(); ++i) {
    const char c = help.out[i];
    if (c == '\n') {
      column = 0;
      row_start = i + 1;
      continue;
    }
    column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
    if (help.out.compare(row_start, directory_row.size(), directory_row) != 0) {
      EXPECT_LE(column, 80u);
    }
  }
  const ProcessResult version = run_tarvo({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Tarvo version 05.14.88-286\n");
  EXPECT_EQ(version.err, "");
}

TEST(RunDriver, OnlySwitchesIsAnError) {
  ScratchDir dir;
  // A switch makes the command line non-empty, so the usage text with status 0 no longer applies:
  // the program signs on, finds nothing to list and aborts.
  const ProcessResult r = run_tarvo({"-H"}, plain(dir.path()));
  EXPECT_EQ(r.status, 1);
  // The printer set-up text is already out when the lack of files is noticed, and kNormal does not
  // follow it on this path.
  EXPECT_EQ(r.out, kInit);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + "\n** Why? No files specified to print." + kAborting);
}

TEST(RunDriver, ListsAFileOnOnePage) {
  ScratchDir dir;
  dir.write("a.c", "int x;\n\nreturn;\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("A.C", {"int x;", "", "return;"}) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") + kFinished);
}

TEST(RunDriver, MissingFileAmongOthersIsTalliedAndTheRunGoesOn) {
  ScratchDir dir;
  dir.write("a.c", "a\n");
  dir.write("b.c", "b\n");
  const ProcessResult r = run_tarvo({"a", "missing.c", "b"}, plain(dir.path()));
  EXPECT_EQ(r.status, 2);  // missing.c was not listed; a.c and b.c were
  EXPECT_EQ(r.out, kInit + one_page("A.C", {"a"}) + one_page("B.C", {"b"}) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") +
                       printing("MISSING.C") +
                       "\n** Can't! Unable to open source file missing.c - line 0.\n"
                       "\n** Uh-Oh! There was 1 error during the listing.\n" +
                       printing("B.C") + done("B.C") + kFinished);
}

TEST(RunDriver, CopiesAreListingsOfTheirOwn) {
  ScratchDir dir;
  dir.write("a.c", "a\n");
  const ProcessResult r = run_tarvo({"-2", "a.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("A.C", {"a"}) + one_page("A.C", {"a"}) + kNormal);
  // Each copy repeats the progress messages as well as the page, so the pair for A.C is expected
  // twice.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") + printing("A.C") +
                       done("A.C") + kFinished);
}

TEST(RunDriver, NoFurtherCopyAfterAListingWithErrors) {
  ScratchDir dir;
  // The brace stays open until the end of the file, so the error can be known only after the page
  // is complete. That is why the page and the done message are still expected, but one time
  // instead of three.
  dir.write("a.c", "{\n");
  const ProcessResult r = run_tarvo({"-3", "a.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("A.C", {"{"}) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") +
                       "\n** Uh-Oh! Unmatched block { }, comment /* */ or string \" \" delimiters in source!\n"
                       "\n** Uh-Oh! There was 1 error during the listing.\n" +
                       kFinished);
}

TEST(RunDriver, TallyOfSeveralErrorsAndOfAPathWithoutAFile) {
  ScratchDir dir;
  const ProcessResult r = run_tarvo({"dir\\", "x.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, kInit + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + "\n** What? Lots of path but no file to list! " +
                       "\n** Uh-Oh! There was 1 error during the listing.\n" + printing("X.C") +
                       "\n** Can't! Unable to open source file x.c - line 0.\n"
                       "\n** Uh-Oh! There was 1 error during the listing.\n" +
                       kFinished);
}

TEST(RunDriver, NamesAreFoundWithDosRules) {
  ScratchDir dir;
  dir.write("dir/Foo.C", "f\n");
  dir.write("bar.", "g\n");
  // DIR\foo must reach dir/Foo.C, which takes three rules at once: the backslash separates, case
  // is ignored and ".c" is appended. "bar." already holds a point, so nothing is appended and the
  // file with the trailing point is opened.
  const ProcessResult r = run_tarvo({"DIR\\foo", "bar."}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page("FOO.C", {"f"}) + one_page("BAR.", {"g"}) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("FOO.C") + done("FOO.C") +
                       printing("BAR.") + done("BAR.") + kFinished);
}

// The name part of an argument follows its last '/' or '\': the header
// shows it in upper case, and ".c" is appended when it holds no point.
struct NamePartCase {
  // The argument as typed, with '/' and '\' mixed in some cases.
  const char* arg;
  const char* file;   // the file it opens (in the scratch directory)
  const char* shown;  // the name the header and the messages show
};

// Holds no state besides the parameter. Each case makes its own scratch directory in the test
// body, so a file written for one case cannot satisfy another.
class RunDriverNamePart : public ::testing::TestWithParam<NamePartCase> {};

TEST_P(RunDriverNamePart, FollowsTheLastSeparatorOfEitherKind) {
  const NamePartCase& c = GetParam();
  ScratchDir dir;
  dir.write(c.file, "t\n");
  const ProcessResult r = run_tarvo({c.arg}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + one_page(c.shown, {"t"}) + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing(c.shown) + done(c.shown) + kFinished);
}

// The generator names the cases by index, Case0 to Case4, because a test name may not hold the
// slashes and points of the paths. In the last case the backslash is the later separator, so a/b\x
// gives the name x, then x.c, shown as X.C.
INSTANTIATE_TEST_SUITE_P(
    Names, RunDriverNamePart,
    ::testing::Values(NamePartCase{"lib/bsearch", "lib/bsearch.c", "BSEARCH.C"},
                      NamePartCase{"lib/../lib/bsearch", "lib/bsearch.c", "BSEARCH.C"},
                      // The point of a directory does not count for the name.
                      NamePartCase{"v1.2/main", "v1.2/main.c", "MAIN.C"},
                      NamePartCase{"a\\b/c\\Deep.h", "a/b/c/Deep.h", "DEEP.H"},
                      NamePartCase{"a/b\\x", "a/b/x.c", "X.C"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(RunDriver, ArgumentEndingInASlashHasNoFileToList) {
  ScratchDir dir;
  dir.write("dir/a.c", "a\n");
  const ProcessResult r = run_tarvo({"dir/"}, plain(dir.path()));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, kInit + kNormal);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + "\n** What? Lots of path but no file to list! " +
                       "\n** Uh-Oh! There was 1 error during the listing.\n" + kFinished);
}

TEST(RunDriver, WildcardArgumentsAreExpandedSortedAndInLowerCase) {
  ScratchDir dir;
  dir.write("B.C", "b\n");
  dir.write("A.C", "a\n");
  dir.write("notes.txt", "n\n");
  const ProcessResult r = run_tarvo({"*.C", "nothing*.x"}, plain(dir.path()));
  EXPECT_EQ(r.status, 2);  // the pattern that matched nothing
  EXPECT_EQ(r.out, kInit + one_page("A.C", {"a"}) + one_page("B.C", {"b"}) + kNormal);
  // A pattern that matches nothing stays as typed.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") + printing("B.C") +
                       done("B.C") + printing("NOTHING*.X") +
                       "\n** Can't! Unable to open source file nothing*.x - line 0.\n"
                       "\n** Uh-Oh! There was 1 error during the listing.\n" +
                       kFinished);
}

TEST(RunDriver, EmptyFileGetsNoPageAndNoMessage) {
  ScratchDir dir;
  dir.write("e.c", "");
  const ProcessResult r = run_tarvo({"e.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + kNormal);
  // The progress line appears without a done message and without a tally: an empty file counts as
  // neither listed nor failed.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("E.C") + kFinished);
}

TEST(RunDriver, DirectoryNamedAsAFileIsMissing) {
  ScratchDir dir;
  dir.write("d.c/x", "");
  const ProcessResult r = run_tarvo({"d.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("D.C") +
                       "\n** Can't! Unable to open source file d.c - line 0.\n"
                       "\n** Uh-Oh! There was 1 error during the listing.\n" +
                       kFinished);
}

TEST(RunDriver, SuppressedSourcePrintsNoPages) {
  ScratchDir dir;
  dir.write("a.c", "a\nb\n");
  const ProcessResult r = run_tarvo({"-S", "a.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kInit + kNormal);
  // The messages are those of an ordinary listing: the switch takes away the pages, not the pass
  // over the file.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") + kFinished);
}

TEST(RunDriver, LongLinesArriveInPiecesAndWrap) {
  ScratchDir dir;
  const std::string line(200, 'x');
  dir.write("a.c", line + "\r\nend\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  // A piece of 197 characters; the text column starts at 17, so 114
  // characters fill a printed line of width 130.
  const std::string cont = blanks(5 + 11);
  const std::vector<std::string> body = {
      numbered(kDefault, 1, 1, std::string(114, 'x')),
      cont + std::string(83, 'x'),
      numbered(kDefault, 2, 2, "xxx"),
      numbered(kDefault, 3, 3, "end"),
  };
  EXPECT_EQ(r.out, kInit + page(kDefault, {header_line(kDefault, kTestDate, "A.C")}, body, 1) + kNormal);
  EXPECT_EQ(r.status, 0);
}

TEST(RunDriver, PagesBreakAndNumberOn) {
  ScratchDir dir;
  std::string text;
  // One line more than a page holds, so that the second page gets exactly one.
  for (int i = 1; i <= 60; ++i) text += "l" + std::to_string(i) + "\n";
  dir.write("a.c", text);
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  // 61 lines a page: the header and its blank line, then 59 source lines.
  std::vector<std::string> first, second;
  for (unsigned i = 1; i <= 60; ++i)
    (i <= 59 ? first : second).push_back(numbered(kDefault, i, i, "l" + std::to_string(i)));
  const std::string hdr = header_line(kDefault, kTestDate, "A.C");
  EXPECT_EQ(r.out, kInit + page(kDefault, {hdr}, first, 1) + page(kDefault, {hdr}, second, 2) + kNormal);
}

TEST(RunDriver, AReproducibleDateBefore1985IsUsedAsGiven) {
  ScratchDir dir;
  dir.write("a.c", "a\n");
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"SOURCE_DATE_EPOCH", "473385599"});  // 1984-12-31 23:59:59 UTC
  // The header's date is month, day and the year within its century.
  for (const auto& [epoch, date] : {std::pair<const char*, const char*>{"473385599", "12/31/84"},
                                    {"0", "01/01/70"},
                                    {"473385600", "01/01/85"},
                                    {"4102444800", "01/01/00"}}) {  // 2100-01-01
    SCOPED_TRACE(epoch);
    o.env.back().second = epoch;
    const ProcessResult r = run_tarvo({"a.c", "a.c"}, o);
    EXPECT_EQ(r.status, 0);
    Geometry g = kDefault;
    EXPECT_EQ(r.out, kInit + page(g, {header_line(g, date, "A.C")}, {numbered(g, 1, 1, "a")}, 1) +
                         page(g, {header_line(g, date, "A.C")}, {numbered(g, 1, 1, "a")}, 1) + kNormal);
    EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") + printing("A.C") + done("A.C") +
                         kFinished);
  }
}

std::int64_t clock_of_1984() { return 473385599; }  // 1984-12-31 23:59:59 UTC

TEST(RunDriver, ASystemClockBefore1985EndsTheRun) {
  ScratchDir dir;
  dir.write("a.c", "a\n");
  ScopedEnv no_config("TRCONFIG", nullptr);
  ScopedEnv no_user_config("XDG_CONFIG_HOME", dir.path().c_str());
  ScopedEnv no_epoch("SOURCE_DATE_EPOCH", nullptr);
  ScopedEnv tz("TZ", "UTC0");
  tzset();
  TestRun t;
  t.run.clock = clock_of_1984;
  EXPECT_EQ(run_arguments(t.run, {"a.c", "a.c"}), 1);
  EXPECT_EQ(t.out(), kInit);
  EXPECT_EQ(t.err(), sign_on_text() + kNoConfig + "\n** Uh-Oh! System clock not set - fix and try again." + kAborting);
}

TEST(RunDriver, UnrecognizedSwitchAfterAListingEndsWithoutNormal) {
  ScratchDir dir;
  dir.write("a.c", "a\n");
  const ProcessResult r = run_tarvo({"a.c", "-prog.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kInit + one_page("A.C", {"a"}));
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") +
                       "\n** What? Unrecognized command line switch: -prog.c" + kAborting);
}

TEST(RunDriver, FailedListingStreamEndsTheRunWithAnError) {
  ScratchDir dir;
  dir.write("a.c", "a\n");
  // /dev/full takes the open but fails the writes, and a closed stream fails from the start. Both
  // must end in the same messages.
  for (StdoutMode mode : {StdoutMode::kDevFull, StdoutMode::kClosed}) {
    ProcessOptions o = plain(dir.path());
    o.stdout_mode = mode;
    const ProcessResult r = run_tarvo({"a.c"}, o);
    EXPECT_EQ(r.status, 1);
    // With so short a listing the failure comes to light after the done message, at the end of the
    // run, so there is no tally for A.C.
    EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + done("A.C") +
                         "\n** Uh-Oh! Error on write, aborting.\n" + kAborting);
  }
}

TEST(RunDriver, WriteFailureInsideALongListingAbandonsIt) {
  ScratchDir dir;
  std::string text;
  // 5000 lines of 43 bytes are 215,000 bytes, far more than a usual stream buffer holds, so a
  // write must fail while the listing is still under way.
  for (int i = 0; i < 5000; ++i) text += "some text of a line that fills the listing\n";
  dir.write("a.c", text);
  dir.write("b.c", "b\n");
  ProcessOptions o = plain(dir.path());
  o.stdout_mode = StdoutMode::kDevFull;
  const ProcessResult r = run_tarvo({"a.c", "b.c"}, o);
  EXPECT_EQ(r.status, 1);
  // The first failed block write is seen at the next line's prefix.
  const std::string head = sign_on_text() + kNoConfig + printing("A.C") + "\n** Uh-Oh! Error on write, A.C - line ";
  // The comparison stops just before the line number, which depends on how much output is buffered
  // before the first write. The search below takes up the text after it.
  ASSERT_EQ(r.err.substr(0, head.size()), head);
  // The stream stays in its failed state, so b.c is given up at its first line and tallied
  // separately. The closing message then ends the run with status 1.
  EXPECT_NE(r.err.find(". Aborting.\n\n** Uh-Oh! There was 1 error during the listing.\n" + printing("B.C") +
                       "\n** Uh-Oh! Error on write, B.C - line 1. Aborting.\n"
                       "\n** Uh-Oh! There was 1 error during the listing.\n"
                       "\n** Uh-Oh! Error on write, aborting.\n" + kAborting),
            std::string::npos);
}

// The exit status of a run: 2 when a file argument could not be listed or
// its listing was abandoned, the run going on with the next argument and
// ending with its usual final message; errors inside a listing, a missing
// include and warnings leave it 0; a fatal end keeps its own.
struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  StdoutMode stdout_mode = StdoutMode::kCapture;
};

TEST(RunDriver, ExitStatusTellsWhetherEveryFileArgumentWasListed) {
  const std::vector<StatusCase> cases = {
      {"Clean", {"a.c"}, 0},
      {"ErrorsInsideAListing", {"brace.c"}, 0},
      {"MissingInclude", {"inc.c"}, 0},
      {"Warning", {"dir.c"}, 0},
      {"MissingFile", {"nonexist.c", "a.c"}, 2},
      {"MissingFileBeforeOthers", {"a.c", "nonexist.c", "brace.c"}, 2},
      {"PathWithoutAFile", {"sub/", "a.c"}, 2},
      {"DirectoryAsAFile", {"sub", "a.c"}, 2},
      {"CopiesOfAMissingFile", {"-3", "nonexist.c"}, 2},
      {"PdfOfAMissingFile", {"--pdf", "nonexist.c"}, 2},
      {"MissingFileThenABadSwitch", {"nonexist.c", "-Q"}, 1},
      {"MissingFileAndAFailedWrite", {"nonexist.c", "a.c"}, 1, StdoutMode::kDevFull},
  };
  ScratchDir dir;
  dir.write("a.c", "int a;\n");
  dir.write("brace.c", "{\n");
  dir.write("inc.c", "#include \"nothere.h\"\nint i;\n");
  dir.write("dir.c", "/* .nosuch */\n");
  dir.write("sub/x.c", "x\n");
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessOptions o = plain(dir.path());
    o.stdout_mode = c.stdout_mode;
    const ProcessResult r = run_tarvo(c.args, o);
    EXPECT_EQ(r.status, c.status);
    // The final message says how the run ended, not whether every file was
    // listed.
    EXPECT_TRUE(r.err.ends_with(c.status == 0 || c.status == 2 ? kFinished : kAborting)) << r.err;
  }
}

TEST(RunDriver, CommandNameLinkRunsTheProgram) {
  // Cuts the path of the binary at its last slash and puts TR in the same directory, so that
  // bin/tarvo would give bin/TR.
  const std::string link = std::string(TARVO_BINARY).substr(0, std::string(TARVO_BINARY).rfind('/')) + "/TR";
  EXPECT_FALSE(read_file(link).empty());
}

}  // namespace
