// Listing on several threads, end to end: a run with --jobs=N writes the
// same standard output and standard error and ends with the same status as
// the run on one thread, whatever a listing takes from the ones before it
// (page numbers and the store of a global cross-reference, the brace
// graph's width, the filter, messages, copies, standard input), on the
// printer and on the PDF and HTML devices, and when the listing cannot be written or
// its reader goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/common.h"
#include "support/build_bounds.h"
#include "support/test_run.h"

extern char** environ;

namespace {

using namespace cli;
using Files = std::map<std::string, std::string>;
using Strings = std::vector<std::string>;

std::string repeated(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A function whose body nests its braces depth deep.
std::string nested(const std::string& name, int depth) {
  std::string s = "int " + name + "(int x)\n{\n";
  for (int i = 1; i < depth; ++i) s += std::string(static_cast<std::size_t>(i), ' ') + "if (x) {\n";
  s += "  return x;\n";
  for (int i = depth - 1; i >= 1; --i) s += std::string(static_cast<std::size_t>(i), ' ') + "}\n";
  return s + "}\n";
}

// Small C files that share a header (a place a global cross-reference
// records once), call each other and hold directives and warnings.
Files small_tree() {
  Files f;
  f["common.h"] = "/* .title Common */\nstruct node { int value; struct node* next; };\nint shared(int n);\n";
  f["a.c"] = "#include \"common.h\"\n/* .author A. Author */\n/* .functions */\n" + nested("alpha", 3) +
             "int shared(int n) { return alpha(n) + 1; }\n";
  f["b.c"] = "#include \"common.h\"\n/* .nolzero */\nint beta(void)\n{\n  struct node n;\n  return shared(n.value);\n}\n" +
             repeated("int filler_b;\n", 120);
  f["c.c"] = "#include \"common.h\"\n/* .page */\nint gamma(void) { return beta() + shared(2); }\n/* .e.g. */\n}\n";
  f["long.c"] = repeated("static const char line_of_text[] = \"a line of text long enough\"; /* x */\n", 400);
  return f;
}

// The run as the program's user makes it, with n threads.
ProcessResult run_with_jobs(int n, const Strings& args, ProcessOptions o) {
  Strings all = {"--jobs=" + std::to_string(n)};
  all.insert(all.end(), args.begin(), args.end());
  o.timeout_seconds = 300;
  return run_tarvo(all, o);
}

struct SameCase {
  const char* name = "";
  Strings args = {};
  Files extra = {};  // files beside the small tree
  std::vector<std::pair<std::string, std::string>> env = {};
  std::string stdin_data = {};  // fed through a pipe when not empty
  bool clock_dated = false;  // the output carries the clock's time (not compared)
};

void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

class SameAsOneThread : public ::testing::TestWithParam<SameCase> {};

// Every switch set, device and dialect the listing knows, on files that
// make each carried state matter: the listing of four threads is the
// listing of one.
TEST_P(SameAsOneThread, OutputErrorsAndStatus) {
  const SameCase& c = GetParam();
  ScratchDir dir;
  for (const auto& [name, text] : small_tree()) dir.write(name, text);
  for (const auto& [name, text] : c.extra) dir.write(name, text);
  ProcessOptions o = plain(dir.path());
  o.env.insert(o.env.end(), c.env.begin(), c.env.end());
  if (!c.stdin_data.empty()) {
    o.stdin_pipe = true;
    o.stdin_data = c.stdin_data;
  }
  const ProcessResult one = run_with_jobs(1, c.args, o);
  for (int n : {2, 4}) {
    const ProcessResult many = run_with_jobs(n, c.args, o);
    EXPECT_EQ(many.status, one.status) << n << " threads";
    if (!c.clock_dated) {
      EXPECT_TRUE(many.out == one.out) << n << " threads: the listings differ (" << many.out.size() << " and "
                                       << one.out.size() << " bytes)";
    }
    EXPECT_EQ(many.err, one.err) << n << " threads";
  }
}

const Strings kFiles = {"a.c", "b.c", "c.c", "long.c", "a.c"};

Strings with(Strings switches, const Strings& files = kFiles) {
  switches.insert(switches.end(), files.begin(), files.end());
  return switches;
}

const std::string kModern = "DIALECT = \"MODERN\";\n";
const std::string kUtf8 = "DIALECT = \"MODERN\";\nENCODING = \"UTF-8\";\nWIDTH = 80;\nLENGTH = 30;\n";

INSTANTIATE_TEST_SUITE_P(
    Table, SameAsOneThread,
    ::testing::Values(
        SameCase{"plain", with({})},
        SameCase{"highlight_and_graph", with({"-H", "-G"})},
        SameCase{"per_listing_xref", with({"-C"})},
        // Pages and the store run on through the listings; the header is
        // included by each file and recorded once.
        SameCase{"global_xref", with({"-CG", "-H", "-G"})},
        SameCase{"global_xref_copies", with({"-2", "-CG"})},
        SameCase{"global_xref_switched_off_between", {"-CG", "a.c", "-!C", "b.c", "-CFG", "c.c", "long.c"}},
        // Listings made ahead, then a global cross-reference whose pages
        // and store go on from the last of them, made in turn.
        SameCase{"global_after_listings_made_ahead", {"-C", "a.c", "b.c", "c.c", "-CG", "long.c", "a.c", "b.c"}},
        SameCase{"suppressed_source", with({"-S", "-C"})},
        SameCase{"page_ends", with({"-PBI", "-PAI", "-PBF", "-PAF", "-CG"})},
        SameCase{"no_includes", with({"-!I", "-H"})},
        // Include files listed once per listing: the place of a later
        // #include names a page that runs on under -CG.
        SameCase{"modern_global_xref", with({"-CG", "-G"}), {{"m.cnf", kModern}, {"twice.c", "#include \"common.h\"\n#include \"common.h\"\nint t;\n"}}, {{"TRCONFIG", "m.cnf"}}},
        SameCase{"modern_twice", {"-CG", "a.c", "twice.c", "twice.c", "b.c"}, {{"m.cnf", kModern}, {"twice.c", "#include \"common.h\"\nint t;\n#include \"common.h\"\n"}}, {{"TRCONFIG", "m.cnf"}}},
        // An include found beside its includer in a directory of its own,
        // and one first read under .nolist (listed where it is next
        // included), under -S too.
        SameCase{"modern_includes_found_and_once", {"-CG", "sub/inner.c", "nolist.c", "-S", "nolist.c", "a.c"},
                 {{"m.cnf", kModern},
                  {"sub/inner.c", "#include \"near.h\"\nint inner;\n"},
                  {"sub/near.h", "int near;\n"},
                  {"nolist.c", "/* .nolist */\n#include \"common.h\"\n/* .list */\n#include \"common.h\"\nint n;\n"}},
                 {{"TRCONFIG", "m.cnf"}}},
        SameCase{"utf8_narrow_pages", with({"-H", "-G", "-CG"}), {{"u.cnf", kUtf8}}, {{"TRCONFIG", "u.cnf"}}},
        // A deep file widens the graph for the files after it.
        SameCase{"graph_widened", {"-G", "a.c", "deep.c", "b.c", "deeper.c", "c.c", "a.c"},
                 {{"deep.c", nested("deep", 11)}, {"deeper.c", nested("deeper", 15)}}},
        SameCase{"graph_widened_global", {"-G", "-CG", "a.c", "deep.c", "b.c", "long.c", "c.c"},
                 {{"deep.c", nested("deep", 12)}}},
        // Messages in their places: a missing file, a name with no file
        // part, a switch that is no switch ends the run after b.c.
        SameCase{"missing_and_wrong", {"-C", "a.c", "nosuch.c", "dir/", "b.c", "-2", "nosuch.c", "c.c"}},
        SameCase{"unknown_switch_ends", {"a.c", "b.c", "-Q", "c.c"}},
        // A file that ends inside a function body leaves the global store
        // in it for the file after it: its first references name that
        // function, and the end of its first body at file scope ends a page.
        SameCase{"global_store_left_in_a_function", {"-CG", "-PAF", "a.c", "open.c", "s.c", "c.c"},
                 {{"open.c", "int open_body(void)\n{\n  int inner;\n  {\n"},
                  {"s.c", "struct s {\n  int member;\n};\nint after;\n"}}},
        SameCase{"unbalanced_copies", {"-3", "c.c", "a.c"}},
        SameCase{"standard_input_between", {"-CG", "a.c", "-", "b.c", "-2", "-"}, {}, {}, "int from_pipe(void) { return 1; }\n"},
        SameCase{"filter_file", with({"-C"}), {{"xfilter.tr", "!shared()\n!value\n"}}},
        SameCase{"filter_file_global", {"a.c", "-CG", "b.c", "c.c"}, {{"xfilter.tr", "!*\nshared()\nbeta()\n"}}},
        SameCase{"bad_epoch_said_once", with({"-C"}), {}, {{"SOURCE_DATE_EPOCH", "tomorrow"}}},
        // A date past what a PDF's dates can hold, said once (the document
        // then carries the clock's time).
        SameCase{"pdf_epoch_out_of_range", with({"--pdf"}), {}, {{"SOURCE_DATE_EPOCH", "253402300800"}}, "", true},
        SameCase{"quiet", with({"--quiet", "-CG"})},
        SameCase{"pdf", with({"--pdf", "-H", "-G", "-C"})},
        SameCase{"pdf_global", with({"--pdf", "-H", "-G", "-CG"})},
        SameCase{"pdf_two_up", with({"--pdf", "--2up", "-C"})},
        // Names linked to their entries, wrapped rows, the contents.
        SameCase{"html", with({"--html", "-H", "-G", "-C"}), {{"n.cnf", "WIDTH = 40;\n"}}, {{"TRCONFIG", "n.cnf"}}},
        SameCase{"html_global", with({"--html", "-G", "-CG"})},
        // A listing longer than the pieces a recording is handed on in
        // goes out while it is made, its page numbers running on.
        SameCase{"long_listing_streamed", {"-CG", "-G", "a.c", "big.c", "b.c", "big.c"},
                 {{"big.c", repeated(nested("step", 6) + "/* .page */\n", 4000)}}},
        SameCase{"pdf_long_listing", {"--pdf", "-CG", "a.c", "big.c", "b.c"},
                 {{"big.c", repeated(nested("step", 4), 3000)}}},
        // While a long listing is made, the writer makes the short files
        // after it ahead; one whose include makes it longer than the
        // recordings two threads may hold is made in its turn after
        // all, from where what it handed on ends.
        SameCase{"short_file_outgrows_what_is_held",
                 {"a.c", "busy.c", "short.c", "b.c", "short.c"},
                 {{"busy.c", repeated(nested("step", 6), 6000)},
                  {"short.c", "#include \"huge.h\"\nint after_huge;\n"},
                  {"huge.h", repeated("int a_line_that_is_listed(void) { return 0; }\n", 300000)}}}),
    [](const ::testing::TestParamInfo<SameCase>& info) { return std::string(info.param.name); });

// The footers of a global cross-reference run on from one listing to the
// next on several threads too: two files of one page each end on pages 1
// and 2, and the cross-reference names page 2 for b.c.
TEST(JobsCli, PagesRunOnAcrossListings) {
  ScratchDir dir;
  dir.write("a.c", "int a;\n");
  dir.write("b.c", "int b;\n");
  const ProcessResult r = run_tarvo({"--jobs=4", "-CVG", "a.c", "b.c"}, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  const std::size_t first = r.out.find("Page 001\f");
  const std::size_t second = r.out.find("Page 002\f");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(r.out.find("page 002, line 1;     file B.C,"), std::string::npos);
}

// A listing that cannot be written stops where the listing of one thread
// stops, with the same message, and every later listing fails at its first
// line: on a full disk, with the failure inside the second listing.
TEST(JobsCli, WriteFailureStopsWhereOneThreadStops) {
  ScratchDir dir;
  dir.write("a.c", repeated("int a_short_line;\n", 200));
  dir.write("b.c", repeated("int a line that fills the listing faster than the others do;\n", 4000));
  dir.write("c.c", "int c;\n");
  for (const Strings& switches : {Strings{}, Strings{"-CG", "-G"}, Strings{"--pdf"}, Strings{"--html", "-C"}}) {
    ProcessOptions o = plain(dir.path());
    o.stdout_mode = StdoutMode::kDevFull;
    Strings args = switches;
    for (const char* f : {"a.c", "b.c", "c.c", "b.c"}) args.push_back(f);
    const ProcessResult one = run_with_jobs(1, args, o);
    const ProcessResult many = run_with_jobs(4, args, o);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.err, one.err);
    EXPECT_NE(one.err.find("Error on write, B.C - line "), std::string::npos) << one.err;
  }
}

// A FIFO is read only in its listing's turn (opening it waits for a
// writer, and it gives its text once): met as an include in the middle of
// a long listing made ahead, the listing is made again in its turn after
// what it had handed on, and nothing it made after meeting the FIFO goes
// out. The FIFO's writer gives the text to the one reader.
TEST(JobsCli, FifoIncludeIsReadInItsListingsTurn) {
  ScratchDir dir;
  const std::string half = repeated("int a_line_around_the_include(void) { return 0; }\n", 20000);
  dir.write("big.c", half + "#include \"fifo.h\"\n" + half);
  dir.write("a.c", "int a;\n");
  const std::string fifo = dir.path() + "/fifo.h";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  signal(SIGPIPE, SIG_IGN);
  const auto run_with_writer = [&](int n) {
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      const std::string text = "int from_the_fifo;\n";
      EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
      close(fd);
    });
    ProcessResult r = run_with_jobs(n, {"-C", "big.c", "a.c"}, plain(dir.path()));
    // A FIFO not opened for ever (the run failed) lets the writer go.
    if (const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK); fd >= 0) close(fd);
    writer.join();
    return r;
  };
  const ProcessResult one = run_with_writer(1);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.out.find("int from_the_fifo;"), std::string::npos);
  const ProcessResult many = run_with_writer(4);
  EXPECT_EQ(many.status, one.status);
  EXPECT_TRUE(many.out == one.out) << "the listings differ (" << many.out.size() << " and " << one.out.size()
                                   << " bytes)";
  EXPECT_EQ(many.err, one.err);
}

