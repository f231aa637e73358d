// Include files listed in place, end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/common.h"
#include "support/test_run.h"

namespace {

using namespace cli;

// Checks how #include lines are expanded inside a listing, both in the pages on standard output
// and in the progress messages on standard error. The small helpers build the pieces: announce for
// the page, including and resuming for the messages, and listing for the whole output of a run
// that fills one page. Tests with several pages or files call page themselves. An expected body
// usually runs: the include line, a blank line, the announced file with its lines, another blank
// line, then the includer announced again. The cross-reference tests at the end add reference and
// xref_headings.
const Geometry& g = kDefault;


// The body lines must come with their number fields already built by numbered or announce, because
// nothing is added to them here. The page number is fixed at 1.
std::string listing(const std::string& file, const std::vector<std::string>& body) {
  return kInit + page(g, {header_line(g, kTestDate, file)}, body, 1) + kNormal;
}

TEST(IncludeListing, AngleBracketsAndQuotesListTheFileInPlace) {
  ScratchDir dir;
  dir.write("main.c", "#include <defs.h>\n#include \"defs.h\"\nint x;\n");
  dir.write("defs.h", "int d;\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
  // Listing line numbers run on through the include; file line numbers
  // start at 1 in it and resume in the includer.
  EXPECT_EQ(r.out, listing("MAIN.C", {numbered(g, 1, 1, "#include <defs.h>"), "", announce("DEFS.H"),
                                      numbered(g, 2, 1, "int d;"), "", announce("MAIN.C"),
                                      numbered(g, 3, 2, "#include \"defs.h\""), "", announce("DEFS.H"),
                                      numbered(g, 4, 1, "int d;"), "", announce("MAIN.C"),
                                      numbered(g, 5, 3, "int x;")}));
  // An include gets an including and a resuming line but no done message; that comes once, for the
  // file named on the command line.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + including("DEFS.H") +
                       resuming("MAIN.C") + including("DEFS.H") + resuming("MAIN.C") + done("MAIN.C") +
                       kFinished);
  EXPECT_EQ(r.status, 0);
}

TEST(IncludeListing, MessagesOfTheIncludeStandBetweenIncludingAndResuming) {
  ScratchDir dir;
  dir.write("main.c", "#include \"bad.h\"\n");
  dir.write("bad.h", "}\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
  // The brace is the first line of bad.h but the second of the listing, and the message counts
  // listing lines. No tally follows, so an ignored brace is not an error in the count.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + including("BAD.H") +
                       "\n** Uh-Oh! Apparent extra } in source, listing line 2. Ignoring.\n" +
                       resuming("MAIN.C") + done("MAIN.C") + kFinished);
}

TEST(IncludeListing, MissingIncludeCountsOneErrorAndTheIncluderGoesOn) {
  ScratchDir dir;
  dir.write("main.c", "int a;\n#include <nothere.h>\nint x;\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
  // The includer is announced again although nothing was listed in between, but without the blank
  // lines that set off an include that was opened.
  EXPECT_EQ(r.out, listing("MAIN.C", {numbered(g, 1, 1, "int a;"), numbered(g, 2, 2, "#include <nothere.h>"),
                                      announce("MAIN.C"), numbered(g, 3, 3, "int x;")}));
  // The open error stands between the including and resuming lines, while the tally waits until
  // the whole file is done. Unlike a missing source file, a missing include is shown in upper
  // case.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + including("NOTHERE.H") +
                       "\n** Can't! Unable to open include file NOTHERE.H - line 2.\n" + resuming("MAIN.C") +
                       done("MAIN.C") + "\n** Uh-Oh! There was 1 error during the listing.\n" + kFinished);
  EXPECT_EQ(r.status, 0);
}

TEST(IncludeListing, SeveralErrorsAreTalliedInThePlural) {
  ScratchDir dir;
  // None of the three headers exists, and each one counts although the listing goes on after it.
  dir.write("main.c", "#include <a.h>\n#include <b.h>\n#include <c.h>\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
  // The done message is part of the searched text, so the tally must follow it directly and stand
  // as one sum, not once per include.
  EXPECT_NE(r.err.find(done("MAIN.C") + "\n** Uh-Oh! There were 3 errors during the listing.\n" + kFinished),
            std::string::npos);
}

TEST(IncludeListing, IncludeFoundAlongIncludeAndTheSearchpathVariable) {
  ScratchDir dir;
  dir.write("main.c", "#include <one.h>\n#include <two.h>\n");
  dir.write("inc/one.h", "1\n");
  // The source asks for two.h, so finding this file also needs a search that ignores case.
  dir.write("einc/Two.H", "2\n");
  ProcessOptions o = plain(dir.path());
  // INCLUDE holds a list separated by semicolons. Its first directory does not exist, so the
  // search must go on to the second.
  o.env.push_back({"INCLUDE", dir.path() + "/nowhere;" + dir.path() + "/inc"});
  o.env.push_back({"EINCLUDE", dir.path() + "/einc"});
  const ProcessResult r = run_tarvo({"main.c"}, o);
  // The body ends with a blank line and no MAIN.C announcement: the announcement is written
  // together with the includer's next line, and here there is none.
  EXPECT_EQ(r.out, listing("MAIN.C", {numbered(g, 1, 1, "#include <one.h>"), "", announce("ONE.H"),
                                      numbered(g, 2, 1, "1"), "", announce("MAIN.C"),
                                      numbered(g, 3, 2, "#include <two.h>"), "", announce("TWO.H"),
                                      numbered(g, 4, 1, "2"), ""}));
  EXPECT_EQ(r.status, 0);
}

TEST(IncludeListing, DirectoryPartKeptAndRelativePrefixDropped) {
  ScratchDir dir;
  // The second include names ..\defs.h, but the file lies beside main.c and not one level up. It
  // is found because the relative prefix is dropped before the search.
  dir.write("main.c", "#include <sys/stat.h>\n#include \"..\\defs.h\"\n");
  dir.write("sys/stat.h", "s\n");
  dir.write("defs.h", "d\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
  // The announcement keeps the directory of sys/stat.h and shows ..\defs.h as plain DEFS.H. The
  // source lines themselves are printed unchanged.
  EXPECT_EQ(r.out, listing("MAIN.C", {numbered(g, 1, 1, "#include <sys/stat.h>"), "", announce("SYS/STAT.H"),
                                      numbered(g, 2, 1, "s"), "", announce("MAIN.C"),
                                      numbered(g, 3, 2, "#include \"..\\defs.h\""), "", announce("DEFS.H"),
                                      numbered(g, 4, 1, "d"), ""}));
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + including("SYS/STAT.H") +
                       resuming("MAIN.C") + including("DEFS.H") + resuming("MAIN.C") + done("MAIN.C") +
                       kFinished);
}

TEST(IncludeListing, NestedTwoLevels) {
  ScratchDir dir;
  dir.write("main.c", "#include \"a.h\"\nm\n");
  dir.write("a.h", "#include \"b.h\"\na\n");
  dir.write("b.h", "b\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
  EXPECT_EQ(r.out, listing("MAIN.C", {numbered(g, 1, 1, "#include \"a.h\""), "", announce("A.H"),
                                      numbered(g, 2, 1, "#include \"b.h\""), "", announce("B.H"),
                                      numbered(g, 3, 1, "b"), "", announce("A.H"), numbered(g, 4, 2, "a"), "",
                                      announce("MAIN.C"), numbered(g, 5, 2, "m")}));
  // The messages nest like the files: two including lines going in, then the resuming lines from
  // the inner includer to the outer one.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + including("A.H") + including("B.H") +
                       resuming("A.H") + resuming("MAIN.C") + done("MAIN.C") + kFinished);
}

TEST(IncludeListing, HeadersThatIncludeEachOtherAreListedOnce) {
  ScratchDir dir;
  dir.write("main.c", "#include \"a.h\"\nm\n");
  dir.write("a.h", "#include \"b.h\"\n");
  dir.write("b.h", "#include \"a.h\"\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
  // The second include of a.h is printed as an ordinary line and goes no deeper. The two blank
  // lines after it come from leaving b.h and then a.h. Neither has a line left, so their
  // announcements are dropped and MAIN.C is the next one shown.
  EXPECT_EQ(r.out, listing("MAIN.C", {numbered(g, 1, 1, "#include \"a.h\""), "", announce("A.H"),
                                      numbered(g, 2, 1, "#include \"b.h\""), "", announce("B.H"),
                                      numbered(g, 3, 1, "#include \"a.h\""), "", "", announce("MAIN.C"),
                                      numbered(g, 4, 2, "m")}));
  // The refused include still gets its including line and, after the warning, a resuming line for
  // b.h, so three of each are expected. The warning is not tallied as an error.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + including("A.H") + including("B.H") +
                       including("A.H") + "\n** Warning! Recursive include not listed: A.H - line 3.\n" +
                       resuming("B.H") + resuming("A.H") + resuming("MAIN.C") + done("MAIN.C") + kFinished);
  EXPECT_EQ(r.status, 0);
}

TEST(IncludeListing, FileThatIncludesItself) {
  ScratchDir dir;
  dir.write("main.c", "#include \"main.c\"\nx\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
  EXPECT_EQ(r.out, listing("MAIN.C", {numbered(g, 1, 1, "#include \"main.c\""), announce("MAIN.C"),
                                      numbered(g, 2, 2, "x")}));
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + including("MAIN.C") +
                       "\n** Warning! Recursive include not listed: MAIN.C - line 1.\n" + resuming("MAIN.C") +
                       done("MAIN.C") + kFinished);
}

TEST(IncludeListing, PageEndsBeforeAndAfterAnInclude) {
  ScratchDir dir;
  dir.write("main.c", "#include \"a.h\"\nm\n");
  dir.write("a.h", "a\n");
  // The first switch ends the page before the include and the second after it, so the three lines
  // land on three pages. The announcements then open their pages and need no blank line before
  // them.
  const ProcessResult r = run_tarvo({"-PBI", "-PAI", "main.c"}, plain(dir.path()));
  const std::string hdr = header_line(g, kTestDate, "MAIN.C");
  // The include's page is headed with its name; the includer resumes on a
  // page of its own.
  EXPECT_EQ(r.out, kInit + page(g, {hdr}, {numbered(g, 1, 1, "#include \"a.h\"")}, 1) +
                       page(g, {header_line(g, kTestDate, "MAIN.C", "Include file", "A.H")},
                            {announce("A.H"), numbered(g, 2, 1, "a")}, 2) +
                       page(g, {hdr}, {announce("MAIN.C"), numbered(g, 3, 2, "m")}, 3) + kNormal);
}

TEST(IncludeListing, NoPageEndWhenThePageHasJustEnded) {
  ScratchDir dir;
  // The include follows a page end the source asked for.
  dir.write("main.c", "#include \"a.h\" /* .page */\nm\n");
  dir.write("a.h", "a\n");
  // Without -PAI the page goes on after the include, so page 2 shows the usual blank line and the
  // MAIN.C announcement in its middle.
  const ProcessResult r = run_tarvo({"-PBI", "main.c"}, plain(dir.path()));
  const std::string hdr = header_line(g, kTestDate, "MAIN.C");
  // The page the source ended is not ended again; the next page's header
  // comes before the include level is entered, so it names no include.
  EXPECT_EQ(r.out, kInit + page(g, {hdr}, {numbered(g, 1, 1, "#include \"a.h\" /* .page */")}, 1) +
                       page(g, {hdr},
                            {announce("A.H"), numbered(g, 2, 1, "a"), "", announce("MAIN.C"),
                             numbered(g, 3, 2, "m")},
                            2) +
                       kNormal);
}

TEST(IncludeListing, NoincludeAndSwitchOffPrintTheLineOnly) {
  ScratchDir dir;
  dir.write("main.c", "/* .noinclude */\n#include \"a.h\"\n/* .include */\n#include \"a.h\"\n");
  dir.write("a.h", "a\n");
  dir.write("plain.c", "#include \"a.h\"\n");
  const ProcessResult r = run_tarvo({"main.c", "-!I", "plain.c"}, plain(dir.path()));
  // Of the two include lines, the one after .noinclude is printed and not opened, and .include
  // turns expansion on again for the other. The page ends with a blank line because that include
  // is the last line of the file.
  const std::string expected_main =
      page(g, {header_line(g, kTestDate, "MAIN.C")},
           {numbered(g, 1, 1, "/* .noinclude */"), numbered(g, 2, 2, "#include \"a.h\""),
            numbered(g, 3, 3, "/* .include */"), numbered(g, 4, 4, "#include \"a.h\""), "", announce("A.H"),
            numbered(g, 5, 1, "a"), ""},
           1);
  EXPECT_EQ(r.out, kInit + expected_main + one_page("PLAIN.C", {"#include \"a.h\""}) + kNormal);
  // Three include lines are read in this run, but one including and resuming pair is expected, for
  // the single include that was opened.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + including("A.H") + resuming("MAIN.C") +
                       done("MAIN.C") + printing("PLAIN.C") + done("PLAIN.C") + kFinished);
}

TEST(IncludeListing, HighlightedKeywordInTheNameStillNamesTheFile) {
  ScratchDir dir;
  dir.write("main.c", "#include\t<float.h>\n");
  dir.write("float.h", "double f;\n");
  const ProcessResult r = run_tarvo({"-H", "main.c"}, plain(dir.path()));
  // The keyword float is wrapped in escape sequences inside the file name, and the announcement
  // must still read FLOAT.H. The name therefore has to be taken without the highlighting, or the
  // file would not be found.
  EXPECT_EQ(r.out, listing("MAIN.C", {numbered(g, 1, 1, "#include <\x1bGfloat\x1bH.h>"), "", announce("FLOAT.H"),
                                      numbered(g, 2, 1, "\x1bG" "double\x1bH f;"), ""}));
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + including("FLOAT.H") +
                       resuming("MAIN.C") + done("MAIN.C") + kFinished);
}

