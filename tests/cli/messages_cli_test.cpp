// Every message that carries text from outside the program (a
// configuration value, a switch, a file or include name, a profile, an
// environment value) shows its control bytes made visible, so that no file,
// configuration or command line can send an escape sequence to the
// terminal that reads standard error. One table, one case per message.
//
// Directive words and configuration keywords are made visible by the same
// routine, but cannot carry a control byte: the first is letters only, the
// second letters, digits, '_' and '-'.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/common.h"
#include "platform/text_file.h"
#include "run/driver.h"
#include "support/test_run.h"

namespace {

using namespace cli;

// A text that would set the window title and clear the screen, ending in
// the C1 control CSI; and how messages show it.
const std::string kRaw = "\x1b]0;\x07\x1b[2\x9b";
const std::string kShown = "^[]0;^G^[[2M-^[";

struct MessageCase {
  const char* name;
  // Prepares the scratch directory and runs; gives standard error.
  std::function<std::string(const ScratchDir&)> run;
  std::vector<std::string> expected;  // pieces standard error holds
};

std::string run_in(const ScratchDir& dir, const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env = {},
                   StdoutMode mode = StdoutMode::kCapture, const std::string& stdout_path = "") {
  ProcessOptions o = plain(dir.path());
  for (const auto& e : env) o.env.push_back(e);
  o.stdout_mode = mode;
  o.stdout_path = stdout_path;
  return run_tarvo(args, o).err;
}

// The byte that is no visible text: a C0 control other than the line feed
// and the tab of the configuration messages, DEL, or a C1 byte. The BEL of
// "Done listing" is the program's own.
std::string first_raw_control(std::string err) {
  for (std::size_t at; (at = err.find("\a  Done listing")) != std::string::npos;) err.erase(at, 1);
  for (const char ch : err) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return std::to_string(c);
  }
  return "";
}

TEST(Messages, EveryOutsideTextIsShownVisibly) {
  const std::vector<MessageCase> cases = {
      {"EncodingValue",
       [](const ScratchDir& d) {
         d.write("TR.CNF", "ENCODING = \"" + kRaw + "\";\n");
         d.write("a.c", "a\n");
         return run_in(d, {"a.c"});
       },
       {"While configuring ENCODING: Illegal value \"" + kShown + "\", not"}},
      {"DialectValue",
       [](const ScratchDir& d) {
         d.write("TR.CNF", "DIALECT = \"" + kRaw + "\";\n");
         d.write("a.c", "a\n");
         return run_in(d, {"a.c"});
       },
       {"While configuring DIALECT: Unknown dialect " + kShown + " (CLASSIC or MODERN)."}},
      {"Switch", [](const ScratchDir& d) { return run_in(d, {"-" + kRaw}); },
       {"Unrecognized command line switch: -" + kShown}},
      {"SourceFileName", [](const ScratchDir& d) { return run_in(d, {kRaw + ".c"}); },
       {" Printing file " + kShown + ".C\n", "Unable to open source file " + kShown + ".c - line 0."}},
      {"ProgressLines",
       [](const ScratchDir& d) {
         // An include name begins at its first letter.
         d.write("i" + kRaw + ".c", "#include \"x" + kRaw + ".h\"\n");
         d.write("x" + kRaw + ".h", "int h;\n");
         return run_in(d, {"i" + kRaw + ".c"});
       },
       {" Printing file I" + kShown + ".C\n", "Including file X" + kShown + ".H\n",
        " Resuming file I" + kShown + ".C\n", "  Done listing I" + kShown + ".C\n"}},
      {"MissingInclude",
       [](const ScratchDir& d) {
         d.write("a.c", "#include <x" + kRaw + ".h>\n");
         return run_in(d, {"a.c"});
       },
       {"Unable to open include file X" + kShown + ".H - line 1."}},
      {"RecursiveInclude",
       [](const ScratchDir& d) {
         d.write("a.c", "#include \"r" + kRaw + ".h\"\n");
         d.write("r" + kRaw + ".h", "#include \"r" + kRaw + ".h\"\n");
         return run_in(d, {"a.c"});
       },
       {"Recursive include not listed: R" + kShown + ".H - line 2."}},
      {"IncludeNestedTooDeep",
       [](const ScratchDir& d) {
         // n1.h .. n1000.h, each including the next; the include in
         // n1000.h, read at depth 1001, is one too deep.
         d.write("a.c", "#include \"n1.h\"\n");
         for (int i = 1; i < 1000; ++i)
           d.write("n" + std::to_string(i) + ".h", "#include \"n" + std::to_string(i + 1) + ".h\"\n");
         d.write("n1000.h", "#include \"x" + kRaw + ".h\"\n");
         return run_in(d, {"--quiet", "a.c"});
       },
       {"Include files nested too deep, not listed: X" + kShown + ".H - line 1001."}},
      {"InputIsOutput",
       [](const ScratchDir& d) {
         d.write(kRaw + ".c", "int s;\n");
         return run_in(d, {kRaw + ".c"}, {}, StdoutMode::kAppend, kRaw + ".c");
       },
       {"Input file is output file: " + kShown + ".c - line 0."}},
      {"ErrorOnWrite",
       [](const ScratchDir& d) {
         // Long enough for the failure to show at a line, not at the end.
         std::string text;
         for (int i = 0; i < 5000; ++i) text += "a line of text that fills the listing\n";
         d.write(kRaw + ".c", text);
         return run_in(d, {kRaw + ".c"}, {}, StdoutMode::kDevFull);
       },
       {"Error on write, " + kShown + ".C - line "}},
      {"ErrorOnRead",
       [](const ScratchDir& d) {
         d.write(kRaw + ".c", "int r;\nint s;\n");
         ScopedEnv no_config("TRCONFIG", nullptr);
         ScopedEnv no_user_config("XDG_CONFIG_HOME", d.path().c_str());
         inject_read_fault(7);
         TestRun t;
         run_arguments(t.run, {kRaw + ".c"});
         inject_read_fault(-1);
         return t.err();
       },
       {"Error on read, " + kShown + ".C - line 1. Aborting."}},
      {"PaperSize",
       [](const ScratchDir& d) {
         d.write("a.c", "a\n");
         return run_in(d, {"--pdf", "a.c"}, {{"PAPERSIZE", kRaw}});
       },
       {"Unknown paper size " + kShown + ", using A4."}},
      {"ProfileName", [](const ScratchDir& d) { return run_in(d, {"--profile=" + kRaw, "a.c"}); },
       {"Unknown profile " + kShown + ": the profiles in "}},
      {"ProfilePath", [](const ScratchDir& d) { return run_in(d, {"--profile=./" + kRaw, "a.c"}); },
       {"Unable to open profile ./" + kShown + "."}},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string err = c.run(dir);
    for (const std::string& piece : c.expected) EXPECT_NE(err.find(piece), std::string::npos) << piece << "\n" << err;
    EXPECT_EQ(first_raw_control(err), "") << err;
  }
}

}  // namespace