// Runs the program with its standard output into a pipe whose reader
// takes `keep` bytes and goes; gives the exit status as the shell shows it.
int run_into_closed_pipe(const ScratchDir& dir, const Strings& args, std::size_t keep, double& seconds) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string program = TARVO_BINARY;
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string cwd = dir.path();
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // The child starts in the scratch directory, where this process stands.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return -1;
  }
  std::string got;
  char buf[4096];
  while (got.size() < keep) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// A reader that stops early (| head) ends the run quietly, by the signal,
// as on one thread, and at once: no thread goes on listing.
TEST(JobsCli, ReaderThatGoesEndsTheRunBySignal) {
  ScratchDir dir;
  std::string big = repeated("int a_line_of_the_listing_that_goes_on(void) { return 0; }\n", 20000);
  Strings args = {"--jobs=4", "-H", "-G"};
  for (int i = 0; i < 40; ++i) {
    const std::string name = "f" + std::to_string(i) + ".c";
    dir.write(name, big);
    args.push_back(name);
  }
  double seconds = 0;
  EXPECT_EQ(run_into_closed_pipe(dir, args, 100000, seconds), 128 + SIGPIPE);
  // The whole listing (about 100 MB) takes many times longer than this.
  EXPECT_LT(seconds, 5 * kSlower);
}

