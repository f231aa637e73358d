// What the documentation promises: the manual page renders and installs,
// the printer profiles produce the bytes their comments describe, the
// README's configuration and filter examples mean what it says, and the
// example sources list cleanly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/common.h"
#include "config/filter.h"
#include "config/settings.h"
#include "run/startup.h"
#include "run/xref_entries.h"
#include "support/test_run.h"

namespace {

using namespace cli;
namespace fs = std::filesystem;

// Checks each document by using it. Tools such as groff, cmake and man are run through shell(),
// the program through run_tarvo(), and the README's configuration and filter blocks are loaded
// directly into a TestRun. The documents, profiles and examples are read from the source tree, and
// what a test writes or installs goes to a scratch directory. The installation test needs a
// finished build, because it copies from the build directory and reads the manifest there.
const std::string kSource = TARVO_SOURCE_DIR;

// Runs a shell command; gives its output (standard error included) and status.
std::pair<std::string, int> shell(const std::string& command) {
  std::string out;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  // The pipe is read to its end before pclose(), so that a command with much output is not held up
  // by a full pipe.
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose() gives a wait status, not an exit code. A command ended by a signal gives -1, the same
  // as one that could not be started.
  const int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// With -z groff prints no pages, so what is left of its output is diagnostics. It can exit with 0
// after a warning, hence the second check for empty output.
TEST(ManualPage, RendersWithoutWarnings) {
  const auto [out, status] = shell("groff -man -ww -z " + kSource + "/man/tarvo.1");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "");
}

TEST(Install, PutsTheProgramItsLinkAndTheManualPageUnderThePrefix) {
  ScratchDir dir;
  const auto [out, status] =
      shell("cmake --install " + std::string(TARVO_BUILD_DIR) + " --prefix " + dir.path() + "/prefix");
  ASSERT_EQ(status, 0) << out;
  const fs::path prefix = fs::path(dir.path()) / "prefix";
  EXPECT_TRUE(fs::is_regular_file(prefix / "bin/tarvo"));
  EXPECT_TRUE(fs::is_symlink(prefix / "bin/TR"));
  EXPECT_EQ(fs::read_symlink(prefix / "bin/TR"), "tarvo");
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man1/tarvo.1"));
  // The manual page answers to the command's name too.
  EXPECT_TRUE(fs::is_symlink(prefix / "share/man/man1/TR.1"));
  EXPECT_EQ(fs::read_symlink(prefix / "share/man/man1/TR.1"), "tarvo.1");
  if (shell("command -v man").second == 0) {
    const auto [where, found] = shell("MANPATH=" + (prefix / "share/man").string() + " man -w TR");
    EXPECT_EQ(found, 0) << where;
    EXPECT_NE(where.find((prefix / "share/man/man1/").string()), std::string::npos) << where;
  }
  // Everything installed stands in the manifest, the links included.
  const std::string manifest = "\n" + read_file(std::string(TARVO_BUILD_DIR) + "/install_manifest.txt") + "\n";
  for (const char* f : {"bin/tarvo", "bin/TR", "share/man/man1/tarvo.1", "share/man/man1/TR.1",
                        "share/tarvo/profiles/ascii.cnf", "share/tarvo/profiles/escp.cnf",
                        "share/tarvo/profiles/pcl.cnf", "share/tarvo/profiles/terminal.cnf",
                        "share/tarvo/profiles/terminal-wide.cnf"})
    EXPECT_NE(manifest.find("\n" + (prefix / f).string() + "\n"), std::string::npos) << f << manifest;
  // The installed program is stripped: it has no symbol table.
  const std::string installed = read_file((prefix / "bin/tarvo").string());
  EXPECT_EQ(installed.find(".symtab"), std::string::npos);
  const ProcessResult r = [&] {
    ProcessOptions o = plain(dir.path());
    return run_tarvo({"--version"}, o);
  }();
  EXPECT_EQ(r.out, "Tarvo version 05.14.88-286\n");
  // The installed program reads the installed profiles by name, also when
  // it is run as TR, and names their place when a name is unknown.
  dir.write("a.c", "int a;\n");
  const std::string installed_profiles = (prefix / "share/tarvo/profiles").string();
  for (const char* program : {"bin/tarvo", "bin/TR"}) {
    SCOPED_TRACE(program);
    const auto [listed, ok] = shell("cd " + dir.path() + " && " + (prefix / program).string() +
                                    " --quiet --profile=terminal -H a.c");
    EXPECT_EQ(ok, 0) << listed;
    EXPECT_NE(listed.find("\x1b[1mint\x1b[22m a;"), std::string::npos) << listed;
    const auto [refused, status] =
        shell("cd " + dir.path() + " && " + (prefix / program).string() + " --quiet --profile=nope a.c");
    EXPECT_EQ(status, 1);
    EXPECT_NE(refused.find("Unknown profile nope: the profiles in " + installed_profiles + " are ascii,"),
              std::string::npos)
        << refused;
  }
}

// The source every profile is tried on: a keyword line, a level opened, an
// indented line, the level closed, a control character in a comment.
const std::string kProfileSource = "int f(void)\n{\n\treturn 0;\n}\n/* \f */\n";

struct Profile {
  const char* file;
  Geometry g;
  std::string init, normal;
  std::string bold_int_void;  // line 1's text
  std::string open;           // line 2's graph cell and stroke
  std::string through;        // line 3's graph cell
  std::string bold_return;    // line 3's text
  std::string close;          // line 4's graph
  // The form feed is code 12 and is shown as the character 12 + 64 = 76, L, inside the profile's
  // own marks for control characters.
  std::string control;        // the form feed made visible
  std::string page_end = "\f";  // what follows the footer
};

// A cell may be several bytes long, as U+2500 is in UTF-8 with three, so a repeated single char
// would not do.
std::string repeat(const std::string& cell, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += cell;
  return s;
}

TEST(Profiles, EachProfileProducesItsBytes) {
  const std::string hl = "\xE2\x94\x80";  // U+2500
  // ascii.cnf has no escapes: bold is letter, backspace, the same letter, and underlining is a
  // backspace and "_". The pcl.cnf literals are split before E, which would otherwise join the
  // hexadecimal escape.
  const std::vector<Profile> profiles = {
      {"ascii.cnf", Geometry{130, 61, 5}, "", "",
       "i\bin\bnt\bt f(v\bvo\boi\bid\bd)", "+" + repeat("-", 7), "|",
       "r\bre\bet\btu\bur\brn\bn 0;", "+" + repeat("-", 7), "L\b_"},
      {"escp.cnf", Geometry{130, 61, 5}, "\x1b@\x1bt\x01\x0f", "\x12\x1b@",
       "\x1bGint\x1bH f(\x1bGvoid\x1bH)", "\xDA" + repeat("\xC4", 7), "\xB3",
       "\x1bGreturn\x1bH 0;", "\xC0" + repeat("\xC4", 7), "L\b_"},
      {"pcl.cnf", Geometry{130, 55, 5}, "\x1b" "E\x1b(10U\x1b(s0p16.67H\x1b&k2G", "\x1b" "E",
       "\x1b(s3Bint\x1b(s0B f(\x1b(s3Bvoid\x1b(s0B)", "\xDA" + repeat("\xC4", 7), "\xB3",
       "\x1b(s3Breturn\x1b(s0B 0;", "\xC0" + repeat("\xC4", 7), "\x1b&d0DL\x1b&d@"},
      {"terminal.cnf", Geometry{78, 61, 2}, "", "\x1b[0m",
       "\x1b[1mint\x1b[22m f(\x1b[1mvoid\x1b[22m)", "\xE2\x94\x8C" + repeat(hl, 7), "\xE2\x94\x82",
       "\x1b[1mreturn\x1b[22m 0;", "\xE2\x94\x94" + repeat(hl, 7), "\x1b[4mL\x1b[24m",
       "\n" + std::string(50, '-') + "\n"},
      {"terminal-wide.cnf", Geometry{130, 61, 2}, "", "\x1b[0m",
       "\x1b[1mint\x1b[22m f(\x1b[1mvoid\x1b[22m)", "\xE2\x94\x8C" + repeat(hl, 7), "\xE2\x94\x82",
       "\x1b[1mreturn\x1b[22m 0;", "\xE2\x94\x94" + repeat(hl, 7), "\x1b[4mL\x1b[24m",
       "\n" + std::string(50, '-') + "\n"},
  };
  for (const Profile& p : profiles) {
    SCOPED_TRACE(p.file);
    ScratchDir dir;
    dir.write("p.c", kProfileSource);
    ProcessOptions o = plain(dir.path());
    o.env.push_back({"TRCONFIG", kSource + "/examples/profiles/" + p.file});
    const ProcessResult r = run_tarvo({"-H", "-G", "p.c"}, o);
    // Every profile sets TABSTOPS 8 and DEPTH 8: the tab is 8 blanks,
    // drawn as 8 more graph cells behind the 8 of the graph.
    const std::vector<std::string> body = {
        numbered(p.g, 1, 1, blanks(9) + p.bold_int_void),
        numbered(p.g, 2, 2, p.open + " {"),
        numbered(p.g, 3, 3, p.through + blanks(7) + blanks(8) + " " + p.bold_return),
        numbered(p.g, 4, 4, p.close + " }"),
        numbered(p.g, 5, 5, blanks(9) + "/* " + p.control + " */"),
    };
    std::string listed = page(p.g, {header_line(p.g, kTestDate, "P.C")}, body, 1);
    // The one character that page() puts last gives way to the profile's page end. For the
    // terminal profiles that is a newline, 50 dashes and a newline, 52 characters.
    listed.replace(listed.size() - 1, 1, p.page_end);
    EXPECT_EQ(r.out, p.init + listed + p.normal);
    EXPECT_EQ(r.err, sign_on_text() + printing("P.C") + done("P.C") + kFinished);
  }
}

// The text between two marker lines of the README.
std::string readme_block(const std::string& first_line) {
  // The block starts with the marker line itself and stops before the closing fence. A marker that
  // is not found gives an empty string, which callers check before they use the block.
  const std::string readme = read_file(kSource + "/README.md");
  const std::size_t start = readme.find(first_line);
  if (start == std::string::npos) return "";
  const std::size_t end = readme.find("```", start);
  return readme.substr(start, end - start);
}

TEST(Readme, ConfigurationExampleListsEveryKeywordWithItsDefault) {
  const std::string block = readme_block("# Every keyword, with its default value");
  ASSERT_FALSE(block.empty());
  for (const ConfigKeyword* k = config_keywords; k->name && *k->name; ++k) {
    // The name must start a line and be followed by a blank or a semicolon, so a mention inside a
    // comment or a longer word does not count.
    const bool listed = block.find(std::string("\n") + k->name + " ") != std::string::npos ||
                        block.find(std::string("\n") + k->name + ";") != std::string::npos;
    EXPECT_TRUE(listed) << k->name;
  }
  ScratchDir dir;
  dir.write("TR.CNF", block);
  TestRun t;
  EXPECT_EQ(load_config(t.run, "TR.CNF", config_keywords, true), 1) << t.err();
  const Settings d = default_settings();
  const Settings& s = t.run.set;
  EXPECT_EQ(s.WIDTH, d.WIDTH);
  EXPECT_EQ(s.LENGTH, d.LENGTH);
  EXPECT_EQ(s.MARGIN, d.MARGIN);
  EXPECT_EQ(s.DEPTH, d.DEPTH);
  EXPECT_EQ(s.TABSTOPS, d.TABSTOPS);
  EXPECT_EQ(s.DOUBLESTRIKE, d.DOUBLESTRIKE);
  EXPECT_STREQ(s.SEARCHPATH, d.SEARCHPATH);
  EXPECT_EQ(s.ENCODING, d.ENCODING);
  // Pointers to members let one loop compare the sequences. A new sequence keyword must be added
  // here to have its default compared; the loop over config_keywords checks just that it is
  // listed.
  const ControlSequence Settings::*seqs[] = {&Settings::INITIALIZE, &Settings::NORMAL, &Settings::BDARK,
                                             &Settings::EDARK,      &Settings::BCNTL,  &Settings::ECNTL,
                                             &Settings::HLINE,      &Settings::VLINE,  &Settings::TCRNR,
                                             &Settings::BCRNR,      &Settings::FORMFEED};
  for (auto seq : seqs) {
    // The lengths must agree before the bytes are compared, and the bytes are taken by length, so
    // a zero among them would not end the comparison.
    ASSERT_EQ((s.*seq).length, (d.*seq).length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>((s.*seq).bytes), (s.*seq).length),
              std::string(reinterpret_cast<const char*>((d.*seq).bytes), (d.*seq).length));
  }
}

