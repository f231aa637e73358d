#include "run/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/driver.h"
#include "support/test_run.h"

namespace {

// The options a case checks, in one comparable record.
struct Options {
  // The initial values repeat the program's defaults: one copy, include files listed, the rest
  // off. A case names only what differs from them, so a changed default has to be changed here as
  // well.
  int copies = 1;
  int xref_mode = 0;
  int xref_global = 0;
  int highlight = 0;
  int graph = 0;
  int includes = 1;
  int suppress = 0;
  int pbi = 0, pai = 0, pbf = 0, paf = 0;
  // The defaulted comparison covers all fields, including one added later.
  bool operator==(const Options&) const = default;
};

// The values are matched to the fields of Options by position. All are int, so two swapped entries
// would still compile, and a field left out at the end would silently keep its default.
Options options_of(const Run& run) {
  const RunOptions& o = run.st.opt;
  return {o.copies,        o.xref_mode,         o.xref_global,
          o.opt_highlight, o.opt_brace_graph,   o.opt_list_includes,
          o.opt_suppress_source, o.page_before_include, o.page_after_include,
          o.page_before_function, o.page_after_function};
}

struct SwitchCase {
  std::vector<std::string> args;  // walked in order from the defaults
  Options expected;
  bool file_name;                 // split_switches answer for the last argument
};

// Starts from the defaults and sets the named fields through member pointers: {&Options::copies,
// 3} gives three copies and leaves the rest alone.
Options with(std::initializer_list<std::pair<int Options::*, int>> changes) {
  Options o;
  for (auto [field, value] : changes) o.*field = value;
  return o;
}

TEST(SwitchParsing, TableOfAcceptedSwitches) {
  const std::vector<SwitchCase> cases = {
      {{"-H-G"}, with({{&Options::highlight, 1}, {&Options::graph, 1}}), false},
      {{"-HG"}, with({{&Options::highlight, 1}}), false},
      {{"-h"}, with({{&Options::highlight, 1}}), false},
      {{"-HX"}, with({{&Options::highlight, 1}}), false},
      {{"-!I", "-CVF-I"}, with({{&Options::xref_mode, 3}}), false},
      {{"-C"}, with({{&Options::xref_mode, 3}}), false},
      {{"-CV"}, with({{&Options::xref_mode, 1}}), false},
      {{"-CF"}, with({{&Options::xref_mode, 2}}), false},
      {{"-CX"}, with({{&Options::xref_mode, 3}}), false},
      {{"-CG"}, with({{&Options::xref_mode, 3}, {&Options::xref_global, 1}}), false},
      {{"-CGV"}, with({{&Options::xref_mode, 1}, {&Options::xref_global, 1}}), false},
      {{"-cvv"}, with({{&Options::xref_mode, 1}}), false},
      {{"-C-G"}, with({{&Options::xref_mode, 3}, {&Options::graph, 1}}), false},
      {{"-CG", "-!CG"}, with({{&Options::xref_global, 1}}), false},
      {{"-!3"}, with({{&Options::copies, 3}}), false},
      {{"-9"}, with({{&Options::copies, 9}}), false},
      {{"-pbi"}, with({{&Options::pbi, 1}}), false},
      {{"-PBI", "-PAF"}, with({{&Options::pbi, 1}, {&Options::paf, 1}}), false},
      {{"-PAI-PBF"}, with({{&Options::pai, 1}, {&Options::pbf, 1}}), false},
      {{"-PBI", "-PAF", "-!P"}, Options{}, false},
      {{"-PBF", "-!PXYZ"}, Options{}, false},
      {{"-S", "-!S"}, Options{}, false},
      {{"-S"}, with({{&Options::suppress, 1}}), false},
      {{"-!G"}, Options{}, false},
      {{"x.c"}, Options{}, true},
      {{"dir\\x.c"}, Options{}, true},
      // Only an argument that begins with '-' holds switches: the text
      // before a '-' elsewhere is no longer dropped, the whole is a name.
      {{"my-prog.c"}, Options{}, true},
      {{"xyz-H"}, Options{}, true},
      {{"linux-source-6.1/lib/bsearch.c"}, Options{}, true},
      {{"-G", "a-!G"}, with({{&Options::graph, 1}}), true},
  };
  for (const SwitchCase& c : cases) {
    TestRun t;
    set_option_defaults(t.run);
    bool answer = false;
    for (const std::string& arg : c.args) answer = split_switches(t.run, arg);
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(answer, c.file_name);
    EXPECT_FALSE(t.run.ended);
    EXPECT_TRUE(options_of(t.run) == c.expected);
    EXPECT_EQ(t.err(), "");
  }
}

// An unrecognized switch shows its own characters, from its letter up to the
// next '-', and ends the run with status 1.
TEST(SwitchParsing, UnrecognizedSwitchesEndTheRun) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-Q", "Q"},
      {"-!Q", "Q"},
      {"-0", "0"},
      {"-prog.c", "prog.c"},
      {"-PN", "PN"},
      {"-PNI", "PNI"},
      {"-PBX", "PBX"},
      {"-PB", "PB"},
      {"-H-Q-G", "Q"},
      {"-", ""},
      {"-!", ""},
  };
  for (const auto& [arg, shown] : cases) {
    TestRun t;
    set_option_defaults(t.run);
    SCOPED_TRACE(arg);
    EXPECT_FALSE(split_switches(t.run, arg));
    EXPECT_TRUE(t.run.ended);
    EXPECT_EQ(t.run.exit_status, 1);
    EXPECT_EQ(t.err(), "\n** What? Unrecognized command line switch: -" + shown +
                           "\nError: aborting Tarvo.\n");
  }
}

