// Loading configuration files against the keyword table, choosing the file,
// clamping, and the start-up that leaves the held values.

#include "config/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/config_reader.h"
#include "config/filter.h"
#include "run/startup.h"
#include "run/xref_entries.h"
#include "support/test_run.h"

namespace {

// Walks the sequence by its counted length and looks for no terminator, so a zero byte would show
// as "0" and a sequence of length 0 gives "". The comma goes before each byte except the first:
// the two bytes 27 and 71 become "27,71".
std::string text_of(const ControlSequence& seq) {
  std::string s;
  for (int i = 0; i < seq.length; ++i) s += (i ? "," : "") + std::to_string(seq.bytes[i]);
  return s;
}

// A setting shown as text, by its keyword name: numbers in decimal,
// sequences as their counted bytes ("27,71"), the search variable as written.
std::string field(const Settings& s, const std::string& name) {
  if (name == "WIDTH") return std::to_string(s.WIDTH);
  if (name == "LENGTH") return std::to_string(s.LENGTH);
  if (name == "MARGIN") return std::to_string(s.MARGIN);
  if (name == "DEPTH") return std::to_string(s.DEPTH);
  if (name == "TABSTOPS") return std::to_string(s.TABSTOPS);
  if (name == "DOUBLESTRIKE") return std::to_string(s.DOUBLESTRIKE);
  if (name == "SEARCHPATH") return s.SEARCHPATH;
  if (name == "ENCODING") return kEncodingNames[s.ENCODING];
  if (name == "INITIALIZE") return text_of(s.INITIALIZE);
  if (name == "NORMAL") return text_of(s.NORMAL);
  if (name == "BDARK") return text_of(s.BDARK);
  if (name == "EDARK") return text_of(s.EDARK);
  if (name == "BCNTL") return text_of(s.BCNTL);
  if (name == "ECNTL") return text_of(s.ECNTL);
  if (name == "HLINE") return text_of(s.HLINE);
  if (name == "VLINE") return text_of(s.VLINE);
  if (name == "TCRNR") return text_of(s.TCRNR);
  if (name == "BCRNR") return text_of(s.BCRNR);
  if (name == "FORMFEED") return text_of(s.FORMFEED);
  if (name == "PAGES") return std::to_string(s.PAGES);
  ADD_FAILURE() << "no setting " << name;
  return "";
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// Builds the whole text of an error, including the leading newline and the closing line. The tests
// compare it with all of the error output, so one extra or missing character fails them.
std::string error_message(const std::string& middle) {
  return "\nERROR - " + middle + ".\n\tAborting configuration.\n";
}

// Comes alone when no file opens, and directly after an error_message when a file was opened but a
// statement in it failed.
constexpr const char* kWarning = "\n** Warning! Can't find configuration file. Using defaults.\n";

// Every test works in its own directory, with PATH and TRCONFIG unset so
// that no file of the machine is found.
class ConfigLoadTest : public ::testing::Test {
 protected:
  // Files written through dir_ are afterwards loaded by bare names such as "test.cnf". Members are
  // destroyed in reverse order, so the run goes first, then the two variables, and the directory
  // last.
  ScratchDir dir_;
  // A null value unsets the variable for the length of the test. A test that needs PATH or
  // TRCONFIG declares its own ScopedEnv, which ends before these two do.
  ScopedEnv path_{"PATH", nullptr};
  ScopedEnv trconfig_{"TRCONFIG", nullptr};
  TestRun t_;
};

// --- the defaults ---

TEST_F(ConfigLoadTest, DefaultsHoldTheBuiltInValues) {
  const Settings s = default_settings();
  const Fields expected = {
      {"INITIALIZE", "15"}, {"NORMAL", "18"}, {"BDARK", "27,71"}, {"EDARK", "27,72"},
      {"BCNTL", ""},        {"ECNTL", "8,95"}, {"HLINE", "45"},   {"VLINE", "124"},
      {"TCRNR", "44"},      {"BCRNR", "96"},   {"MARGIN", "5"},   {"WIDTH", "132"},
      {"LENGTH", "66"},     {"DEPTH", "8"},    {"DOUBLESTRIKE", "0"},
      {"TABSTOPS", "3"},    {"SEARCHPATH", "EINCLUDE"}, {"FORMFEED", "12"},
      {"ENCODING", "BYTES"}, {"PAGES", "1"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(field(s, name), value) << name;
}

// --- loading a file ---

struct LoadCase {
  // The complete content of the file, not a name; the test always writes it to test.cnf.
  std::string file;
  // 1 when the file was read to its end, also when it holds no statement at all, and 0 when a
  // statement failed.
  int result;           // what load_config gives
  std::string message;  // the error message, "" for none
  // Only the settings listed here are compared. A case therefore lists a neighbour, such as VLINE
  // beside HLINE, when it has to show that the other row was left alone.
  Fields fields;        // settings afterwards (before any clamping)
};

// Each parameter gets a fresh fixture, so every case starts from the default settings and an empty
// error output.
class ConfigLoad : public ConfigLoadTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ConfigLoad, ReadsTheFile) {
  const LoadCase& c = GetParam();
  dir_.write("test.cnf", c.file);
  // With false as the last argument, a file that does not open is not reported. Errors in
  // statements are reported all the same.
  EXPECT_EQ(load_config(t_.run, "test.cnf", config_keywords, false), c.result);
  // Compared for successful cases too, where the message is "": a good file must load in silence.
  EXPECT_EQ(t_.err(), c.message);
  // Runs after failed loads as well, because a failing statement leaves different traces. A number
  // keeps its old value, so WIDTH without a value stays 132, while a sequence is emptied before
  // its value is read, so BDARK without one ends as "".
  for (const auto& [name, value] : c.fields) EXPECT_EQ(field(t_.run.set, name), value) << name;
  // The file must be closed on both outcomes, after a clean end and after an error in the middle.
  EXPECT_FALSE(t_.run.st.config.is_open());
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ConfigLoad,
    ::testing::Values(
        // Statements need no line of their own.
        LoadCase{"WIDTH=80;LENGTH=60;", 1, "", {{"WIDTH", "80"}, {"LENGTH", "60"}}},
        LoadCase{"WIDTH = 80# page width\n;\nMARGIN = 2;", 1, "", {{"WIDTH", "80"}, {"MARGIN", "2"}}},
        LoadCase{"# settings\n\n  DEPTH = 12; # graph\nTABSTOPS\n=\n4\n;\n", 1, "",
                 {{"DEPTH", "12"}, {"TABSTOPS", "4"}}},
        LoadCase{"", 1, "", {{"WIDTH", "132"}}},
        LoadCase{"  \t\n# only a comment\n\n   # and another", 1, "", {{"LENGTH", "66"}}},
        // Keywords in any case, and any part of a name: the first row that has it.
        LoadCase{"width = 80;", 1, "", {{"WIDTH", "80"}}},
        LoadCase{"TAB = 4;", 1, "", {{"TABSTOPS", "4"}}},
        LoadCase{"LINE = '=';", 1, "", {{"HLINE", "61"}, {"VLINE", "124"}}},
        LoadCase{"DARK = ESC, 'E';", 1, "", {{"BDARK", "27,69"}, {"EDARK", "27,72"}}},
        LoadCase{"CNTL = 1;", 1, "", {{"BCNTL", "1"}, {"ECNTL", "8,95"}}},
        LoadCase{"RNR = 43;", 1, "", {{"TCRNR", "43"}, {"BCRNR", "96"}}},
        LoadCase{"PATH = \"MYINC\";", 1, "", {{"SEARCHPATH", "MYINC"}}},
        LoadCase{"T = 90;", 1, "", {{"WIDTH", "90"}, {"TABSTOPS", "3"}}},
        LoadCase{"D = 70;", 1, "", {{"WIDTH", "70"}, {"DEPTH", "8"}}},
        LoadCase{"E = 50;", 1, "", {{"LENGTH", "50"}}},
        LoadCase{"a = 7;", 1, "", {{"MARGIN", "7"}}},
        LoadCase{"Ecntl;", 1, "", {{"ECNTL", ""}}},
        LoadCase{"INITIALIZE = 27, 'E'; NORMAL = 27, '@';", 1, "",
                 {{"INITIALIZE", "27,69"}, {"NORMAL", "27,64"}}},
        LoadCase{"DOUBLESTRIKE = yes;", 1, "", {{"DOUBLESTRIKE", "1"}}},
        LoadCase{"FORMFEED = ^J, '=', 10;", 1, "", {{"FORMFEED", "10,61,10"}}},
        LoadCase{"FORMFEED;", 1, "", {{"FORMFEED", ""}}},
        // A newer keyword takes only the words that selected no older one.
        LoadCase{"FEED = 10;", 1, "", {{"FORMFEED", "10"}}},
        LoadCase{"F = 10;", 1, "", {{"FORMFEED", "10"}}},
        LoadCase{"SEARCHPATH = \"myinc\";", 1, "", {{"SEARCHPATH", "myinc"}}},
        // The last of two statements wins; values keep their 16-bit wrap.
        LoadCase{"WIDTH = 50; WIDTH = 90;", 1, "", {{"WIDTH", "90"}}},
        LoadCase{"WIDTH = 70000;", 1, "", {{"WIDTH", "4464"}}},
        LoadCase{"MARGIN = -3;", 1, "", {{"MARGIN", "-3"}}},
        // Errors: the message, and what the failing statement left behind.
        LoadCase{"COLOR = 1;", 0, error_message("Unknown keyword COLOR encountered"), {}},
        LoadCase{"= 80;", 0, error_message("Unknown keyword = encountered"), {}},
        LoadCase{"=80;", 0, error_message("Unknown keyword =80 encountered"), {}},
        LoadCase{"LENGTH = x;", 1, "", {{"LENGTH", "0"}}},
        LoadCase{"WIDTH = 80", 0, error_message("While configuring WIDTH: Unexpected EOF"),
                 {{"WIDTH", "132"}}},
        LoadCase{"MARGIN = 2;\nWIDTH", 0, error_message("While configuring WIDTH: Format"),
                 {{"MARGIN", "2"}, {"WIDTH", "132"}}},
        LoadCase{"BDARK", 0, error_message("While configuring BDARK: Format"), {{"BDARK", ""}}},
        LoadCase{"MARGIN = - 3;", 0, error_message("While configuring MARGIN: Format"),
                 {{"MARGIN", "5"}}},
        LoadCase{"DOUBLESTRIKE = 2;", 0, error_message("While configuring DOUBLESTRIKE: Format"),
                 {{"DOUBLESTRIKE", "0"}}},
        LoadCase{"BDARK = 27, 71,;", 0, error_message("While configuring BDARK: Format"),
                 {{"BDARK", ""}}},
        LoadCase{"ECNTL = ENQ;", 0, error_message("While configuring ECNTL: Format"), {{"ECNTL", ""}}},
        LoadCase{"NORMAL = 1, 2 WIDTH = 80;", 0, error_message("While configuring NORMAL: Format"),
                 {{"NORMAL", "1,2"}, {"WIDTH", "132"}}},
        LoadCase{"SEARCHPATH = \"\";", 0, error_message("While configuring SEARCHPATH: Format"),
                 {{"SEARCHPATH", ""}}},
        LoadCase{"SEARCHPATH = \"" + std::string(31, 'V') + "\";", 0,
                 error_message("While configuring SEARCHPATH: String too long"),
                 {{"SEARCHPATH", ""}}},
        LoadCase{"SEARCHPATH = \"" + std::string(30, 'V') + "\";", 1, "",
                 {{"SEARCHPATH", std::string(30, 'V')}}},
        LoadCase{"WIDTH = 0000000000000000080;", 0,
                 error_message("While configuring WIDTH: String too long"), {{"WIDTH", "132"}}},
        LoadCase{"VLINE = \"|\";", 0, error_message("While configuring VLINE: Format"),
                 {{"VLINE", ""}}},
        // A word longer than its 20-byte buffer names no keyword; it is shown whole.
        LoadCase{std::string(25, 'W') + " = 1;", 0,
                 error_message("Unknown keyword " + std::string(25, 'W') + " encountered"), {}},
        LoadCase{"widthwidthwidthwidth = 1;", 0,
                 error_message("Unknown keyword WIDTHWIDTHWIDTHWIDTH encountered"),
                 {{"WIDTH", "132"}}},
        // A message shows at most 64 characters of a word, and "..." behind
        // a longer one; the reading ends there. Where the word is cut, and
        // how long it ran on, is all one.
        LoadCase{std::string(64, 'K') + " = 1;", 0,
                 error_message("Unknown keyword " + std::string(64, 'K') + " encountered"), {}},
        LoadCase{std::string(65, 'k') + " = 1;", 0,
                 error_message("Unknown keyword " + std::string(64, 'K') + "... encountered"), {}},
        LoadCase{"A" + std::string(100'000, '_') + " = 1;", 0,
                 error_message("Unknown keyword A" + std::string(63, '_') + "... encountered"), {}},
        LoadCase{"\x1b" + std::string(70, '-'), 0,
                 error_message("Unknown keyword ^[" + std::string(63, '-') + "... encountered"), {}}));

// PAGES, the newest keyword, takes only the words that named no older one:
// every abbreviation of an older keyword still selects it.
INSTANTIATE_TEST_SUITE_P(
    Pages, ConfigLoad,
    ::testing::Values(LoadCase{"PAGES = 2;", 1, "", {{"PAGES", "2"}}},
                      LoadCase{"pages = 2;", 1, "", {{"PAGES", "2"}}},
                      LoadCase{"PAGE = 2;", 1, "", {{"PAGES", "2"}}},
                      LoadCase{"AGES = 2;", 1, "", {{"PAGES", "2"}}},
                      LoadCase{"GES = 2;", 1, "", {{"PAGES", "2"}}},
                      LoadCase{"P = 12;", 1, "", {{"DEPTH", "12"}, {"PAGES", "1"}}},
                      LoadCase{"G = 50;", 1, "", {{"LENGTH", "50"}, {"PAGES", "1"}}},
                      LoadCase{"S = 4;", 1, "", {{"TABSTOPS", "4"}, {"PAGES", "1"}}},
                      LoadCase{"ES = yes;", 1, "", {{"DOUBLESTRIKE", "1"}, {"PAGES", "1"}}},
                      LoadCase{"AG = 2;", 1, "", {{"PAGES", "2"}}},
                      LoadCase{"PAGS = 2;", 0, error_message("Unknown keyword PAGS encountered"), {{"PAGES", "1"}}},
                      LoadCase{"PAGES = two;", 0, error_message("While configuring PAGES: Format"),
                               {{"PAGES", "1"}}}));

// The encoding: a string value, one of two names in any case. A value that
// is none of them fails the statement and leaves the bytes encoding, also
// after an earlier statement chose UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Encoding, ConfigLoad,
    ::testing::Values(
        LoadCase{"", 1, "", {{"ENCODING", "BYTES"}}},
        LoadCase{"ENCODING = \"UTF-8\";", 1, "", {{"ENCODING", "UTF-8"}}},
        LoadCase{"encoding = \"utf-8\";", 1, "", {{"ENCODING", "UTF-8"}}},
        LoadCase{"ENCODING = \"UTF-8\"; ENCODING = \"Bytes\";", 1, "", {{"ENCODING", "BYTES"}}},
        // Abbreviations: ENC and CODING name no earlier keyword.
        LoadCase{"ENC = \"UTF-8\";", 1, "", {{"ENCODING", "UTF-8"}}},
        LoadCase{"CODING = \"UTF-8\";", 1, "", {{"ENCODING", "UTF-8"}}},
        // ... while words that an earlier row holds select it as before.
        LoadCase{"N = 61;", 1, "", {{"LENGTH", "61"}, {"ENCODING", "BYTES"}}},
        LoadCase{"IN = 3;", 1, "", {{"MARGIN", "3"}, {"ENCODING", "BYTES"}}},
        LoadCase{"ENCODING = \"UTF8\";", 0,
                 error_message("While configuring ENCODING: Illegal value \"UTF8\", not \"BYTES\" or \"UTF-8\""),
                 {{"ENCODING", "BYTES"}}},
        // The message names the word as written, as for every keyword.
        LoadCase{"ENCODING = \"UTF-8\"; ENC = \"latin-1\"; WIDTH = 80;", 0,
                 error_message("While configuring ENC: Illegal value \"latin-1\", not \"BYTES\" or \"UTF-8\""),
                 {{"ENCODING", "BYTES"}, {"WIDTH", "132"}}},
        LoadCase{"ENCODING = UTF-8;", 0, error_message("While configuring ENCODING: Format"),
                 {{"ENCODING", "BYTES"}}},
        LoadCase{"ENCODING = \"\";", 0, error_message("While configuring ENCODING: Format"),
                 {{"ENCODING", "BYTES"}}},
        LoadCase{"ENCODING = \"UTF-8\"", 0, error_message("While configuring ENCODING: Format"),
                 {{"ENCODING", "BYTES"}}},
        LoadCase{"ENCODING = \"" + std::string(31, 'U') + "\";", 0,
                 error_message("While configuring ENCODING: String too long"),
                 {{"ENCODING", "BYTES"}}}));

TEST_F(ConfigLoadTest, ErrorInTheThirdStatementKeepsTheFirstTwo) {
  // The bad value must be one that the number reader refuses. abc gives a Format error, whereas
  // the case LENGTH = x; above loads and stores 0.
  dir_.write("test.cnf", "WIDTH = 100;\nMARGIN = 7;\nLENGTH = abc;\nDEPTH = 12;\nTAB = 4;\n");
  EXPECT_EQ(load_config(t_.run, "test.cnf", config_keywords, false), 0);
  EXPECT_EQ(t_.err(), error_message("While configuring LENGTH: Format"));
  // Each statement is stored as soon as it is complete, and a later failure does not undo it.
  EXPECT_EQ(t_.run.set.WIDTH, 100);
  EXPECT_EQ(t_.run.set.MARGIN, 7);
  // The failing number leaves the default, and reading stops there: DEPTH and TABSTOPS below also
  // keep their defaults because their statements are never reached.
  EXPECT_EQ(t_.run.set.LENGTH, 66);
  EXPECT_EQ(t_.run.set.DEPTH, 8);
  EXPECT_EQ(t_.run.set.TABSTOPS, 3);
}

TEST_F(ConfigLoadTest, FileThatOpensNowhereIsReportedOnlyWhenAsked) {
  EXPECT_EQ(load_config(t_.run, "nowhere.cnf", config_keywords, false), 0);
  // The result 0 is the same as for a bad statement; this error code is what tells a caller that
  // no file was opened.
  EXPECT_EQ(t_.run.st.config.error, kConfigNoFile);
  EXPECT_EQ(t_.err(), "");
  // The same call with true differs only in the message; the result stays 0.
  EXPECT_EQ(load_config(t_.run, "nowhere.cnf", config_keywords, true), 0);
  EXPECT_EQ(t_.err(), error_message("Cannot open configuration file nowhere.cnf"));
}

// A caller's table must end with a row whose name is empty, since load_config is given no row
// count. The MODE row points to no setting, so only the check of its value can be observed.
TEST_F(ConfigLoadTest, TableOfItsOwnIsUsed) {
  // A table with a character row: its allowed set replaces any other code.
  const ConfigKeyword table[] = {
      {"MODE", 'c', "ab", 0, nullptr, nullptr, nullptr, nullptr},
      {"SIZE", 'I', "", 0, &Settings::MARGIN, nullptr, nullptr, nullptr},
      {"", 'I', "", 0, &Settings::WIDTH, nullptr, nullptr, nullptr},
  };
  // 'a' is in the allowed set "ab", so the statement passes and reading goes on to SIZE, which
  // this table stores in MARGIN.
  dir_.write("ok.cnf", "mode = 'a'; size = 9;");
  EXPECT_EQ(load_config(t_.run, "ok.cnf", table, false), 1);
  EXPECT_EQ(t_.run.set.MARGIN, 9);
  dir_.write("bad.cnf", "MODE = 'c'; SIZE = 4;");
  // 'c' is not in "ab", so the load stops before SIZE = 4.
  EXPECT_EQ(load_config(t_.run, "bad.cnf", table, false), 0);
  EXPECT_EQ(t_.err(), error_message("While configuring MODE: Illegal value"));
  // Still the 9 from ok.cnf: a load changes only what its statements name and does not first
  // return the settings to their defaults.
  EXPECT_EQ(t_.run.set.MARGIN, 9);
  // The row with the empty name ends the table: WIDTH is no keyword here.
  t_.clear();
  dir_.write("end.cnf", "WIDTH = 80;");
  EXPECT_EQ(load_config(t_.run, "end.cnf", table, false), 0);
  EXPECT_EQ(t_.err(), error_message("Unknown keyword WIDTH encountered"));
}

// --- choosing the file, warning, clamping ---

TEST_F(ConfigLoadTest, NoFileAnywhereLeavesTheDefaultsHeld) {
  // The defaults pass through the same clamping as values from a file: WIDTH 132 becomes 131, lies
  // within 60..200, and loses one more to give 130; LENGTH 66 less five gives 61. The other
  // numbers are already in range.
  prepare_run(t_.run);
  EXPECT_EQ(t_.err(), kWarning);
  EXPECT_EQ(t_.run.set.WIDTH, 130);
  EXPECT_EQ(t_.run.set.LENGTH, 61);
  EXPECT_EQ(t_.run.set.MARGIN, 5);
  EXPECT_EQ(t_.run.set.DEPTH, 8);
  EXPECT_EQ(t_.run.set.TABSTOPS, 3);
  // DOUBLESTRIKE is 0 by default, so the bold sequence survives.
  EXPECT_EQ(text_of(t_.run.set.BDARK), "27,71");
}

struct ClampCase {
  const char* file;
  // Held values, not those written in the file: WIDTH = 62 is expected as 60.
  Fields held;  // the values after prepare_run
};

class ConfigClamp : public ConfigLoadTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ConfigClamp, HoldsTheClampedValues) {
  // TR.CNF is the name looked for when TRCONFIG is unset, so prepare_run finds the file without
  // being told of it.
  dir_.write("TR.CNF", GetParam().file);
  prepare_run(t_.run);
  // Also proves that the file was found and read without error; otherwise the warning would stand
  // here and the loop would be checking clamped defaults.
  EXPECT_EQ(t_.err(), "");
  for (const auto& [name, value] : GetParam().held) EXPECT_EQ(field(t_.run.set, name), value) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ConfigClamp,
    ::testing::Values(
        // WIDTH: one less, into 60..200, then one less again.
        ClampCase{"WIDTH = 50;", {{"WIDTH", "59"}}}, ClampCase{"WIDTH = 300;", {{"WIDTH", "199"}}},
        ClampCase{"WIDTH = 61;", {{"WIDTH", "59"}}}, ClampCase{"WIDTH = 62;", {{"WIDTH", "60"}}},
        ClampCase{"WIDTH = 201;", {{"WIDTH", "199"}}}, ClampCase{"WIDTH = 202;", {{"WIDTH", "199"}}},
        // -32768 less one wraps to 32767 in 16 bits, which is above 200.
        ClampCase{"WIDTH = -32768;", {{"WIDTH", "199"}}},
        ClampCase{"WIDTH = -32767;", {{"WIDTH", "59"}}},
        // LENGTH: at least 20, no upper bound, then five less.
        ClampCase{"LENGTH = 10;", {{"LENGTH", "15"}}},
        ClampCase{"LENGTH = 20;", {{"LENGTH", "15"}}},
        ClampCase{"LENGTH = 1000;", {{"LENGTH", "995"}}},
        ClampCase{"LENGTH = -5;", {{"LENGTH", "15"}}},
        ClampCase{"MARGIN = -3;", {{"MARGIN", "0"}}}, ClampCase{"MARGIN = 40;", {{"MARGIN", "30"}}},
        ClampCase{"MARGIN = 30;", {{"MARGIN", "30"}}}, ClampCase{"MARGIN = 0;", {{"MARGIN", "0"}}},
        ClampCase{"DEPTH = 2;", {{"DEPTH", "5"}}}, ClampCase{"DEPTH = 31;", {{"DEPTH", "30"}}},
        ClampCase{"DEPTH = 5;", {{"DEPTH", "5"}}},
        ClampCase{"TABSTOPS = 0;", {{"TABSTOPS", "1"}}},
        ClampCase{"TABSTOPS = 12;", {{"TABSTOPS", "10"}}},
        ClampCase{"TABSTOPS = 10;", {{"TABSTOPS", "10"}}},
        // PAGES: a sheet holds one page or two.
        ClampCase{"PAGES = 0;", {{"PAGES", "1"}}}, ClampCase{"PAGES = -2;", {{"PAGES", "1"}}},
        ClampCase{"PAGES = 2;", {{"PAGES", "2"}}}, ClampCase{"PAGES = 4;", {{"PAGES", "2"}}},
        // Overstriking empties the bold sequences wherever the statement stands.
        ClampCase{"DOUBLESTRIKE = Y; BDARK = 1, 2; EDARK = 3;",
                  {{"BDARK", ""}, {"EDARK", ""}, {"DOUBLESTRIKE", "1"}}},
        ClampCase{"BDARK = 1, 2; EDARK = 3; DOUBLESTRIKE = 1;",
                  {{"BDARK", ""}, {"EDARK", ""}, {"ECNTL", "8,95"}}},
        ClampCase{"DOUBLESTRIKE = true;", {{"BDARK", ""}, {"EDARK", ""}}},
        ClampCase{"DOUBLESTRIKE = N; BDARK = 1, 2;", {{"BDARK", "1,2"}, {"EDARK", "27,72"}}}));

TEST_F(ConfigLoadTest, ClampingFollowsAnErrorWithoutRollback) {
  dir_.write("TR.CNF", "WIDTH = 50;\nLENGTH = y;\nMARGIN = 2;\n");
  prepare_run(t_.run);
  // A file that was found but failed gives both texts, the error first, because the warning
  // follows any unsuccessful load.
  EXPECT_EQ(t_.err(), error_message("While configuring LENGTH: Format") + kWarning);
  // 50 was stored before the failure and is clamped like any other value: 49, raised to 60, less
  // one.
  EXPECT_EQ(t_.run.set.WIDTH, 59);
  EXPECT_EQ(t_.run.set.LENGTH, 61);
  // The default, since MARGIN = 2 stands after the failing statement.
  EXPECT_EQ(t_.run.set.MARGIN, 5);
}

TEST_F(ConfigLoadTest, DoubleStrikeSetBeforeAFailureStillEmptiesTheBoldSequences) {
  dir_.write("TR.CNF", "DOUBLESTRIKE = 1; COLOR = 2;");
  // Calls read_configuration directly, which shows that the bold sequences are emptied there and
  // need no later step of prepare_run.
  read_configuration(t_.run);
  EXPECT_EQ(t_.err(), error_message("Unknown keyword COLOR encountered") + kWarning);
  // DOUBLESTRIKE was stored before COLOR failed, so it takes effect even though the load as a
  // whole returned an error.
  EXPECT_EQ(t_.run.set.BDARK.length, 0);
  EXPECT_EQ(t_.run.set.EDARK.length, 0);
}

// Both files exist with different widths, so the result tells which was read: TR.CNF would give
// 68, other.cnf gives 98.
TEST_F(ConfigLoadTest, TrconfigNamesTheFileInPlaceOfTheDefaultName) {
  dir_.write("TR.CNF", "WIDTH = 70;");
  dir_.write("other.cnf", "WIDTH = 100;");
  ScopedEnv named("TRCONFIG", "other.cnf");
  prepare_run(t_.run);
  EXPECT_EQ(t_.err(), "");
  EXPECT_EQ(t_.run.set.WIDTH, 98);
}

TEST_F(ConfigLoadTest, TrconfigIsLookedForAlongPath) {
  // Makes the first directory exist without the wanted file, so the search has to go on to the
  // second entry.
  dir_.write("first/unrelated.txt", "");
  dir_.write("second/my.cnf", "LENGTH = 72;");
  const std::string path = dir_.path() + "/first;" + dir_.path() + "/second";
  ScopedEnv search("PATH", path.c_str());
  ScopedEnv named("TRCONFIG", "my.cnf");
  prepare_run(t_.run);
  EXPECT_EQ(t_.err(), "");
  // 72 from the file less five; the default would have given 61.
  EXPECT_EQ(t_.run.set.LENGTH, 67);
}

TEST_F(ConfigLoadTest, DefaultNameIsLookedForAlongPathToo) {
  // Written in lower case while the default name is TR.CNF, so this also relies on file names
  // matching without case.
  dir_.write("etc/tr.cnf", "MARGIN = 9;");
  const std::string path = dir_.path() + "/etc";
  ScopedEnv search("PATH", path.c_str());
  read_configuration(t_.run);
  EXPECT_EQ(t_.err(), "");
  EXPECT_EQ(t_.run.set.MARGIN, 9);
}

TEST_F(ConfigLoadTest, LongTrconfigValueIsUsedWhole) {
  // 124 characters with the extension. If the name were cut anywhere on its way, no file would
  // open and the warning would appear.
  const std::string name = std::string(120, 'c') + ".cnf";
  dir_.write(name, "DEPTH = 20;");
  ScopedEnv named("TRCONFIG", name.c_str());
  read_configuration(t_.run);
  EXPECT_EQ(t_.err(), "");
  EXPECT_EQ(t_.run.set.DEPTH, 20);
}

// A TRCONFIG that leads nowhere does not fall back to TR.CNF, although that file is present. Its
// width of 70 would be held as 68; 130 is the clamped default.
TEST_F(ConfigLoadTest, TrconfigNamingNoFileWarns) {
  dir_.write("TR.CNF", "WIDTH = 70;");
  ScopedEnv named("TRCONFIG", "missing.cnf");
  prepare_run(t_.run);
  EXPECT_EQ(t_.err(), kWarning);
  EXPECT_EQ(t_.run.set.WIDTH, 130);
}

// Case is ignored for the keyword only. The quoted value keeps its lower case.
TEST_F(ConfigLoadTest, LowerCaseSearchpathIsStoredAsWritten) {
  dir_.write("TR.CNF", "searchpath = \"myinc\";\n");
  prepare_run(t_.run);
  EXPECT_EQ(t_.err(), "");
  EXPECT_STREQ(t_.run.set.SEARCHPATH, "myinc");
}

TEST_F(ConfigLoadTest, PrepareRunSetsTheOptionDefaultsAndLeavesTheFilterUnread) {
  // The filter is read by the first listing that cross-references (see
  // the filter tests), not at start-up.
  dir_.write("xfilter.tr", "!*\nmain()\n");
  // Set to something other than the default first, so that the 1 below can only come from
  // prepare_run.
  t_.run.st.opt.copies = 7;
  prepare_run(t_.run);
  EXPECT_EQ(t_.run.st.opt.copies, 1);
  EXPECT_EQ(t_.run.st.opt.opt_list_includes, 1);
  // Stays 0 although xfilter.tr lies in the directory, so a start-up that read the filter early
  // would be caught here.
  EXPECT_EQ(t_.run.st.filter.filter_read, 0);
  EXPECT_EQ(t_.run.st.filter.filter_loaded, 0);
  // As long as no filter is loaded, this name is accepted.
  EXPECT_EQ(filter_accepts(t_.run.st.filter, "printf()"), 1);
}

}  // namespace