TEST(Readme, FirstExampleIsWhatTheModernDialectPrints) {
  // The block is a piece of the listing that its sentence describes.
  const std::string readme = read_file(kSource + "/README.md");
  const std::size_t intro = readme.find("with `DIALECT = \"MODERN\";` in the configuration");
  ASSERT_NE(intro, std::string::npos);
  // The 4 skips the opening fence and its newline, so the block begins with the first listed row.
  const std::size_t start = readme.find("```\n", intro) + 4;
  const std::string block = readme.substr(start, readme.find("```", start) - start);
  ASSERT_NE(block.find("listed before"), std::string::npos);
  ScratchDir dir;
  dir.write("TR.CNF", "DIALECT = \"MODERN\";\n");
  fs::copy_file(kSource + "/tests/robust/kernel/lib/string.c", dir.path() + "/string.c");
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"INCLUDE", kSource + "/tests/robust/kernel/include"});
  const ProcessResult r = run_tarvo({"-G", "string.c"}, o);
  // The block is an excerpt, so it is searched for in the output; the newline before it makes it
  // begin at the start of a row.
  EXPECT_NE(r.out.find("\n" + block), std::string::npos) << block;
}

TEST(Readme, FilterExampleMeansWhatItsCommentsSay) {
  const std::string block = readme_block("# a comment");
  ASSERT_FALSE(block.empty());
  ScratchDir dir;
  dir.write("xfilter.tr", block);
  TestRun t;
  EXPECT_EQ(load_filter(t.run.st.filter), 1);
  // The filter is asked with the parentheses for main() and printf(), and with the bare name for
  // errno and other.
  EXPECT_EQ(filter_accepts(t.run.st.filter, "main()"), 1);
  EXPECT_EQ(filter_accepts(t.run.st.filter, "printf()"), 0);
  EXPECT_EQ(filter_accepts(t.run.st.filter, "errno"), 0);
  EXPECT_EQ(filter_accepts(t.run.st.filter, "other"), 0);  // the later !* line decides
}

