// Today's C in the modern dialect: small sources in the style of the Linux
// kernel (SPDX lines, e-mail addresses and domains in comments, line
// comments, macros continued over several lines, include guards, a line
// longer than a piece) are listed with nothing lost, no directive taken
// from prose, no keyword marked inside an identifier, and each header
// listed once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/common.h"
#include "support/listing_reader.h"
#include "support/process.h"
#include "support/test_run.h"

namespace {

using namespace cli;

const std::string kKernel = std::string(TARVO_SOURCE_DIR) + "/tests/robust/kernel";

struct Fixture {
  const char* path;   // below kKernel
  const char* shown;  // the name the header shows
};
const std::vector<Fixture> kFixtures = {
    {"lib/string.c", "STRING.C"},
    {"include/linux/types.h", "TYPES.H"},
    {"include/linux/compiler.h", "COMPILER.H"},
    {"include/linux/list.h", "LIST.H"},
};

ProcessOptions modern_run(ScratchDir& dir, const std::string& config_extra = "") {
  dir.write("TR.CNF", "DIALECT = \"MODERN\";\n" + config_extra);
  return plain(dir.path());
}

// The positions of the bold runs of a listing: each BDARK and its EDARK.
// A run must be a whole identifier: no identifier character right before
// it or right after it.
std::string keyword_inside_identifier(const std::string& out) {
  auto ident = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (std::size_t at = out.find("\x1bG"); at != std::string::npos; at = out.find("\x1bG", at + 1)) {
    const std::size_t end = out.find("\x1bH", at);
    if (end == std::string::npos) return "a bold run that does not end";
    if ((at > 0 && ident(out[at - 1])) || (end + 2 < out.size() && ident(out[end + 2])))
      return "a bold run inside an identifier: [" + out.substr(at > 20 ? at - 20 : 0, end - at + 40) + "]";
  }
  return "";
}

TEST(KernelLike, EveryFileIsListedWholeWithoutWarnings) {
  struct Setup {
    const char* name;
    const char* config;
    std::vector<std::string> switches;
    ListingFormat format;
  };
  ListingFormat plain_format;
  plain_format.modern = true;
  ListingFormat bold = plain_format;
  bold.highlight = true;
  ListingFormat small = bold;
  small.brace_graph = true;
  small.width = 59;
  small.length = 15;
  const std::vector<Setup> setups = {
      {"plain", "", {"-!I"}, plain_format},
      {"highlight", "", {"-!I", "-H"}, bold},
      {"highlight_graph_small", "WIDTH = 60; LENGTH = 20;\n", {"-!I", "-H", "-G"}, small},
  };
  for (const Setup& s : setups) {
    for (const Fixture& f : kFixtures) {
      SCOPED_TRACE(std::string(s.name) + " " + f.path);
      ScratchDir dir;
      const std::string content = read_file(kKernel + "/" + f.path);
      ASSERT_FALSE(content.empty());
      dir.write("file.c", content);
      std::vector<std::string> args = s.switches;
      args.push_back("file.c");
      const ProcessResult r = run_tarvo(args, modern_run(dir, s.config));
      std::vector<ExpectedLine> expected;
      append_expected(expected, content, "FILE.C", 3, false, true);
      EXPECT_EQ(check_nothing_lost(r.out, s.format, expected), "");
      // No message at all: no directive from prose, no quote, brace or
      // comment out of step.
      EXPECT_EQ(r.err, sign_on_text() + printing("FILE.C") + done("FILE.C") + kFinished);
      // No page carries a title, subtitle or author line: the header is
      // followed by its blank line.
      for (std::size_t at = r.out.find("Source file"); at != std::string::npos;
           at = r.out.find("Source file", at + 1)) {
        const std::size_t eol = r.out.find('\n', at);
        ASSERT_NE(eol, std::string::npos);
        EXPECT_EQ(r.out.compare(eol, 2, "\n\n"), 0) << "a heading line under the header";
      }
      EXPECT_EQ(keyword_inside_identifier(r.out), "");
    }
  }
}

TEST(KernelLike, IdentifiersThatHoldKeywordsStayPlain) {
  ScratchDir dir;
  dir.write("string.c", read_file(kKernel + "/lib/string.c"));
  const ProcessResult r = run_tarvo({"-!I", "-H", "string.c"}, modern_run(dir));
  for (const char* name : {"task_struct_listed(", "task_struct *tsk", "LONG_MIN", "list_for_each_entry(pos",
                           "_ctype_bits", "__tmp"})
    EXPECT_NE(r.out.find(name), std::string::npos) << name;
  EXPECT_NE(r.out.find("\x1bG_Static_assert\x1bH("), std::string::npos);
  EXPECT_NE(r.out.find("\x1bGtypeof\x1bH(a)"), std::string::npos);
  EXPECT_EQ(keyword_inside_identifier(r.out), "");
}

TEST(KernelLike, EachHeaderIsListedOnceAlongTheIncludePath) {
  ScratchDir dir;
  dir.write("string.c", read_file(kKernel + "/lib/string.c"));
  ProcessOptions o = modern_run(dir);
  o.env.push_back({"INCLUDE", kKernel + "/include"});
  const ProcessResult r = run_tarvo({"string.c"}, o);
  // string.c names types.h twice and list.h names both of the others; the
  // headers themselves name types.h again.
  const std::string err = r.err;
  // Each include is named as it is written.
  EXPECT_EQ(err, sign_on_text() + printing("STRING.C") + "Including file linux/types.h\n Resuming file STRING.C\n" +
                     "Including file linux/compiler.h\n Resuming file STRING.C\n" +
                     "Including file linux/list.h\n Resuming file STRING.C\n" + done("STRING.C") + kFinished);
  // Every header's lines once; each later include says where.
  std::size_t notes = 0;
  for (std::size_t at = r.out.find(": listed before, page 001, line "); at != std::string::npos;
       at = r.out.find(": listed before, page 001, line ", at + 1))
    ++notes;
  // compiler.h: types.h; list.h: types.h, compiler.h; string.c: types.h.
  EXPECT_EQ(notes, 4u);
  // string.c's line 20 names types.h, whose 30 lines are listing lines 21
  // to 50; its line 21 (listing line 51) names compiler.h, from line 52 on.
  EXPECT_NE(r.out.find(blanks(16) + "linux/types.h: listed before, page 001, line 21\n"), std::string::npos);
  EXPECT_NE(r.out.find(blanks(16) + "linux/compiler.h: listed before, page 001, line 52\n"), std::string::npos);
}

TEST(KernelLike, TheClassicReadingLosesLinesToProse) {
  ScratchDir dir;
  dir.write("string.c", read_file(kKernel + "/lib/string.c"));
  dir.write("TR.CNF", "DIALECT = \"CLASSIC\";\n");
  const ProcessResult r = run_tarvo({"-!I", "string.c"}, plain(dir.path()));
  // "jdoe@example.unit.no" holds ".no", which is ".nolist": line 16 is the
  // last line printed, and ".unit", ".org" and "i.e." are warned about.
  EXPECT_NE(r.out.find("   16/16 "), std::string::npos);
  EXPECT_EQ(r.out.find("   17/17 "), std::string::npos);
  EXPECT_NE(r.err.find("Unknown directive: .unit - line 16."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Unknown directive: .org - line 17."), std::string::npos) << r.err;
}

}  // namespace