TEST(IncludeListing, IncludeWithoutALetterOpensNothing) {
  ScratchDir dir;
  dir.write("main.c", "#include \"123\"\n#include\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
  EXPECT_EQ(r.out, listing("MAIN.C", {numbered(g, 1, 1, "#include \"123\""), numbered(g, 2, 2, "#include")}));
  // Neither line leads to an including message or an error: an include without a usable name is
  // treated as ordinary text, not as a missing file.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + done("MAIN.C") + kFinished);
}

TEST(IncludeListing, MainFileNamedWithADirectoryPartCompletes) {
  ScratchDir dir;
  dir.write("src/prog.c", "#include \"defs.h\"\nend\n");
  // The header lies in the scratch directory itself, not beside prog.c in src, so it is found from
  // the directory the program runs in.
  dir.write("defs.h", "d\n");
  const ProcessResult r = run_tarvo({"src\\prog.c"}, plain(dir.path()));
  EXPECT_EQ(r.out, listing("PROG.C", {numbered(g, 1, 1, "#include \"defs.h\""), "", announce("DEFS.H"),
                                      numbered(g, 2, 1, "d"), "", announce("PROG.C"), numbered(g, 3, 2, "end")}));
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("PROG.C") + including("DEFS.H") + resuming("PROG.C") +
                       done("PROG.C") + kFinished);
}