TEST(Examples, EverySourceListsWithoutErrors) {
  ScratchDir dir;
  for (const char* f : {"queue.c", "queue.h", "wordfreq.c", "xfilter.tr"})
    fs::copy_file(kSource + "/examples/" + f, dir.path() + "/" + f);
  const ProcessResult r = run_tarvo({"-H", "-G", "-C", "queue.c", "wordfreq.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  // The complaints checked in the dialect tests begin with two asterisks. No configuration is
  // given, so the first pair must be that of the warning about defaults, and the next check allows
  // no second pair.
  EXPECT_EQ(r.err.find("**"), r.err.find("** Warning! Can't find configuration file"));
  EXPECT_EQ(r.err.find("**", r.err.find("configuration file") + 1), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Including file QUEUE.H\n Resuming file QUEUE.C\n"), std::string::npos);
}

TEST(Examples, TheFirstCommandOfTheReadmeEndsWithoutAMessage) {
  // What scripts/list-example runs, in a copy of examples/: the terminal
  // profile (the modern dialect, UTF-8), quiet, so that anything on
  // standard error is something that went wrong.
  ScratchDir dir;
  for (const char* f : {"queue.c", "queue.h", "wordfreq.c", "xfilter.tr"})
    fs::copy_file(kSource + "/examples/" + f, dir.path() + "/" + f);
  const std::string script = read_file(kSource + "/scripts/list-example");
  ASSERT_NE(script.find("tarvo --quiet --profile=terminal -H -G -C \"$@\" *.c > ../examples.lst"), std::string::npos);
  const ProcessResult r =
      run_tarvo({"--quiet", "--profile=terminal", "-H", "-G", "-C", "queue.c", "wordfreq.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // What the README says the listing shows: the two line numbers, bold
  // keywords, the graph, the own header in place (the system ones not),
  // the cross-reference at the end.
  EXPECT_NE(r.out.find("\x1b[1mvoid\x1b[22m queue_init("), std::string::npos);
  EXPECT_NE(r.out.find("\xE2\x94\x8C"), std::string::npos);  // the graph's corner
  // (Named as written: the profile reads C in the modern dialect.)
  EXPECT_NE(r.out.find("queue.h:\n"), std::string::npos);
  EXPECT_EQ(r.out.find("stdio.h:"), std::string::npos);
  EXPECT_NE(r.out.find("Cross-reference listing"), std::string::npos);
}

}  // namespace
