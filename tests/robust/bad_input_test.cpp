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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/common.h"
#include "platform/cpus.h"
#include "support/build_bounds.h"
#include "support/listing_reader.h"
#include "support/test_run.h"

namespace {

using namespace cli;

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
  // Any other check of the listing: "" when it holds, else what is wrong.
  std::function<std::string(const std::string& out)> check_out;
  // The file named by options.stdout_path when the listing is appended to
  // one: its content after the run, whole.
  bool append_exact = false;
  std::string appended;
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

// The names of the cross-reference's lines ("   name:  page ..."), in
// listing order, and whether they stand in ascending byte order, each once.
std::string names_ascending(const std::string& out, std::size_t expected) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while ((at = out.find(":  page ", at)) != std::string::npos) {
    std::size_t start = at;
    while (start > 0 && out[start - 1] != ' ' && out[start - 1] != '\n') --start;
    names.emplace_back(out, start, at - start);
    at += 8;
  }
  if (names.size() != expected)
    return "cross-reference names: " + std::to_string(names.size()) + ", expected " + std::to_string(expected);
  for (std::size_t i = 1; i < names.size(); ++i)
    if (!(names[i - 1] < names[i])) return "out of order: " + names[i - 1] + " before " + names[i];
  return "";
}

// The store's hash of a name (FNV-1a over the bytes, folded to 32 bits),
// which a cross-reference index once took for its nodes' priorities.
std::uint32_t store_hash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// n identifiers whose hashes rise with their byte order: "v", the rank in
// four base-36 digits (which gives the order), and five characters drawn
// until the hash falls between the last one's and the rank's share of the
// hash range (which gives the rise). Drawing costs about n tries a name.
std::vector<std::string> hash_ordered_names(int n) {
  static constexpr char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::mt19937_64 gen(19);
  std::vector<std::string> names;
  std::uint64_t low = 0;  // the least hash the next name may have
  for (int i = 0; i < n; ++i) {
    std::string name = "v0000";
    for (int k = 4, r = i; k >= 1; --k, r /= 36) name[static_cast<std::size_t>(k)] = kDigits[r % 36];
    const std::uint64_t limit = ((static_cast<std::uint64_t>(i) + 1) << 32) / static_cast<std::uint64_t>(n);
    name += "xxxxx";
    for (;;) {
      std::uint64_t x = gen();
      for (std::size_t k = 5; k < 10; ++k, x /= 63) name[k] = kChars[x % 63];
      const std::uint64_t h = store_hash(name);
      if (h >= low && h < limit) {
        low = h + 1;
        break;
      }
    }
    names.push_back(name);
  }
  return names;
}

// 200 000 title directives, each text too long for a string's own room,
// so that every one of them costs a block of the heap.
// A modern line of `length` characters of statements (no quotes, no
// comments), between two short lines, in big.c, read under MODERN.
void modern_long_line(const ScratchDir& dir, Prepared& p, std::size_t length) {
  std::string line;
  line.reserve(length + 16);
  while (line.size() < length) line += "v = w + x; ";
  line.resize(length);
  const std::string text = "int a;\n" + line + "\nint z;\n";
  dir.write("big.c", text);
  dir.write("modern.cnf", "DIALECT = \"MODERN\";\n");
  p.options.env.push_back({"TRCONFIG", "modern.cnf"});
  p.args = {"big.c"};
  append_expected(p.lines, text, "BIG.C", 3, false, true);
  p.format.modern = true;
}