TEST(IncludeListing, AnnouncementPendingAtTheEndDoesNotLeakIntoTheNextListing) {
  ScratchDir dir;
  // The include is the last line, so the announcement of the includer is still owed when the
  // listing ends.
  dir.write("main.c", "#include \"a.h\"\n");
  dir.write("a.h", "a\n");
  dir.write("b.c", "b\n");
  const ProcessResult r = run_tarvo({"main.c", "b.c"}, plain(dir.path()));
  // The page of b.c must open with its own first line. A leftover announcement of MAIN.C would
  // appear above it.
  EXPECT_EQ(r.out, kInit +
                       page(g, {header_line(g, kTestDate, "MAIN.C")},
                            {numbered(g, 1, 1, "#include \"a.h\""), "", announce("A.H"), numbered(g, 2, 1, "a"), ""},
                            1) +
                       one_page("B.C", {"b"}) + kNormal);
}

TEST(IncludeListing, AnAnnouncementTooLongForThePageWraps) {
  ScratchDir dir;
  // 141 characters and the colon: 125 fit behind the margin, the rest
  // follows behind the blanks under the prefix. The point in the last
  // quarter of the first row is passed over: rows are filled.
  const std::string name = std::string(100, 'D') + "." + std::string(40, 'H');
  dir.write("main.c", "#include <" + name + ">\n");
  dir.write(name, "h\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
  const std::string shown = name + ":";
  EXPECT_EQ(r.out, listing("MAIN.C", {numbered(g, 1, 1, "#include <" + name.substr(0, 104)),
                                      blanks(16) + name.substr(104) + ">", "", blanks(5) + shown.substr(0, 125),
                                      blanks(16) + shown.substr(125), numbered(g, 2, 1, "h"), ""}));
}

// A reference line of a default page with the source printed: the name
// field right-aligned in 25 columns, page and listing line, file and line,
// and " defined" outside every function body.
std::string reference(const std::string& name_field, const std::string& page_number, unsigned line,
                      const std::string& file, unsigned file_line) {
  const std::string number = std::to_string(line) + ";";
  const std::string file_text = file + ",";
  const std::string file_line_text = std::to_string(file_line);
  return blanks(5) + blanks(25 - static_cast<int>(name_field.size())) + name_field + "page " + page_number +
         ", line " + number + blanks(6 - static_cast<int>(number.size())) + " file " + file_text +
         blanks(13 - static_cast<int>(file_text.size())) + " line " + file_line_text +
         blanks(4 - static_cast<int>(file_line_text.size())) + " defined";
}

// The headings of a cross-reference page: title and subtitle centred in
// WIDTH - MARGIN = 125 columns.
std::vector<std::string> xref_headings(const std::string& file, const std::string& subtitle) {
  const std::string title = "Cross-reference listing";
  // The division rounds down, so an odd blank is left over on the right. The title has 23
  // characters and gets (125 - 23) / 2 = 51 blanks; a subtitle of 34 gets 91 / 2 = 45.
  return {header_line(g, kTestDate, file),
          blanks(5) + blanks((125 - static_cast<int>(title.size())) / 2) + title,
          blanks(5) + blanks((125 - static_cast<int>(subtitle.size())) / 2) + subtitle};
}

TEST(IncludeListing, CrossReferenceNamesTheIncludeFile) {
  ScratchDir dir;
  dir.write("main.c", "#include \"defs.h\"\nint use;\n");
  dir.write("defs.h", "int shared;\n");
  const ProcessResult r = run_tarvo({"-CV", "main.c"}, plain(dir.path()));
  const std::string source =
      page(g, {header_line(g, kTestDate, "MAIN.C")},
           {numbered(g, 1, 1, "#include \"defs.h\""), "", announce("DEFS.H"), numbered(g, 2, 1, "int shared;"),
            "", announce("MAIN.C"), numbered(g, 3, 2, "int use;")},
           1);
  const std::string xref = page(g, xref_headings("MAIN.C", "Variables and Constants - \"shared\""),
                                {reference("shared:  ", "001", 2, "DEFS.H", 1),
                                 reference("use:  ", "001", 3, "MAIN.C", 2)},
                                2);
  EXPECT_EQ(r.out, kInit + source + xref + kNormal);
  // The cross-reference belongs to this one listing, so its two messages come before the done
  // message of main.c.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + including("DEFS.H") + resuming("MAIN.C") +
                       "\nListing variable cross-reference.\nCleaning up cross-reference tables.\n" +
                       done("MAIN.C") + kFinished);
}

