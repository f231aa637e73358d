// Bad input and faults, end to end: the built program on inputs no one
// should give it and in surroundings that fail. For each case the run gives
// the messages the rules ask for (or a clear one where the rules leave the
// choice), goes on with the files after the bad one, neither crashes nor
// hangs, stays within a bound of time and memory, and ends with the exit
// status the rules give. Big inputs are made here, when the test runs.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/common.h"
#include "support/listing_reader.h"
#include "support/test_run.h"

namespace {

using namespace cli;

// Debug and sanitizer builds of the program run slower and bigger than an
// optimised one; the bounds stretch by these factors.
// Under AddressSanitizer freed memory waits in a quarantine of up to 256 MB
// before it is used again, so a run that frees much looks that much bigger.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlower = 8, kBigger = 12, kQuarantineMb = 300;
#elif !defined(NDEBUG)
constexpr double kSlower = 4, kBigger = 1.5, kQuarantineMb = 0;
#else
constexpr double kSlower = 1, kBigger = 1, kQuarantineMb = 0;
#endif

// What a case prepares in its scratch directory and what it expects.
struct Prepared {
  std::vector<std::string> args;
  ProcessOptions options;
  int status = 0;
  // The messages after the sign-on and the configuration warning, whole;
  // or, when `err_exact` is false, pieces that stand in this order.
  bool err_exact = true;
  std::vector<std::string> err;
  // The listing: compared whole when `out` is set, read back and compared
  // line by line with `lines` when `check_lines` is set.
  bool out_exact = false;
  std::string out;
  bool check_lines = false;
  ListingFormat format;
  std::vector<ExpectedLine> lines;
  double max_seconds = 5;
  long max_rss_mb = 16;
};

struct BadInput {
  const char* name;
  std::function<Prepared(const ScratchDir&)> prepare;
};

// A file of the listing read back as lines: the content under its shown
// name, numbered from 1.
void expect_file(Prepared& p, const std::string& content, const std::string& shown) {
  append_expected(p.lines, content, shown, 3);
}

// Every case ends with this small file, listed after the bad input.
constexpr const char* kOkText = "ok\n";
void add_ok(const ScratchDir& dir, Prepared& p) {
  dir.write("ok.c", kOkText);
  p.args.push_back("ok.c");
  expect_file(p, kOkText, "OK.C");
}
std::string ok_messages() { return printing("OK.C") + done("OK.C"); }

std::string tally(int n) {
  return n == 1 ? "\n** Uh-Oh! There was 1 error during the listing.\n"
                : "\n** Uh-Oh! There were " + std::to_string(n) + " errors during the listing.\n";
}

// A long file, then a short one, listed where nothing can be written. The
// first failed block write shows at the next line's prefix and abandons that
// listing; the next file fails at its first line; the run does not end as a
// success.
Prepared unwritable_listing(const ScratchDir& dir, StdoutMode mode) {
  Prepared p;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "a line of text that fills the listing\n";
  dir.write("big.c", text);
  p.args = {"big.c"};
  add_ok(dir, p);
  p.options.stdout_mode = mode;
  p.status = 1;
  p.err_exact = false;
  p.err = {printing("BIG.C"), "\n** Uh-Oh! Error on write, BIG.C - line ", ". Aborting.\n" + tally(1),
           printing("OK.C") + "\n** Uh-Oh! Error on write, OK.C - line 1. Aborting.\n" + tally(1) +
               "\n** Uh-Oh! Error on write, aborting.\n" + kAborting};
  return p;
}

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string including(const std::string& name) { return "Including file " + name + "\n"; }
std::string resuming(const std::string& name) { return " Resuming file " + name + "\n"; }

// How deep include files nest before one is refused.
constexpr int kMaxNesting = 1000;

// A chain of `files` include files under main.c, inc0.h including inc1.h
// and so on, each with a comment before its include and a variable after.
// Only the first `listed` can be listed; the include of the next is
// refused (when there is a next) and the includers go on. Expects the lines
// and the messages.
void include_chain(const ScratchDir& dir, Prepared& p, int files, int listed) {
  dir.write("main.c", "#include \"inc0.h\"\nint main_done;\n");
  for (int k = 0; k < files; ++k) {
    const std::string n = std::to_string(k);
    dir.write("inc" + n + ".h", "/* " + n + " */\n" +
                                    (k + 1 < files ? "#include \"inc" + std::to_string(k + 1) + ".h\"\n" : "") +
                                    "int v" + n + ";\n");
  }
  p.args = {"main.c"};
  // The lines in listing order: each include file's first two lines on the
  // way in, their last lines on the way out.
  const auto line = [&](unsigned file_line, const std::string& text) {
    p.lines.push_back({static_cast<unsigned>(p.lines.size() + 1), file_line, "MAIN.C", text});
  };
  line(1, "#include \"inc0.h\"");
  std::string in, out;
  for (int k = 0; k < listed; ++k) {
    const std::string n = std::to_string(k);
    line(1, "/* " + n + " */");
    line(2, k + 1 < files ? "#include \"inc" + std::to_string(k + 1) + ".h\"" : "int v" + n + ";");
    in += including("INC" + n + ".H");
  }
  const bool refused = listed < files;
  if (refused) {
    // The include of the next file, on the listing line just listed.
    const std::string next = "INC" + std::to_string(listed) + ".H";
    in += including(next) + "\n** Can't! Include files nested too deep, not listed: " + next + " - line " +
          std::to_string(p.lines.size()) + ".\n" + resuming("INC" + std::to_string(listed - 1) + ".H");
    line(3, "int v" + std::to_string(listed - 1) + ";");
  }
  for (int k = listed - 2; k >= 0; --k) {
    line(3, "int v" + std::to_string(k) + ";");
    out += resuming("INC" + std::to_string(k) + ".H");
  }
  line(2, "int main_done;");
  add_ok(dir, p);
  p.format.includes = true;
  p.err = {printing("MAIN.C") + in + out + resuming("MAIN.C") + done("MAIN.C") + (refused ? tally(1) : "") +
           ok_messages() + kFinished};
  p.check_lines = true;
}

// The lines of examples/queue.c with its own header listed in place (the
// system headers it names are not: include listing is off around them),
// all shown under the name given; the one line between its .nolist and its
// .list is read and counted, not listed.
std::vector<ExpectedLine> queue_lines(const std::string& shown) {
  const std::string c = read_file(std::string(TARVO_SOURCE_DIR) + "/examples/queue.c");
  const std::string h = read_file(std::string(TARVO_SOURCE_DIR) + "/examples/queue.h");
  // The include of queue.h is line 14.
  std::size_t cut = 0;
  for (int n = 0; n < 14; ++n) cut = c.find('\n', cut) + 1;
  std::vector<ExpectedLine> before, header, after;
  append_expected(before, c.substr(0, cut), shown, 3);
  append_expected(header, h, shown, 3);
  append_expected(after, c.substr(cut), shown, 3);
  for (ExpectedLine& l : after) l.file_line += 14;
  std::vector<ExpectedLine> all = before;
  all.insert(all.end(), header.begin(), header.end());
  all.insert(all.end(), after.begin(), after.end());
  for (std::size_t i = 0; i < all.size(); ++i) all[i].listing_line = static_cast<unsigned>(i + 1);
  std::erase_if(all, [](const ExpectedLine& l) { return l.text.starts_with("/* (a long block"); });
  return all;
}

const std::vector<BadInput>& cases() {
  static const std::vector<BadInput> all = {
      {"EmptyFile",
       [](const ScratchDir& dir) {
         Prepared p;
         dir.write("e.c", "");
         p.args = {"e.c"};
         add_ok(dir, p);
         // No page, no "Done listing", no error.
         p.err = {printing("E.C") + ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"BinaryFile",
       [](const ScratchDir& dir) {
         Prepared p;
         // Every byte value but the point, which could make a directive
         // that stops the listing.
         std::string bin = random_bytes(256 * 1024, 7);
         for (char& c : bin)
           if (c == '.') c = ',';
         dir.write("bin.dat", bin);
         p.args = {"bin.dat"};
         expect_file(p, bin, "BIN.DAT");
         add_ok(dir, p);
         // The noise draws warnings and makes "#i" (an "#include") try
         // to open files; what matters is that the run goes on.
         p.err_exact = false;
         p.err = {printing("BIN.DAT"), done("BIN.DAT"), ok_messages() + kFinished};
         p.check_lines = true;
         p.format.announcements = true;
         p.max_seconds = 10;
         return p;
       }},
      {"NulBytesInsideALine",
       [](const ScratchDir& dir) {
         Prepared p;
         dir.write("nul.c", std::string("a\0b\0\0c\n", 7));
         p.args = {"nul.c"};
         add_ok(dir, p);
         p.err = {printing("NUL.C") + done("NUL.C") + ok_messages() + kFinished};
         // A NUL is a control character like any other: '@' (0 + 64)
         // framed by BCNTL (empty) and ECNTL (backspace, underscore).
         p.out_exact = true;
         p.out = kInit + one_page("NUL.C", {"a@\b_b@\b_@\b_c"}) + one_page("OK.C", {"ok"}) + kNormal;
         return p;
       }},
      {"OnlyCarriageReturns",
       [](const ScratchDir& dir) {
         Prepared p;
         // A lone CR is data: one line of 1000 bytes, in pieces of 197,
         // every CR shown as M.
         const std::string crs(1000, '\r');
         dir.write("cr.c", crs);
         p.args = {"cr.c"};
         expect_file(p, crs, "CR.C");
         add_ok(dir, p);
         EXPECT_EQ(p.lines.size(), 7u);  // six pieces and ok.c
         p.err = {printing("CR.C") + done("CR.C") + ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"TenMegabytesInOneLine",
       [](const ScratchDir& dir) {
         Prepared p;
         std::string line(10'000'000, 'x');
         for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + i % 26);
         dir.write("wide.c", line + "\n");
         p.args = {"wide.c"};
         expect_file(p, line + "\n", "WIDE.C");
         add_ok(dir, p);
         p.err = {printing("WIDE.C") + done("WIDE.C") + ok_messages() + kFinished};
         p.check_lines = true;
         p.max_seconds = 10;
         return p;
       }},
      {"HundredThousandNestedBraces",
       [](const ScratchDir& dir) {
         Prepared p;
         std::string text;
         for (int i = 0; i < 100'000; ++i) text += "{\n";
         dir.write("braces.c", text);
         p.args = {"braces.c"};
         expect_file(p, text, "BRACES.C");
         add_ok(dir, p);
         // The depth is a 16-bit signed count: the 32768th level wraps it
         // below zero, which reads as an extra }, and the depth starts
         // again from 0. That happens at listing lines 32768, 65536 (shown
         // as 0, the line count being 16 bits too) and 98304 (32768). The
         // 1696 levels left open at the end are one error.
         const std::string extra = "\n** Uh-Oh! Apparent extra } in source, listing line ";
         p.err = {printing("BRACES.C") + extra + "32768. Ignoring.\n" + extra + "0. Ignoring.\n" + extra +
                  "32768. Ignoring.\n" + done("BRACES.C") +
                  "\n** Uh-Oh! Unmatched block { }, comment /* */ or string \" \" delimiters in source!\n" +
                  tally(1) + ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"ThreeThousandNestedBracesWithTheGraph",
       [](const ScratchDir& dir) {
         Prepared p;
         std::string text;
         for (int i = 0; i < 3000; ++i) text += "{\n";
         for (int i = 0; i < 3000; ++i) text += "}\n";
         dir.write("deep.c", text);
         p.args = {"-G", "deep.c"};
         expect_file(p, text, "DEEP.C");
         add_ok(dir, p);
         // The graph widens to 3001 cells for good; every line wraps.
         p.format.brace_graph = true;
         p.err = {printing("DEEP.C") + done("DEEP.C") + ok_messages() + kFinished};
         p.check_lines = true;
         p.max_seconds = 10;
         return p;
       }},
      {"TenThousandNestedComments",
       [](const ScratchDir& dir) {
         Prepared p;
         std::string text;
         for (int i = 0; i < 10'000; ++i) text += "/* int\n";
         for (int i = 0; i < 10'000; ++i) text += "*/ \"\n";
         text += "int x;\n";
         dir.write("comments.c", text);
         p.args = {"-H", "comments.c"};
         expect_file(p, text, "COMMENTS.C");
         add_ok(dir, p);
         p.format.highlight = true;
         // Comments nest; the quote behind each */ is still inside a
         // comment but the last, which is one mismatched quote.
         p.err = {printing("COMMENTS.C") +
                  "\n** Uh-Oh! Apparent mismatched quotes in source, listing line 20000. Ignoring.\n" +
                  done("COMMENTS.C") + ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"AMillionLines",
       [](const ScratchDir& dir) {
         Prepared p;
         std::string text;
         for (int i = 1; i <= 1'000'000; ++i) text += std::to_string(i) + "\n";
         dir.write("million.c", text);
         p.args = {"million.c"};
         // Both line numbers print as 16-bit counts: 65536 shows as 0.
         expect_file(p, text, "MILLION.C");
         add_ok(dir, p);
         p.err = {printing("MILLION.C") + done("MILLION.C") + ok_messages() + kFinished};
         p.check_lines = true;
         p.max_seconds = 15;
         return p;
       }},
      {"DirectoryNamedAsAFile",
       [](const ScratchDir& dir) {
         Prepared p;
         dir.write("d.c/inside", "");
         p.args = {"d.c"};
         add_ok(dir, p);
         p.err = {printing("D.C") + "\n** Can't! Unable to open source file d.c - line 0.\n" + tally(1) +
                  ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"NameHoldingADashEndsTheRun",
       [](const ScratchDir& dir) {
         Prepared p;
         // An argument holding '-' is switches: my-prog.c is the switch P
         // with the time letter R, which is not one.
         dir.write("my-prog.c", "never listed\n");
         add_ok(dir, p);
         p.args.push_back("my-prog.c");
         p.status = 1;
         p.err = {ok_messages() + "\n** What? Unrecognized command line switch: -prog.c" + kAborting};
         p.out_exact = true;
         p.out = kInit + one_page("OK.C", {"ok"});  // no NORMAL after a fatal end
         return p;
       }},
      {"NameHoldingADashThatIsASwitch",
       [](const ScratchDir& dir) {
         Prepared p;
         // x-h.c is the switch H (the rest of its letters ignored): the
         // file is never listed, and the next one is highlighted.
         dir.write("x-h.c", "never listed\n");
         dir.write("k.c", "int k;\n");
         p.args = {"x-h.c", "k.c"};
         p.err = {printing("K.C") + done("K.C") + kFinished};
         p.out_exact = true;
         p.out = kInit + one_page("K.C", {"\x1bGint\x1bH k;"}) + kNormal;
         return p;
       }},
      {"FiveHundredNestedIncludes",
       [](const ScratchDir& dir) {
         Prepared p;
         include_chain(dir, p, 500, 500);
         // Each open level holds its line buffers and a read block.
         p.max_rss_mb = 64;
         return p;
       }},
      {"TwentyThousandNestedIncludes",
       [](const ScratchDir& dir) {
         Prepared p;
         include_chain(dir, p, 20'000, kMaxNesting);
         // Nesting costs no stack: a small one is enough.
         p.options.stack_kb = 1024;
         p.max_seconds = 10;
         p.max_rss_mb = 96;
         return p;
       }},
      {"PipeAsSourceWithAnInclude",
       [](const ScratchDir& dir) {
         Prepared p;
         dir.write("queue.h", read_file(std::string(TARVO_SOURCE_DIR) + "/examples/queue.h"));
         p.options.stdin_pipe = true;
         p.options.stdin_data = read_file(std::string(TARVO_SOURCE_DIR) + "/examples/queue.c");
         // The pipe is read once, straight through: the include is listed
         // while the pipe waits, and every line after it follows. It is
         // opened by a name of its own (a link to the process's standard
         // input), as a file argument is, not as the argument "-".
         EXPECT_EQ(symlink("/dev/stdin", (dir.path() + "/in.c").c_str()), 0);
         p.args = {"in.c"};
         p.lines = queue_lines("IN.C");
         add_ok(dir, p);
         p.format.includes = true;
         p.err = {printing("IN.C") + including("QUEUE.H") + resuming("IN.C") + done("IN.C") +
                  ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"FifoAsSourceWithAnInclude",
       [](const ScratchDir& dir) {
         Prepared p;
         dir.write("queue.h", read_file(std::string(TARVO_SOURCE_DIR) + "/examples/queue.h"));
         const std::string fifo = dir.path() + "/fifo.c";
         EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         signal(SIGPIPE, SIG_IGN);  // a reader that goes early must not end the tests
         // The writer gives the text once, to the first reader; a second
         // open of the FIFO would wait for a writer for ever (the run's
         // timeout then ends it and the case fails).
         std::thread([fifo, text = read_file(std::string(TARVO_SOURCE_DIR) + "/examples/queue.c")] {
           const int fd = open(fifo.c_str(), O_WRONLY);
           if (fd < 0) return;
           write_all(fd, text);
           close(fd);
         }).detach();
         p.args = {"fifo.c"};
         p.lines = queue_lines("FIFO.C");
         add_ok(dir, p);
         p.format.includes = true;
         p.err = {printing("FIFO.C") + including("QUEUE.H") + resuming("FIFO.C") + done("FIFO.C") +
                  ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"TwoHeadersIncludeEachOther",
       [](const ScratchDir& dir) {
         Prepared p;
         dir.write("main.c", "#include \"a.h\"\nint m;\n");
         dir.write("a.h", "#include \"b.h\"\nint a;\n");
         dir.write("b.h", "#include \"a.h\"\nint b;\n");
         p.args = {"main.c"};
         p.lines = {{1, 1, "MAIN.C", "#include \"a.h\""}, {2, 1, "MAIN.C", "#include \"b.h\""},
                    {3, 1, "MAIN.C", "#include \"a.h\""}, {4, 2, "MAIN.C", "int b;"},
                    {5, 2, "MAIN.C", "int a;"},           {6, 2, "MAIN.C", "int m;"}};
         add_ok(dir, p);
         p.format.includes = true;
         // A.H, already being read, is not listed again inside B.H; the
         // includers go on as after an include that is not there.
         p.err = {printing("MAIN.C") + including("A.H") + including("B.H") + including("A.H") +
                  "\n** Warning! Recursive include not listed: A.H - line 3.\n" + resuming("B.H") +
                  resuming("A.H") + resuming("MAIN.C") + done("MAIN.C") + ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"ConfigurationOfRandomBytes",
       [](const ScratchDir& dir) {
         Prepared p;
         const std::string bytes = random_bytes(64 * 1024, 11);
         dir.write("random.cnf", bytes);
         p.args = {};
         add_ok(dir, p);
         p.options.env.push_back({"TRCONFIG", "random.cnf"});
         // Whatever the first statement is, it cannot be read: the error
         // of the reader, then the warning, then the run as usual.
         p.err_exact = false;
         p.err = {
             "\nERROR - ",
             ".\n\tAborting configuration.\n\n** Warning! Can't find configuration file. Using defaults.\n" +
                 ok_messages() + kFinished};
         return p;
       }},
      {"ListingToAFullDevice", [](const ScratchDir& dir) { return unwritable_listing(dir, StdoutMode::kDevFull); }},
      {"ListingToAClosedStream", [](const ScratchDir& dir) { return unwritable_listing(dir, StdoutMode::kClosed); }},
      {"ArgumentOfTenThousandCharacters",
       [](const ScratchDir& dir) {
         Prepared p;
         const std::string name = std::string(9998, 'x') + ".c";
         p.args = {name};
         add_ok(dir, p);
         // Held whole: the message names the file as it was given.
         p.err = {printing(std::string(9998, 'X') + ".C") + "\n** Can't! Unable to open source file " + name +
                  " - line 0.\n" + tally(1) + ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"PathOfTenThousandCharacters",
       [](const ScratchDir& dir) {
         Prepared p;
         // 4998 times ".\" and ok.c: a name for ok.c that no host path can
         // hold, so it opens nowhere.
         std::string name;
         for (int i = 0; i < 4998; ++i) name += ".\\";
         name += "ok.c";
         p.args = {name};
         add_ok(dir, p);
         p.err = {printing("OK.C") + "\n** Can't! Unable to open source file " + name + " - line 0.\n" +
                  tally(1) + ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"TenThousandFileArguments",
       [](const ScratchDir& dir) {
         Prepared p;
         std::string messages;
         for (int i = 0; i < 10'000; ++i) {
           char name[16];
           std::snprintf(name, sizeof name, "f%05d.c", i);
           const std::string text = "int f" + std::to_string(i) + ";\n";
           dir.write(name, text);
           p.args.push_back(name);
           char shown[16];
           std::snprintf(shown, sizeof shown, "F%05d.C", i);
           expect_file(p, text, shown);
           messages += printing(shown) + done(shown);
         }
         add_ok(dir, p);
         p.err = {messages + ok_messages() + kFinished};
         p.check_lines = true;
         p.max_seconds = 10;
         return p;
       }},
  };
  return all;
}

// Test names and messages show a case by its name.
void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, RunGoesOnWithinBounds) {
  ScratchDir dir;
  Prepared p = GetParam().prepare(dir);
  ProcessOptions o = plain(dir.path());
  for (const auto& e : p.options.env) o.env.push_back(e);
  o.stdout_mode = p.options.stdout_mode;
  o.stdin_pipe = p.options.stdin_pipe;
  o.stdin_data = p.options.stdin_data;
  o.stack_kb = p.options.stack_kb;
  o.timeout_seconds = static_cast<int>(p.max_seconds * kSlower * 3) + 10;
  const ProcessResult r = run_tarvo(p.args, o);

  EXPECT_EQ(r.status, p.status);
  const bool own_config = !p.options.env.empty();
  const std::string head = sign_on_text() + (own_config ? "" : kNoConfig);
  ASSERT_EQ(r.err.substr(0, head.size()), head);
  const std::string err = r.err.substr(head.size());
  if (p.err_exact) {
    ASSERT_EQ(p.err.size(), 1u);
    EXPECT_EQ(err, p.err[0]);
  } else {
    std::size_t at = 0;
    for (const std::string& piece : p.err) {
      const std::size_t found = err.find(piece, at);
      EXPECT_NE(found, std::string::npos) << "missing, in order: [" << piece << "]";
      if (found == std::string::npos) break;
      at = found + piece.size();
    }
    EXPECT_TRUE(err.ends_with(p.err.back())) << err.substr(err.size() > 300 ? err.size() - 300 : 0);
  }
  if (p.out_exact) {
    EXPECT_EQ(r.out, p.out);
  }
  if (p.check_lines) {
    EXPECT_EQ(check_nothing_lost(r.out, p.format, p.lines), "");
  }

  const double mb = static_cast<double>(r.peak_rss_kb) / 1024.0;
  EXPECT_LE(r.seconds, p.max_seconds * kSlower) << "seconds";
  EXPECT_LE(mb, static_cast<double>(p.max_rss_mb) * kBigger + kQuarantineMb) << "peak resident MB";
  // A run of a few milliseconds may end before its memory is sampled (or
  // be sampled only as it starts).
  char peak[32] = "(unsampled)";
  if (r.peak_rss_kb >= 1024) std::snprintf(peak, sizeof peak, "%.1f MB", mb);
  std::printf("[ bounds   ] %s: %.2f s, %s peak, %zu bytes of listing\n", GetParam().name, r.seconds, peak,
              r.out.size());
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
