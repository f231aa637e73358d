// Include files under DIALECT = "MODERN", end to end: each file listed once
// per listing, and the line that says where it was listed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "cli/common.h"
#include "support/listing_reader.h"
#include "support/test_run.h"

namespace {

using namespace cli;

const Geometry& g = kDefault;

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
    // include's boundaries still separate it from the lines around it, and
    // since it listed no line a.c is not announced again.
    EXPECT_EQ(r.out, one_listing({numbered(g, 1, 1, "/* .nolist */"), "", "",
                                  numbered(g, 4, 3, "/* .list */"), numbered(g, 5, 4, inc), "",
                                  announce(c.later), numbered(g, 6, 1, "int a;"), "", announce("A.C"),
                                  numbered(g, 7, 5, inc), note(c.later + ": listed before, page 001, line 6")}));
    EXPECT_EQ(r.status, 0);
  }
}

// While the source is not printed (-S, or .nolist still in force) a header
// read once is not read again: nothing of it could be listed. Once the
// source is printed, its next include lists it in place.
TEST(ModernIncludeOnce, AHeaderReadWhileNothingIsPrintedIsReadOnceUntilItCanBeListed) {
  ModernDir dir;
  dir.write("a.h", "int a;\n");
  dir.write("a.c", "#include \"a.h\"\n#include \"a.h\"\n/* .list */\n#include \"a.h\"\n#include \"a.h\"\n");
  const ProcessResult r = run_tarvo({"-S", "a.c"}, plain(dir.path()));
  // Read at the first include, not at the second; listed at the third; the
  // fourth says where.
  EXPECT_EQ(r.err, sign_on_text() + printing("A.C") + including("a.h") + resuming("A.C") + including("a.h") +
                       resuming("A.C") + done("A.C") + kFinished);
  EXPECT_NE(r.out.find(numbered(g, 5, 4, "#include \"a.h\"") + "\n\n" + announce("a.h") + "\n" +
                       numbered(g, 6, 1, "int a;") + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(note("a.h: listed before, page 001, line 6")), std::string::npos);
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

// A name that holds a colon may end a row of its announcement with it; the
// announcement still goes on in the row under the prefix, and the listing
// reads back as such.
TEST(ModernIncludeNote, AnAnnouncementRowMayEndWithAColonOfTheName) {
  const std::string name = std::string(71, 'N') + ":" + std::string(10, 'M') + ".h";
  ModernDir dir("WIDTH = 80;\n");
  dir.write(name, "int n;\n");
  dir.write("a.c", "#include \"" + name + "\"\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  // 73 columns behind the margin: the row ends behind the name's colon, the
  // last punctuation mark in its last quarter.
  EXPECT_NE(r.out.find("\n" + blanks(5) + std::string(71, 'N') + ":\n" + blanks(16) + std::string(10, 'M') + ".h:\n"),
            std::string::npos)
      << r.out;
  ListingFormat f;
  f.width = 78;
  f.modern = true;
  f.includes = true;
  const ListingRead read = read_listing(r.out, f);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.announcements, (std::vector<std::string>{name}));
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

// Where C looks for an include: a quoted name beside the file that holds
// the "#include" (the main file or a header), then along INCLUDE; a name in
// angle brackets along INCLUDE only. Names are shown as written.
TEST(ModernIncludeSearch, QuotedNamesBesideTheIncluderFirstAngledAlongIncludeOnly) {
  ModernDir dir;
  dir.write("mm/mmap.c",
            "#include \"internal.h\"\n"
            "#include <linux/highmem.h>\n"
            "#include \"../lib/x.h\"\n"
            "#include \"both.h\"\n"
            "#include \"only_along.h\"\n"
            "#include <local.h>\n");
  dir.write("mm/internal.h", "int internal;\n");
  dir.write("inc/linux/highmem.h", "#include \"highmem-internal.h\"\n");
  dir.write("inc/linux/highmem-internal.h", "int highmem_internal;\n");
  dir.write("lib/x.h", "int x;\n");
  dir.write("mm/both.h", "int beside;\n");
  dir.write("inc/both.h", "int along;\n");
  dir.write("inc/only_along.h", "int only_along;\n");
  // Beside the includer and in the current directory, but not along INCLUDE.
  dir.write("mm/local.h", "int local_mm;\n");
  dir.write("local.h", "int local_top;\n");
  // Files of these names in the current directory are not C's choice.
  dir.write("internal.h", "int wrong;\n");
  dir.write("highmem-internal.h", "int wrong;\n");
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"INCLUDE", dir.path() + "/inc"});
  // Each include on a page of its own, whose header names it.
  const ProcessResult r = run_tarvo({"-PBI", "mm/mmap.c"}, o);
  EXPECT_EQ(r.err, sign_on_text() + printing("MMAP.C") + including("internal.h") + resuming("MMAP.C") +
                       including("linux/highmem.h") + including("highmem-internal.h") +
                       resuming("linux/highmem.h") + resuming("MMAP.C") + including("../lib/x.h") +
                       resuming("MMAP.C") + including("both.h") + resuming("MMAP.C") + including("only_along.h") +
                       resuming("MMAP.C") + including("local.h") +
                       "\n** Can't! Unable to open include file local.h - line 12 (MMAP.C, line 6).\n" +
                       resuming("MMAP.C") + done("MMAP.C") + "\n** Uh-Oh! There was 1 error during the listing.\n" +
                       kFinished);
  for (const char* listed : {"int internal;", "int highmem_internal;", "int x;", "int beside;", "int only_along;"})
    EXPECT_NE(r.out.find(listed), std::string::npos) << listed;
  for (const char* passed_over : {"int wrong;", "int along;", "int local_mm;", "int local_top;"})
    EXPECT_EQ(r.out.find(passed_over), std::string::npos) << passed_over;
  // The name is wider than the classic header's field: the header is laid
  // out within the page, the source flush right.
  const std::string fitted = "Tarvo version 05.14.88-286 on 01/01/88 Include file linux/highmem.h ";
  EXPECT_NE(r.out.find(blanks(5) + fitted + blanks(125 - static_cast<int>(fitted.size()) - 18) + "Source file MMAP.C\n"),
            std::string::npos);

  // The classic dialect looks as it always has: the name itself, then along
  // INCLUDE, in upper case, without regard to the includer.
  dir.write("TR.CNF", "DIALECT = \"CLASSIC\";\n");
  const ProcessResult classic = run_tarvo({"mm/mmap.c"}, o);
  EXPECT_NE(classic.err.find(including("INTERNAL.H") + resuming("MMAP.C")), std::string::npos) << classic.err;
  EXPECT_NE(classic.err.find(including("HIGHMEM-INTERNAL.H") + resuming("LINUX/HIGHMEM.H")), std::string::npos);
  EXPECT_NE(classic.out.find("int wrong;"), std::string::npos);
  EXPECT_EQ(classic.out.find("int highmem_internal;"), std::string::npos);
}

// A name that holds a NUL byte names no file (the system would take the
// name only up to it): it does not open a.h.
TEST(ModernIncludeSearch, ANameThatHoldsANulOpensNothing) {
  ModernDir dir;
  dir.write("a.h", "int a;\n");
  dir.write("a.c", std::string("#include \"a.h\0x\"\n", 17));
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  EXPECT_NE(r.err.find("\n** Can't! Unable to open include file a.h^@x - line 1 (A.C, line 1).\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("int a;"), std::string::npos);
}

// A name given by a macro, or no name between delimiters, names no file:
// nothing is opened or said.
TEST(ModernIncludeSearch, ANameNotBetweenDelimitersNamesNothing) {
  ModernDir dir;
  dir.write("a.c", "#include TRACE_INCLUDE(TRACE_INCLUDE_FILE)\n#include \"\"\n#include <unclosed.h\nx;\n");
  dir.write("unclosed.h", "int u;\n");
  const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
  EXPECT_EQ(r.out, one_listing({numbered(g, 1, 1, "#include TRACE_INCLUDE(TRACE_INCLUDE_FILE)"),
                                numbered(g, 2, 2, "#include \"\""), numbered(g, 3, 3, "#include <unclosed.h"),
                                numbered(g, 4, 4, "x;")}));
  EXPECT_EQ(r.err, sign_on_text() + printing("A.C") + done("A.C") + kFinished);
}

// An include that lists no line leaves none behind it either: the includer
// is announced again only when a line came between, and an announcement
// that was pending before the include stays pending.
TEST(ModernIncludeAnnouncement, FollowsOnlyAnIncludeThatListedSomething) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::string> body;
  };
  const std::vector<Case> cases = {
      {"a missing include", "int a;\n#include \"nothere.h\"\nint b;\n",
       {numbered(g, 1, 1, "int a;"), numbered(g, 2, 2, "#include \"nothere.h\""), numbered(g, 3, 3, "int b;")}},
      {"an include that lists lines", "#include \"b.h\"\nint a;\n",
       {numbered(g, 1, 1, "#include \"b.h\""), "", announce("b.h"), numbered(g, 2, 1, "int b;"), "",
        announce("A.C"), numbered(g, 3, 2, "int a;")}},
      {"a pending announcement outlives a missing include",
       "#include \"quiet.h\"\n#include \"nothere.h\"\n/* .list */\n",
       {numbered(g, 1, 1, "#include \"quiet.h\""), "", announce("quiet.h"), numbered(g, 2, 1, "int q;"),
        numbered(g, 3, 2, "/* .nolist */"), "", announce("A.C"), numbered(g, 5, 3, "/* .list */")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModernDir dir;
    dir.write("b.h", "int b;\n");
    dir.write("quiet.h", "int q;\n/* .nolist */\n");
    dir.write("a.c", c.source);
    const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
    EXPECT_EQ(r.out, one_listing(c.body));
  }
}

// Every message of an include that is not listed says where its "#include"
// stands: the including file as shown and the line in it.
TEST(ModernIncludeMessages, NameTheIncludingFileAndItsLine) {
  {
    ModernDir dir;
    dir.write("a.c", "int a;\n#include \"sub/b.h\"\n");
    dir.write("sub/b.h", "\n\n#include <nothere.h>\n");
    const ProcessResult r = run_tarvo({"a.c"}, plain(dir.path()));
    EXPECT_NE(r.err.find(including("nothere.h") +
                         "\n** Can't! Unable to open include file nothere.h - line 5 (sub/b.h, line 3).\n"),
              std::string::npos)
        << r.err;
  }
  {
    // The listing's own output file, named as an include.
    ModernDir dir;
    dir.write("m.c", "#include \"out.lst\"\n");
    dir.write("out.lst", "");
    ProcessOptions o = plain(dir.path());
    o.stdout_mode = StdoutMode::kAppend;
    o.stdout_path = "out.lst";
    const ProcessResult r = run_tarvo({"m.c"}, o);
    EXPECT_NE(r.err.find("\n** Can't! Input file is output file: out.lst - line 1 (M.C, line 1).\n"),
              std::string::npos)
        << r.err;
  }
  {
    // A chain of includes one deeper than the nesting allows.
    ModernDir dir;
    constexpr int kFiles = 1001;
    dir.write("main.c", "#include \"i0.h\"\n");
    for (int k = 0; k < kFiles; ++k)
      dir.write("i" + std::to_string(k) + ".h",
                k + 1 < kFiles ? "#include \"i" + std::to_string(k + 1) + ".h\"\n" : "int last;\n");
    const ProcessResult r = run_tarvo({"main.c"}, plain(dir.path()));
    EXPECT_NE(r.err.find("\n** Can't! Include files nested too deep, not listed: i1000.h - line 1001 (i999.h, line 1).\n"),
              std::string::npos)
        << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  }
}

}  // namespace