TEST(SwitchParsing, LaterSwitchesAfterAnUnrecognizedOneAreNotRead) {
  TestRun t;
  set_option_defaults(t.run);
  split_switches(t.run, "-Q-H");
  // Reading on to -H would have set this to 1.
  EXPECT_EQ(t.run.st.opt.opt_highlight, 0);
}

TEST(SwitchParsing, UsageTextEndsTheRunWithStatusZero) {
  TestRun t;
  print_usage(t.run);
  EXPECT_TRUE(t.run.ended);
  EXPECT_EQ(t.run.exit_status, 0);
  // The text goes to the output stream, with the error stream left empty, and tabs and line feeds
  // count in the comparison.
  EXPECT_EQ(t.out(),
            "\nTarvo C source lister version 05.14.88-286, for line printers.\n\n"
            "To execute:\n"
            "\tTR {-switch} ufn {{-switch} ufn} >dest\n"
            "\n\t{...} means optional argument repeated 0 or more times.\n\n"
            "     ufn:\t.C extension assumed.\n"
            "switches:\t(case insensitive)\n"
            "\t-n\twhere n in [1..9]: Print n copies. Default: -1\n"
            "\t-Pta\twhere (t)ime in ['N','B','A'] and (a)ction in ['I','F']:\n"
            "\t\tForce a new page Never/Before/After an Include/Function.\n"
            "\t\tDefault: -!P (don't force pages)\n"
            "\t-Cnnn\twhere n in ['','F','V','G']: Cross-reference Functions and/or\n"
            "\t\tVariables/constants, Globally. -C and -CVF are equivalent.\n"
            "\t\tDefault: -!C (don't cross-reference)\n"
            "\t-I\tInitially list include files. Default: -I (list include files)\n"
            "\t-S\tInitially suppress listing of source. Default: -!S (list)\n"
            "\t-H\tHighlight C keywords. Default: -!H (don't highlight keywords)\n"
            "\t-G\tGraphically connect { } pairs. Default: -!G (don't connect)\n");
  EXPECT_EQ(t.err(), "");
}

}  // namespace
