// Nothing is lost between a source file and its listing: every line that is
// read shows up in the listing, in order, under its listing and file line
// numbers, with every byte of it recoverable, whatever the switches and the
// page size. The listing is read back by the reader of tests/support, which
// knows only the page layout, and compared with the source as the lines are
// read (pieces of 197 characters, tabs expanded).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "run/context.h"
#include "run/driver.h"
#include "support/listing_reader.h"
#include "support/process.h"
#include "support/test_run.h"

namespace {

namespace fs = std::filesystem;

// A way to run the program: the configuration file it finds, the switches
// in front of the file arguments, and the format the reader is told.
struct RunSetup {
  const char* name;
  const char* config;  // TR.CNF in the working directory; nullptr: none
  std::vector<std::string> switches;
  ListingFormat format;
  int tabstops = 3;
};

ListingFormat format_of(int width, int length, bool highlight, bool graph, bool doublestrike) {
  ListingFormat f;
  f.width = width;
  f.length = length;
  f.highlight = highlight;
  f.brace_graph = graph;
  f.doublestrike = doublestrike;
  if (doublestrike) f.bdark = f.edark = "";  // overstriking replaces the bold sequences
  return f;
}

// WIDTH 60 is held as 58 + 1 = 59 (one column for the load, one for the
// page engine), LENGTH 20 as 15; the defaults as 130 and 61.
const std::vector<RunSetup>& setups() {
  static const std::vector<RunSetup> s = {
      {"plain", nullptr, {"-!I"}, format_of(130, 61, false, false, false)},
      {"highlight", nullptr, {"-!I", "-H"}, format_of(130, 61, true, false, false)},
      {"graph_small", "WIDTH = 60; LENGTH = 20;\n", {"-!I", "-G"}, format_of(59, 15, false, true, false)},
      {"highlight_graph", nullptr, {"-!I", "-H", "-G"}, format_of(130, 61, true, true, false)},
      {"highlight_graph_small",
       "WIDTH = 60; LENGTH = 20;\n",
       {"-!I", "-H", "-G"},
       format_of(59, 15, true, true, false)},
      {"doublestrike_small",
       "WIDTH = 60; LENGTH = 20; DOUBLESTRIKE = yes;\n",
       {"-!I", "-H"},
       format_of(59, 15, true, false, true)},
      {"doublestrike_graph",
       "DOUBLESTRIKE = yes;\n",
       {"-!I", "-H", "-G"},
       format_of(130, 61, true, true, true)},
  };
  return s;
}

// The program in this process over the memory streams of a TestRun, in the
// scratch directory (the working directory), with no configuration or
// search variable of the environment in the way.
struct InProcess {
  std::string out, err;
  int status = -1;
};

InProcess run_in_process(const ScratchDir& dir, const RunSetup& setup,
                         const std::vector<std::string>& files) {
  ScopedEnv no_config("TRCONFIG", nullptr);
  ScopedEnv no_include("INCLUDE", nullptr);
  ScopedEnv no_einclude("EINCLUDE", nullptr);
  ScopedEnv date("SOURCE_DATE_EPOCH", "567993600");
  std::error_code ec;
  fs::remove(fs::path(dir.path()) / "TR.CNF", ec);
  if (setup.config) dir.write("TR.CNF", setup.config);
  std::vector<std::string> args = setup.switches;
  args.insert(args.end(), files.begin(), files.end());
  TestRun t;
  InProcess r;
  r.status = run_arguments(t.run, args);
  r.out = t.out();
  r.err = t.err();
  return r;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// --- the fixtures: the shapes of text where a line could get lost ---

struct Fixture {
  std::string name;
  std::string content;
};

std::vector<Fixture> fixtures() {
  std::vector<Fixture> f;
  f.push_back({"tabs.c", "\tint a;\n  \t b\t\tc\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tend\n\t\n"});

  // Pieces of 197: a line of 200 gives 197 and 3; one of exactly 197 gives
  // an empty piece for its line feed; the last line has no line feed.
  f.push_back({"pieces.c", std::string(200, 'x') + "\n" + std::string(197, 'y') + "\n" +
                               std::string(196, 'z') + "\n" + std::string(394, 'w') + "\n" +
                               std::string(591, 'v') + "tail"});

  // Every length from 0 to 260: each setup's page width is filled exactly
  // by one of them (the continuation then holds nothing), and wrapped once
  // and twice by others.
  std::string lengths;
  for (int n = 0; n <= 260; ++n)
    lengths += std::string(static_cast<std::size_t>(n), static_cast<char>('a' + n % 26)) + "\n";
  f.push_back({"lengths.c", lengths});

  f.push_back({"crlf.c", "a\r\nb\rc\r\n\r\n\r\r\nd\r"});

  // Control characters, NUL among them, and every byte from 128 up: the
  // bytes from 0xC1 print bold, the others as they are.
  std::string bytes = std::string("nul\0inside\0\0", 12) + "\n";
  for (int b = 1; b < 32; ++b)
    if (b != '\n') bytes += static_cast<char>(b);
  bytes += "\n";
  for (int b = 128; b < 256; ++b) bytes += static_cast<char>(b);
  bytes += "\n\x7f\xc1\xe9nt\xdf\x1f_x\n";
  f.push_back({"bytes.c", bytes});

  // Keywords at every offset, so that some straddle the wrap column of
  // each width, and keywords in comments and strings, which stay plain.
  std::string kw = "int main(void) { return 0; }\n/* int in a comment */ char c = 'x'; \"while\"\n";
  for (int i = 0; i <= 130; ++i) kw += std::string(static_cast<std::size_t>(i), 'q') + " unsigned int if\n";
  kw += "INT Int iNt integer int2 my_int x2if double_\n";
  f.push_back({"keywords.c", kw});

  // Nesting deep enough to widen the graph past its configured 30 cells,
  // a line that closes and opens, and a macro with a brace.
  std::string braces;
  for (int d = 0; d < 40; ++d)
    braces += std::string(static_cast<std::size_t>(d), ' ') + "{ x" + std::to_string(d) + "\n";
  braces += "} else {\n{ { } }\n#define OPEN {\n";
  for (int d = 40; d > 0; --d) braces += std::string(static_cast<std::size_t>(d - 1), ' ') + "}\n";
  braces += std::string(300, '{') + "\n" + std::string(300, '}') + "\n";
  f.push_back({"braces.c", braces});

  // Headings and page ends from directives.
  std::string pages = "/* .title The title\n   .subtitle |Centred\n   .author Someone */\n";
  for (int i = 0; i < 150; ++i) {
    pages += "line " + std::to_string(i) + "\n";
    if (i % 37 == 5) pages += "/* .page */\n";
  }
  f.push_back({"pages.c", pages});

  f.push_back({"empty.c", ""});
  f.push_back({"lf.c", "\n"});

  // Noise: bytes of every value but the point (a point could make a
  // directive that hides or includes lines).
  std::mt19937 gen(12345);
  std::string noise;
  for (int i = 0; i < 30000; ++i) {
    char c = static_cast<char>(gen() & 0xFF);
    noise += c == '.' ? ',' : c;
  }
  f.push_back({"noise.c", noise});
  return f;
}

std::string listing_for_failure(const std::string& out) {
  return out.size() > 4000 ? out.substr(0, 4000) + "..." : out;
}

TEST(NothingLost, FixturesUnderEverySetup) {
  ScratchDir dir;
  std::vector<std::string> args;
  const std::vector<Fixture> all = fixtures();
  for (const Fixture& fx : all) {
    ASSERT_FALSE(may_hide_lines(fx.content)) << fx.name;
    dir.write(fx.name, fx.content);
    args.push_back(fx.name);
  }
  for (const RunSetup& s : setups()) {
    SCOPED_TRACE(s.name);
    std::vector<ExpectedLine> expected;
    for (const Fixture& fx : all) append_expected(expected, fx.content, upper(fx.name), s.tabstops);
    const InProcess r = run_in_process(dir, s, args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string why = check_nothing_lost(r.out, s.format, expected);
    EXPECT_EQ(why, "") << listing_for_failure(r.out);
  }
}

// 70 000 lines: the file line number reaches five digits (the prefix grows
// by a column, the text does not move), and both numbers wrap after 65535.
TEST(NothingLost, SixteenBitLineNumbers) {
  ScratchDir dir;
  std::string text;
  for (int i = 1; i <= 70000; ++i) text += std::to_string(i % 7 == 0 ? 1000000 + i : i) + "\n";
  dir.write("many.c", text);
  for (const RunSetup& s : {setups()[0], setups()[4]}) {
    SCOPED_TRACE(s.name);
    std::vector<ExpectedLine> expected;
    append_expected(expected, text, "MANY.C", s.tabstops);
    ASSERT_EQ(expected[65535].listing_line, 0u);
    const InProcess r = run_in_process(dir, s, {"many.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(check_nothing_lost(r.out, s.format, expected), "");
    if (!s.format.brace_graph) {
      EXPECT_NE(r.out.find("    0/0    65536\n"), std::string::npos);
    }
  }
}

// --- the reader itself must see a lost or changed line ---

TEST(ListingReader, FindsEveryKindOfDifference) {
  ScratchDir dir;
  const std::string text = "one\ntwo\tx\nthree int\n";
  dir.write("a.c", text);
  const RunSetup& s = setups()[1];  // highlighting: "int" prints bold
  const InProcess r = run_in_process(dir, s, {"a.c"});
  std::vector<ExpectedLine> expected;
  append_expected(expected, text, "A.C", s.tabstops);
  ASSERT_EQ(check_nothing_lost(r.out, s.format, expected), "");

  struct Case {
    const char* what;
    std::vector<ExpectedLine> expected;
    std::string listing;
    const char* message;  // a part of the description of the difference
  };
  std::vector<Case> cases;
  {
    auto e = expected;
    e.push_back({4, 4, "A.C", "four"});
    cases.push_back({"a line missing from the listing", e, r.out, "is missing"});
  }
  {
    auto e = expected;
    e.pop_back();
    cases.push_back({"a line the source does not have", e, r.out, "an extra line"});
  }
  {
    auto e = expected;
    e[1].text = "two  x";
    cases.push_back({"a changed byte", e, r.out, "line 2 of the listing"});
  }
  {
    auto e = expected;
    e[2].file_line = 7;
    cases.push_back({"a wrong number", e, r.out, "is numbered 3/3"});
  }
  {
    auto e = expected;
    e[0].file_name = "B.C";
    cases.push_back({"a wrong file", e, r.out, "stands on a page of A.C"});
  }
  {
    std::string l = r.out;
    l.erase(l.find("    2/2"), l.find('\n', l.find("    2/2")) - l.find("    2/2"));
    cases.push_back({"a line cut from the page", expected, l, "malformed"});
  }
  {
    std::string l = r.out;
    l.erase(l.find('\f'), 1);
    cases.push_back({"a footer without its form feed", expected, l, "malformed"});
  }
  {
    std::string l = r.out;
    l.replace(l.find("\x1bGi"), 3, "i");
    cases.push_back({"a keyword without its BDARK", expected, l, "more text than the source line holds"});
  }
  for (const Case& c : cases) {
    const std::string why = check_nothing_lost(c.listing, s.format, c.expected);
    EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": " << why;
  }
}

TEST(ListingReader, SourcePiecesFollowTheReadRules) {
  const std::vector<std::string> p =
      source_pieces(std::string(200, 'a') + "\r\n" + std::string(197, 'b') + "\nc\r\r\nd\re");
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0], std::string(197, 'a'));
  EXPECT_EQ(p[1], "aaa");
  EXPECT_EQ(p[2], std::string(197, 'b'));
  EXPECT_EQ(p[3], "");
  EXPECT_EQ(p[4], "c\r");
  EXPECT_EQ(p[5], "d\re");
  EXPECT_EQ(expand_tabs_like_listing("\ta\tbc\t", 3), "   a  bc ");
  EXPECT_TRUE(may_hide_lines("/* .NoL */"));
  EXPECT_TRUE(may_hide_lines("x.n"));
  EXPECT_FALSE(may_hide_lines("x.nolists .nolz .noinclude 1.5"));
  // A line is read in pieces of 197 characters: cut there, ".nollist"
  // leaves ".n" at the end of a piece, or a lone "." that is no directive.
  EXPECT_TRUE(may_hide_lines(std::string(195, 'x') + ".nollist */\n"));
  EXPECT_FALSE(may_hide_lines(std::string(196, 'x') + ".nollist */\n"));
  EXPECT_FALSE(may_hide_lines(std::string(189, 'x') + ".nollist */\n"));
}

// --- a real corpus: the system headers ---

// Every regular file below the root, in name order.
std::vector<fs::path> corpus_files(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       it != end; it.increment(ec)) {
    if (ec) break;
    if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The whole corpus in an optimised build; every k-th file in a debug or
// sanitizer build, which runs several times slower. TARVO_CORPUS_STRIDE
// chooses another step (1: every file).
int corpus_stride() {
  if (const char* s = std::getenv("TARVO_CORPUS_STRIDE")) {
    const int n = std::atoi(s);
    if (n > 0) return n;
  }
#if defined(__SANITIZE_ADDRESS__)
  return 24;
#elif !defined(NDEBUG)
  return 6;
#else
  return 1;
#endif
}

TEST(NothingLost, SystemHeaders) {
  const fs::path root = "/usr/include";
  std::vector<fs::path> files = corpus_files(root);
  if (files.size() < 100) GTEST_SKIP() << "no corpus of system headers here";
  const int stride = corpus_stride();

  // Each file is listed under one name of DOS shape (no '-', which would
  // make it a switch, and a point, so that no ".c" is appended): a link in
  // a directory of the scratch directory, a hundred links to a directory.
  // (An include that opens nowhere costs a scan of the working directory,
  // which therefore stays small.)
  ScratchDir dir;
  struct Entry {
    std::string arg;   // d000\f00000.h
    std::string name;  // f00000.h
    std::string content;
  };
  std::vector<Entry> entries;
  std::vector<std::string> skipped;
  std::size_t bytes = 0, lines = 0;
  for (std::size_t i = 0; i < files.size(); i += static_cast<std::size_t>(stride)) {
    std::string content = read_file(files[i].string());
    if (may_hide_lines(content)) {
      skipped.push_back(files[i].string());
      continue;
    }
    char sub[32], name[32];
    std::snprintf(sub, sizeof sub, "d%03zu", entries.size() / 100);
    std::snprintf(name, sizeof name, "f%05zu.h", entries.size());
    fs::create_directories(fs::path(dir.path()) / sub);
    fs::create_symlink(files[i], fs::path(dir.path()) / sub / name);
    bytes += content.size();
    lines += source_pieces(content).size();
    entries.push_back({std::string(sub) + "\\" + name, name, std::move(content)});
  }

  // The runs go through the corpus in chunks of about 4 MB of source. Each
  // chunk is listed under two of the setups, taken in turn, so that every
  // setup sees a good part of the corpus and every file is read twice.
  const auto started = std::chrono::steady_clock::now();
  const std::vector<RunSetup>& all = setups();
  std::size_t chunk_start = 0;
  int chunk = 0;
  std::size_t checked_files = 0;
  while (chunk_start < entries.size()) {
    std::size_t chunk_end = chunk_start;
    std::size_t chunk_bytes = 0;
    while (chunk_end < entries.size() && (chunk_end == chunk_start || chunk_bytes < (4u << 20)))
      chunk_bytes += entries[chunk_end++].content.size();
    std::vector<std::string> args;
    for (std::size_t i = chunk_start; i < chunk_end; ++i) args.push_back(entries[i].arg);
    for (int k = 0; k < 2; ++k) {
      RunSetup s = all[static_cast<std::size_t>(chunk * 2 + k) % all.size()];
      // An ".include" in a comment turns the listing of includes on; the
      // include then opens nowhere here and only its announcement shows.
      s.format.announcements = true;
      SCOPED_TRACE(std::string(s.name) + ", files " + args.front() + " to " + args.back());
      std::vector<ExpectedLine> expected;
      for (std::size_t i = chunk_start; i < chunk_end; ++i)
        append_expected(expected, entries[i].content, upper(entries[i].name), s.tabstops);
      const InProcess r = run_in_process(dir, s, args);
      ASSERT_EQ(r.status, 0);
      const std::string why = check_nothing_lost(r.out, s.format, expected);
      ASSERT_EQ(why, "");
    }
    checked_files += chunk_end - chunk_start;
    chunk_start = chunk_end;
    ++chunk;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "[ corpus   ] %zu of %zu files (every %d), %zu bytes, %zu lines, each under two setups; "
      "%zu skipped for a possible .nolist; %.1f s\n",
      checked_files, files.size(), stride, bytes, lines, skipped.size(), seconds);
  for (const std::string& s : skipped) std::printf("[ skipped  ] %s\n", s.c_str());
  RecordProperty("corpus_files", static_cast<int>(checked_files));
  RecordProperty("corpus_lines", static_cast<int>(lines));
}

// --- UTF-8 source under the terminal profile ---

// The terminal profiles as shipped (ENCODING "UTF-8"; 80 and 132 columns),
// and the first at the narrowest width, as TR.CNF; the reader told their
// sequences. The reader knows pages that end with a form feed, so the
// profiles' page-end rule is put back to one.
const std::vector<RunSetup>& utf8_setups() {
  const std::string profiles = std::string(TARVO_SOURCE_DIR) + "/examples/profiles/";
  static const std::string profile = read_file(profiles + "terminal.cnf") + "FORMFEED = 12;\n";
  static const std::string wide = read_file(profiles + "terminal-wide.cnf") + "FORMFEED = 12;\n";
  static const std::string narrow = profile + "WIDTH = 60; LENGTH = 20;\n";
  const auto terminal = [](int width, int length, bool highlight, bool graph) {
    ListingFormat f = format_of(width, length, highlight, graph, false);
    f.margin = 2;
    f.utf8 = true;
    f.modern = true;  // the terminal profiles read C in the modern dialect
    f.initialize = "";
    f.normal = "\x1b[0m";
    f.bdark = "\x1b[1m";
    f.edark = "\x1b[22m";
    f.bcntl = "\x1b[4m";
    f.ecntl = "\x1b[24m";
    f.vline = "\xE2\x94\x82";
    f.tcrnr = "\xE2\x94\x8C";
    f.bcrnr = "\xE2\x94\x94";
    f.hline = "\xE2\x94\x80";
    return f;
  };
  static const std::vector<RunSetup> s = {
      {"terminal", profile.c_str(), {"-!I"}, terminal(78, 61, false, false), 8},
      {"terminal_highlight_graph", profile.c_str(), {"-!I", "-H", "-G"}, terminal(78, 61, true, true), 8},
      {"terminal_wide_highlight_graph", wide.c_str(), {"-!I", "-H", "-G"}, terminal(130, 61, true, true), 8},
      {"terminal_narrow_highlight", narrow.c_str(), {"-!I", "-H"}, terminal(59, 15, true, false), 8},
      {"terminal_narrow_graph", narrow.c_str(), {"-!I", "-G"}, terminal(59, 15, false, true), 8},
  };
  return s;
}

// Text of many scripts and widths at every offset from the start of a row,
// so that each kind of character meets the last column of every setup, and
// the ill-formed sequences beside them.
std::vector<Fixture> utf8_fixtures() {
  const std::vector<std::string> pieces = {
      "Gr\xC3\xBC\xC3\x9F" "e",            // two-byte letters
      "\xE2\x86\x92\xE2\x9C\x93",          // three-byte symbols of one column
      "\xE4\xB8\xAD\xE6\x96\x87",          // wide ideographs
      "\xF0\x9F\x98\x80",                  // an emoji
      "e\xCC\x81\xCC\xA7",                 // a letter with two combining marks
      "\xEF\xBB\xBF",                      // a zero-width no-break space
      "\xC2\x9B" "1m",                     // a C1 control: not sent
      "\xFF\xC0\xAF\xE0\x80\xAF",          // never a lead; overlong forms
      "\xED\xA0\x80\xF4\x90\x80\x80",      // a surrogate; above U+10FFFF
      "\xE2\x86" "x\xC3",                  // truncated, at the end too
      "\x80\xBF",                          // lone continuation bytes
      "if\t\xE4\xB8\xAD\tint x;",          // tabs behind wide characters, keywords
  };
  std::string text;
  for (const std::string& p : pieces)
    for (int i = 0; i <= 140; ++i) text += std::string(static_cast<std::size_t>(i), 'q') + " " + p + " int\n";
  // A character cut by the end of a 197-byte piece: its bytes of either
  // piece are shown in hexadecimal.
  text += std::string(196, 'c') + "\xE4\xB8\xAD" "tail\n";
  std::vector<Fixture> f = {{"utf8.c", text}};
  return f;
}

TEST(NothingLost, Utf8FixturesUnderTheTerminalProfile) {
  ScratchDir dir;
  std::vector<Fixture> all = fixtures();
  for (Fixture& fx : utf8_fixtures()) all.push_back(std::move(fx));
  std::vector<std::string> args;
  for (const Fixture& fx : all) {
    ASSERT_FALSE(may_hide_lines(fx.content)) << fx.name;
    dir.write(fx.name, fx.content);
    args.push_back(fx.name);
  }
  for (const RunSetup& s : utf8_setups()) {
    SCOPED_TRACE(s.name);
    std::vector<ExpectedLine> expected;
    for (const Fixture& fx : all) append_expected(expected, fx.content, upper(fx.name), s.tabstops, true, true);
    const InProcess r = run_in_process(dir, s, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
    const std::string why = check_nothing_lost(r.out, s.format, expected);
    EXPECT_EQ(why, "") << listing_for_failure(r.out);
  }
}

// Under UTF-8 the listing of valid UTF-8 is valid UTF-8: the characters go
// out whole, and everything the program adds is ASCII or the profile's own
// box-drawing characters.
TEST(NothingLost, Utf8ListingOfValidTextIsValidUtf8) {
  ScratchDir dir;
  std::string text;
  for (const char* p : {"Gr\xC3\xBC\xC3\x9F" "e", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80", "e\xCC\x81"})
    for (int i = 0; i <= 140; ++i) text += "{ " + std::string(static_cast<std::size_t>(i), 'q') + p + " int }\n";
  dir.write("valid.c", text);
  for (const RunSetup& s : utf8_setups()) {
    SCOPED_TRACE(s.name);
    const InProcess r = run_in_process(dir, s, {"valid.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(valid_utf8(r.out)) << listing_for_failure(r.out);
  }
}

TEST(ListingReader, FindsAChangedCharacterOrHexByteUnderUtf8) {
  ScratchDir dir;
  const std::string text = "a\xFF" "b \xC3\xBC\n" + std::string(64, 'w') + "\xE4\xB8\xAD\n";
  dir.write("a.c", text);
  const RunSetup& s = utf8_setups()[0];
  const InProcess r = run_in_process(dir, s, {"a.c"});
  std::vector<ExpectedLine> expected;
  append_expected(expected, text, "A.C", s.tabstops, true);
  ASSERT_EQ(check_nothing_lost(r.out, s.format, expected), "");
  const struct {
    const char* what;
    std::string from, to;
  } cases[] = {
      {"a changed hex digit", "ff\x1b[24m", "fe\x1b[24m"},
      {"a byte sent raw", "\x1b[4mff\x1b[24m", "\xFF"},
      {"a character cut", "\xC3\xBC", "\xC3"},
      // The ideograph moved back onto the row, crossing its last column.
      {"a wide character across the last column", "w\n" + std::string(13, ' ') + "\xE4\xB8\xAD", "w\xE4\xB8\xAD\n"},
  };
  for (const auto& c : cases) {
    std::string l = r.out;
    const std::size_t at = l.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    l.replace(at, c.from.size(), c.to);
    EXPECT_NE(check_nothing_lost(l, s.format, expected), "") << c.what;
  }
}

TEST(NothingLost, SystemHeadersUnderTheTerminalProfile) {
  const fs::path root = "/usr/include";
  std::vector<fs::path> files = corpus_files(root);
  if (files.size() < 100) GTEST_SKIP() << "no corpus of system headers here";
  // Every second file of the stride of the other corpus test: each setup
  // below lists a quarter of them.
  const int stride = corpus_stride() * 2;
  ScratchDir dir;
  std::vector<std::string> names;
  std::vector<std::string> contents;
  for (std::size_t i = 0; i < files.size(); i += static_cast<std::size_t>(stride)) {
    std::string content = read_file(files[i].string());
    if (may_hide_lines(content)) continue;
    // A hundred links to a directory, as above: an include that opens
    // nowhere scans the working directory.
    char sub[32], name[32];
    std::snprintf(sub, sizeof sub, "u%03zu", names.size() / 100);
    std::snprintf(name, sizeof name, "u%05zu.h", names.size());
    fs::create_directories(fs::path(dir.path()) / sub);
    fs::create_symlink(files[i], fs::path(dir.path()) / sub / name);
    names.push_back(std::string(sub) + "\\" + name);
    contents.push_back(std::move(content));
  }
  // Runs of about 4 MB of source, under the setups in turn.
  const std::vector<RunSetup>& all = utf8_setups();
  std::size_t start = 0;
  for (int chunk = 0; start < names.size(); ++chunk) {
    RunSetup s = all[static_cast<std::size_t>(chunk) % all.size()];
    s.format.announcements = true;
    std::vector<std::string> args;
    std::vector<ExpectedLine> expected;
    std::size_t bytes = 0;
    for (; start < names.size() && (args.empty() || bytes < (4u << 20)); ++start) {
      args.push_back(names[start]);
      bytes += contents[start].size();
      append_expected(expected, contents[start], upper(names[start].substr(names[start].find('\\') + 1)),
                      s.tabstops, true, true);
    }
    SCOPED_TRACE(std::string(s.name) + ", files " + args.front() + " to " + args.back());
    const InProcess r = run_in_process(dir, s, args);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(check_nothing_lost(r.out, s.format, expected), "");
  }
}

}  // namespace