TEST(IncludeListing, GlobalCrossReferenceListsAHeaderIncludedTwiceOnce) {
  ScratchDir dir;
  dir.write("a.c", "#include \"defs.h\"\nint a;\n");
  dir.write("b.c", "#include \"defs.h\"\nint b;\n");
  dir.write("defs.h", "int shared;\n");
  const ProcessResult r = run_tarvo({"-CGV", "a.c", "b.c"}, plain(dir.path()));
  // Builds the source page of either file. The line numbers start at 1 for both, and the last line
  // is chosen by name, so the lambda fits just A.C and B.C.
  auto source = [&](const std::string& name, int page_number) {
    return page(g, {header_line(g, kTestDate, name)},
                {numbered(g, 1, 1, "#include \"defs.h\""), "", announce("DEFS.H"),
                 numbered(g, 2, 1, "int shared;"), "", announce(name),
                 numbered(g, 3, 2, name == "A.C" ? "int a;" : "int b;")},
                page_number);
  };
  // Page numbers run on; the header is the last listing's.
  const std::string xref = page(g, xref_headings("B.C", "Variables and Constants - \"a\""),
                                {reference("a:  ", "001", 3, "A.C", 2), reference("b:  ", "002", 3, "B.C", 2),
                                 reference("shared:  ", "001", 2, "DEFS.H", 1)},
                                3);
  // defs.h is printed in full on both source pages, but shared has a single reference, to page 001
  // where it was listed first.
  EXPECT_EQ(r.out, kInit + source("A.C", 1) + source("B.C", 2) + xref + kNormal);
  // With the global switch the cross-reference covers the whole run, so its messages come once,
  // after the last done message and not before it.
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("A.C") + including("DEFS.H") + resuming("A.C") +
                       done("A.C") + printing("B.C") + including("DEFS.H") + resuming("B.C") + done("B.C") +
                       "\nListing variable cross-reference.\nCleaning up cross-reference tables.\n" + kFinished);
}

}  // namespace