std::string many_titles() {
  std::string text;
  for (int i = 0; i < 200'000; ++i)
    text += "/* .title A title long enough to need a block of its own " + std::to_string(i) + " */\n";
  return text;
}

// A cross-reference of one "int name;" line per name, in the order given.
Prepared xref_of_names(const ScratchDir& dir, const std::vector<std::string>& names, const char* file,
                       const char* shown) {
  Prepared p;
  std::string text;
  for (const std::string& n : names) text += "int " + n + ";\n";
  dir.write(file, text);
  p.args = {"-C", file};
  p.err = {printing(shown) + "\nListing function cross-reference.\nListing variable cross-reference.\n"
           "Cleaning up cross-reference tables.\n" + done(shown) + kFinished};
  const std::size_t count = names.size();
  p.check_out = [count](const std::string& out) { return names_ascending(out, count); };
  return p;
}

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
         p.status = 2;  // d.c could not be listed
         p.check_lines = true;
         return p;
       }},
      {"NameHoldingADashIsAFile",
       [](const ScratchDir& dir) {
         Prepared p;
         // Only an argument that begins with '-' is switches: my-prog.c is
         // a file, and so is x-h.c (no H switch: the next file is plain).
         dir.write("my-prog.c", "int p;\n");
         dir.write("x-h.c", "int x;\n");
         p.args = {"my-prog.c", "x-h.c"};
         add_ok(dir, p);
         p.err = {printing("MY-PROG.C") + done("MY-PROG.C") + printing("X-H.C") + done("X-H.C") + ok_messages() +
                  kFinished};
         p.out_exact = true;
         p.out = kInit + one_page("MY-PROG.C", {"int p;"}) + one_page("X-H.C", {"int x;"}) +
                 one_page("OK.C", {"ok"}) + kNormal;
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
      {"ConfigurationKeywordOfThirtyTwoMegabytes",
       [](const ScratchDir& dir) {
         Prepared p;
         dir.write("big.cnf", std::string(32 << 20, 'k'));
         add_ok(dir, p);
         p.options.env.push_back({"TRCONFIG", "big.cnf"});
         // The word is read as far as a message shows it, and no further.
         p.err = {"\nERROR - Unknown keyword " + std::string(64, 'K') +
                  "... encountered.\n\tAborting configuration.\n"
                  "\n** Warning! Can't find configuration file. Using defaults.\n" +
                  ok_messages() + kFinished};
         p.max_seconds = 1;
         return p;
       }},
      {"FilterFileThatIsADevice",
       [](const ScratchDir& dir) {
         Prepared p;
         // Names without end: the file is not read at all.
         EXPECT_EQ(symlink("/dev/urandom", (dir.path() + "/xfilter.tr").c_str()), 0);
         p.args = {"-C"};
         add_ok(dir, p);
         p.err = {"\n** Warning! Filter file xfilter.tr is not a regular file. Cross-referencing every name.\n" +
                  printing("OK.C") +
                  "\nListing function cross-reference.\nListing variable cross-reference.\n"
                  "Cleaning up cross-reference tables.\n" +
                  done("OK.C") + kFinished};
         p.max_seconds = 2;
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
         p.status = 2;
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
         p.status = 2;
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
      {"SourceDateEpochNotANumber",
       [](const ScratchDir& dir) {
         Prepared p;
         add_ok(dir, p);
         add_ok(dir, p);
         p.options.env.push_back({"SOURCE_DATE_EPOCH", "1e9"});
         p.options.env.push_back({"TRCONFIG", "\x01"});
         // Said once, before the first listing; the clock gives the date.
         p.err = {std::string(kNoConfig) +
                  "\n** Warning! SOURCE_DATE_EPOCH is not a whole number of seconds. Using the system clock.\n" +
                  ok_messages() + ok_messages() + kFinished};
         p.check_lines = true;
         return p;
       }},
      {"SourceDateEpochPastEveryYear",
       [](const ScratchDir& dir) {
         Prepared p;
         add_ok(dir, p);
         // A year past INT_MAX: tm holds it, the year does not fit an int.
         p.options.env.push_back({"SOURCE_DATE_EPOCH", "67768000000000000"});
         p.options.env.push_back({"TRCONFIG", "\x01"});
         p.err = {std::string(kNoConfig) +
                  "\n** Warning! SOURCE_DATE_EPOCH is out of range. Using the system clock.\n" + ok_messages() +
                  kFinished};
         p.check_lines = true;
         return p;
       }},
      {"ListingAppendedToItsOwnSource",
       [](const ScratchDir& dir) {
         Prepared p;
         // tarvo s.c ok.c >> s.c: s.c is refused, ok.c is listed into it.
         const std::string source = "int s;\n";
         dir.write("s.c", source);
         p.args = {"s.c"};
         add_ok(dir, p);
         p.options.stdout_mode = StdoutMode::kAppend;
         p.options.stdout_path = "s.c";
         p.err = {printing("S.C") + "\n** Can't! Input file is output file: s.c - line 0.\n" + tally(1) +
                  ok_messages() + kFinished};
         p.status = 2;  // s.c was not listed
         p.append_exact = true;
         p.appended = source + kInit + one_page("OK.C", {"ok"}) + kNormal;
         return p;
       }},
      {"StandardInputThatIsTheOutput",
       [](const ScratchDir& dir) {
         Prepared p;
         // tarvo - ok.c < s.c >> s.c: standard input is refused as a named
         // file would be; ok.c is listed into s.c.
         const std::string source = "int s;\n";
         dir.write("s.c", source);
         p.args = {"-"};
         add_ok(dir, p);
         p.options.stdin_path = dir.path() + "/s.c";
         p.options.stdout_mode = StdoutMode::kAppend;
         p.options.stdout_path = "s.c";
         p.err = {printing("STDIN") + "\n** Can't! Input file is output file: STDIN - line 0.\n" + tally(1) +
                  ok_messages() + kFinished};
         p.status = 2;  // standard input was not listed
         p.append_exact = true;
         p.appended = source + kInit + one_page("OK.C", {"ok"}) + kNormal;
         return p;
       }},
      {"IncludeOfTheListingsOwnOutput",
       [](const ScratchDir& dir) {
         Prepared p;
         // The include is refused as a missing one is: one error, and the
         // includer goes on, announced again.
         const std::string source = "#include \"out.lst\"\nint m;\n";
         dir.write("m.c", source);
         dir.write("out.lst", "");
         p.args = {"m.c"};
         p.options.stdout_mode = StdoutMode::kAppend;
         p.options.stdout_path = "out.lst";
         p.err = {printing("M.C") + including("OUT.LST") + "\n** Can't! Input file is output file: OUT.LST - line 1.\n" +
                  resuming("M.C") + done("M.C") + tally(1) + kFinished};
         p.append_exact = true;
         p.appended = kInit +
                      page(kDefault, {header_line(kDefault, kTestDate, "M.C")},
                           {numbered(kDefault, 1, 1, "#include \"out.lst\""), std::string(5, ' ') + "M.C:",
                            numbered(kDefault, 2, 2, "int m;")},
                           1) +
                      kNormal;
         return p;
       }},
      {"ControlBytesInAnIncludeName",
       [](const ScratchDir& dir) {
         Prepared p;
         // A name that sets the window title and clears the screen. The
         // file exists under its upper-case name, so it is listed too.
         const std::string raw = "a\x1b]0;PWNED\x07\x1b[2J.h";
         const std::string shown = "A^[]0;PWNED^G^[[2J.H";
         dir.write("esc.c", "#include \"" + raw + "\"\n");
         dir.write("A\x1b]0;PWNED\x07\x1b[2J.H", "int inc;\n");
         p.args = {"-PBI", "esc.c", "missing\x1b[2J.c"};
         p.err = {printing("ESC.C") + including(shown) + resuming("ESC.C") + done("ESC.C") +
                  printing("MISSING^[[2J.C") + "\n** Can't! Unable to open source file missing^[[2J.c - line 0.\n" +
                  tally(1) + kFinished};
         p.status = 2;  // the missing file
         // The source line shows its controls as the renderer does
         // (letter, backspace, underscore); the announcement and the
         // header of the include's page (-PBI) show the name in carets.
         p.check_out = [shown](const std::string& out) -> std::string {
           if (out.find('\x07') != std::string::npos) return "a raw BEL in the listing";
           if (out.find(std::string(5, ' ') + shown + ":\n") == std::string::npos) return "no announcement " + shown;
           if (out.find("Include file " + shown) == std::string::npos) return "no header naming " + shown;
           return "";
         };
         return p;
       }},
      {"ConfigurationAlongAColonSeparatedPath",
       [](const ScratchDir& dir) {
         Prepared p;
         dir.write("bin/readme", "");
         dir.write("etc/tr.cnf", "MARGIN = 0;\n");
         p.options.env.push_back({"TRCONFIG", "\x01"});
         p.options.env.push_back({"PATH", dir.path() + "/bin:" + dir.path() + "/etc"});
         dir.write("k.c", "int k;\n");
         p.args = {"k.c"};
         // Found in the second directory: no warning, and the margin is 0.
         p.err = {printing("K.C") + done("K.C") + kFinished};
         p.check_out = [](const std::string& out) {
           return out.find("\n    1/1    int k;") != std::string::npos ? "" : "the margin of the configuration is not in force";
         };
         return p;
       }},
      {"HugeFilterFileWithoutCrossReference",
       [](const ScratchDir& dir) {
         Prepared p;
         // A million names; nothing asks for them without -C.
         std::string filter;
         for (int i = 0; i < 1'000'000; ++i) filter += "!name" + std::to_string(i) + "\n";
         dir.write("xfilter.tr", filter);
         add_ok(dir, p);
         p.err = {ok_messages() + kFinished};
         p.check_lines = true;
         p.max_seconds = 1;
         p.max_rss_mb = 8;
         return p;
       }},
      {"HugeFilterFileInSixtyFourMegabytes",
       [](const ScratchDir& dir) {
         Prepared p;
         std::string filter;
         for (int i = 0; i < 1'000'000; ++i) filter += "!name" + std::to_string(i) + "\n";
         dir.write("xfilter.tr", filter);
         dir.write("k.c", "int name7;\nint k;\n");
         p.args = {"-C", "k.c"};
         p.options.memory_limit_kb = 64 * 1024;
         // Dropped whole: every name is cross-referenced, name7 too.
         p.err = {"\n** Warning! Out of memory for the filter file. Cross-referencing every name.\n" +
                  printing("K.C") +
                  "\nListing function cross-reference.\nListing variable cross-reference.\n"
                  "Cleaning up cross-reference tables.\n" + done("K.C") + kFinished};
         p.check_out = [](const std::string& out) { return names_ascending(out, 2); };
         p.max_rss_mb = 64;
         return p;
       }},
  };
  return all;
}

// Adversarial inputs of a size the fuzzers never make (they stop at 8 KB):
// each is made to hit one structure where it is weakest, and each must stay
// within its bounds of time and memory.
const std::vector<BadInput>& scale_cases() {
  static const std::vector<BadInput> all = {
      {"HashOrderedNamesInReverse",
       [](const ScratchDir& dir) {
         // Names whose hashes rise with their order, met largest first: an
         // index that took the hashes for its priorities grew one chain of
         // them and recursed along it for every name (a stack of 256 KB
         // held about 5 000 levels).
         std::vector<std::string> names = hash_ordered_names(6000);
         std::reverse(names.begin(), names.end());
         Prepared p = xref_of_names(dir, names, "hashrev.c", "HASHREV.C");
         p.options.stack_kb = 256;
         return p;
       }},
      {"HashOrderedNamesInOrder",
       [](const ScratchDir& dir) {
         Prepared p = xref_of_names(dir, hash_ordered_names(6000), "hash.c", "HASH.C");
         p.options.stack_kb = 256;
         return p;
       }},
      {"ReverseSortedNames",
       [](const ScratchDir& dir) {
         // 130 000 names, largest first: the worst order for an unbalanced
         // tree, under a stack of 1 MB.
         std::vector<std::string> names;
         for (int i = 129'999; i >= 0; --i) {
           char name[16];
           std::snprintf(name, sizeof name, "n%06d", i);
           names.push_back(name);
         }
         Prepared p = xref_of_names(dir, names, "rev.c", "REV.C");
         p.options.stack_kb = 1024;
         p.max_seconds = 10;
         p.max_rss_mb = 64;
         return p;
       }},
      {"TwoHundredThousandTitles",
       [](const ScratchDir& dir) {
         Prepared p;
         dir.write("titles.c", many_titles());
         p.args = {"titles.c"};
         add_ok(dir, p);
         // Every title stays on its stack to the end of the listing.
         p.err = {printing("TITLES.C") + done("TITLES.C") + ok_messages() + kFinished};
         p.max_seconds = 10;
         p.max_rss_mb = 64;
         return p;
       }},
      {"TwoHundredThousandTitlesInTwentyMegabytes",
       [](const ScratchDir& dir) {
         Prepared p;
         dir.write("titles.c", many_titles());
         p.args = {"titles.c", "ok.c"};
         dir.write("ok.c", kOkText);
         p.options.memory_limit_kb = 20'000;
         // The heap gives out while the titles pile up: the run ends at
         // once, with what was said and listed so far written out.
         p.status = 3;
         p.err_exact = false;
         p.err = {printing("TITLES.C"), "\n** Uh-Oh! Out of memory, listing line ", ".\n" + std::string(kAborting)};
         p.check_out = [](const std::string& out) {
           return out.find("/* .title A title long enough to need a block of its own 0 */") != std::string::npos
                      ? ""
                      : "the lines listed before the heap gave out are missing";
         };
         return p;
       }},
      {"AModernLineOfSeventeenMegabytes",
       [](const ScratchDir& dir) {
         Prepared p;
         // Past the bound of a line (16 MB): its first 16 777 216
         // characters are line 2, the rest line 3, said once.
         modern_long_line(dir, p, 17'000'000);
         add_ok(dir, p);
         p.err = {printing("BIG.C") +
                  "\n** Warning! Line 2 of BIG.C longer than 16777216 characters, listed in pieces.\n" +
                  done("BIG.C") + ok_messages() + kFinished};
         p.check_lines = true;
         p.max_rss_mb = 48;
         return p;
       }},
      {"AModernLineBelowItsBoundInTwentyMegabytes",
       [](const ScratchDir& dir) {
         Prepared p;
         // 15 MB, short of the bound: the line is read whole, and the heap
         // gives out first.
         modern_long_line(dir, p, 15'000'000);
         p.options.memory_limit_kb = 20'000;
         p.status = 3;
         p.err = {printing("BIG.C") + "\n** Uh-Oh! Out of memory, listing line 1.\n" + kAborting};
         return p;
       }},
      {"DirectoryOfTwentyThousandFilesInTenMegabytes",
       [](const ScratchDir& dir) {
         Prepared p;
         // An include named in another case than on disk makes the program
         // read the whole directory into its cache; here the cache does not
         // fit. The directory is read with the system's calls, so the
         // exhausted heap reaches the run driver.
         for (int i = 0; i < 20'000; ++i) {
           char name[80];
           std::snprintf(name, sizeof name, "a_file_with_a_name_long_enough_to_need_heap_room_number_%05d.h", i);
           dir.write(name, "");
         }
         dir.write("m.c", "#include \"NOSUCH.H\"\nint x;\n");
         p.args = {"m.c"};
         p.options.memory_limit_kb = 10'000;
         p.status = 3;
         p.err = {printing("M.C") + including("NOSUCH.H") + "\n** Uh-Oh! Out of memory, listing line 1.\n" +
                  kAborting};
         return p;
       }},
      {"AMillionDistinctIdentifiersInSixtyFourMegabytes",
       [](const ScratchDir& dir) {
         Prepared p;
         std::string text;
         for (int i = 0; i < 1'000'000; ++i) text += "int id" + std::to_string(i) + ";\n";
         dir.write("ids.c", text);
         p.args = {"-C", "ids.c"};
         add_ok(dir, p);
         p.options.memory_limit_kb = 64 * 1024;
         // The cross-reference stops growing where the heap ends; the
         // listing goes on to its end, and the next file is listed.
         p.err_exact = false;
         p.err = {printing("IDS.C"), "\n** Uh-Oh! Cross-reference storage space exhausted, listing line ",
                  ".\nCross-reference will be incomplete.\n",
                  "\nListing function cross-reference.\nListing variable cross-reference.\n"
                  "Cleaning up cross-reference tables.\n" + done("IDS.C") + tally(1) + ok_messages() + kFinished};
         p.check_out = [](const std::string& out) {
           return out.find("Warning: Cross-reference storage space was exhausted,") != std::string::npos
                      ? ""
                      : "no warning that the cross-reference is incomplete";
         };
         p.max_seconds = 15;
         p.max_rss_mb = 64;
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
  o.stdout_path = p.options.stdout_path;
  o.stdin_path = p.options.stdin_path;
  o.stdin_pipe = p.options.stdin_pipe;
  o.stdin_data = p.options.stdin_data;
  o.stack_kb = p.options.stack_kb;
  o.memory_limit_kb = p.options.memory_limit_kb;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves terabytes of address space for its shadow
  // memory: no limit on the address space lets it start.
  if (o.memory_limit_kb > 0) GTEST_SKIP() << "an address-space limit and AddressSanitizer do not mix";
#endif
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
  if (p.check_out) {
    EXPECT_EQ(p.check_out(r.out), "");
  }
  if (p.append_exact) {
    EXPECT_EQ(read_file(dir.path() + "/" + p.options.stdout_path), p.appended);
  }

  const double mb = static_cast<double>(r.peak_rss_kb) / 1024.0;
  EXPECT_LE(r.seconds, p.max_seconds * kSlower) << "seconds";
  EXPECT_LE(mb, (static_cast<double>(p.max_rss_mb) + kPerThreadMb * (available_cpus() - 1)) * kBigger + kQuarantineMb)
      << "peak resident MB";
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
INSTANTIATE_TEST_SUITE_P(Scale, BadInputTest, ::testing::ValuesIn(scale_cases()),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