// Recordings held for listings whose turn has not come stay within their
// bound (8 MB a thread), and a listing larger than that goes out as it is
// made: five listings of 10 MB each on four threads peak at a few times the
// bound, not at the 50 MB of listing (nor at the 64 MB and 16 MB a thread
// that the run may take at most).
TEST(JobsCli, MemoryStaysBoundedWhenListingsAreLarge) {
  ScratchDir dir;
  const std::string big = repeated("int a_line_that_is_listed(void) { return 0; } /* with a comment */\n", 100000);
  Strings args = {"--jobs=4", "-G"};
  for (int i = 0; i < 5; ++i) {
    const std::string name = "big" + std::to_string(i) + ".c";
    dir.write(name, big);
    args.push_back(name);
  }
  const ProcessResult r = run_tarvo(args, plain(dir.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_GT(r.out.size(), std::size_t{45} << 20);
  const double mb = static_cast<double>(r.peak_rss_kb) / 1024.0;
  std::printf("[ bounds   ] 4 threads, %.1f MB of listing: %.1f MB peak\n",
              static_cast<double>(r.out.size()) / 1048576.0, mb);
  EXPECT_LE(mb, 40 * kBigger + kQuarantineMb);
}

// The number of threads: --jobs=N, else TARVO_JOBS; a number that is none
// ends the run before anything is listed, a bad TARVO_JOBS is a warning.
TEST(JobsCli, NumberOfThreads) {
  ScratchDir dir;
  dir.write("a.c", "int a;\n");
  const ProcessOptions o = plain(dir.path());
  for (const char* bad : {"--jobs=0", "--jobs=", "--jobs=x", "--jobs=-2", "--jobs=99999"}) {
    const ProcessResult r = run_tarvo({bad, "a.c"}, o);
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.out, "") << bad;
    EXPECT_EQ(r.err, "\n** What? Not a number of threads from 1 to 4096: " + std::string(bad) + "\n" + kAborting)
        << bad;
  }
  ProcessOptions env = o;
  env.env.emplace_back("TARVO_JOBS", "many");
  const ProcessResult warned = run_tarvo({"--quiet", "a.c"}, env);
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.err.substr(0, 47), "\n** Warning! TARVO_JOBS is not a number of thre");
  // --jobs wins over TARVO_JOBS, which then goes unread; behind "--" it is
  // a file name.
  EXPECT_EQ(run_tarvo({"--quiet", "--jobs=2", "a.c"}, env).err, kNoConfig);
  const ProcessResult file = run_tarvo({"--quiet", "--", "--jobs=2"}, o);
  EXPECT_EQ(file.status, 2);
  EXPECT_NE(file.err.find("Unable to open source file --jobs=2.c - line 0."), std::string::npos) << file.err;
}

}  // namespace
