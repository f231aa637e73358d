// A disk that fails in the middle of a file: the text reader's fault seam
// makes every file read normally up to a byte offset and then fail, as a
// read error (EIO) does. The run must say so and not pass the rest off as
// the end of the file: "Error on read" with the file and the listing line,
// one error, the listing abandoned, and the next file listed as usual.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/common.h"
#include "platform/text_file.h"
#include "run/driver.h"
#include "support/test_run.h"

namespace {

using namespace cli;

// Lifts the fault when the test ends, however it ends.
struct FaultAt {
  explicit FaultAt(long long offset) { inject_read_fault(offset); }
  ~FaultAt() { inject_read_fault(-1); }
  FaultAt(const FaultAt&) = delete;
  FaultAt& operator=(const FaultAt&) = delete;
};

// 20 000 lines of exactly 20 bytes each: line n ends at byte 20 n.
std::string twenty_byte_lines() {
  std::string text;
  char line[32];
  for (int n = 1; n <= 20'000; ++n) {
    std::snprintf(line, sizeof line, "int v%05d = 12345;\n", n);
    text += line;
  }
  return text;
}

struct Result {
  std::string out, err;
  int status = -1;
};

Result run_with_fault(const ScratchDir&, long long offset, const std::vector<std::string>& args) {
  ScopedEnv no_config("TRCONFIG", nullptr);
  ScopedEnv no_include("INCLUDE", nullptr);
  ScopedEnv no_einclude("EINCLUDE", nullptr);
  ScopedEnv date("SOURCE_DATE_EPOCH", "567993600");
  FaultAt fault(offset);
  TestRun t;
  Result r;
  r.status = run_arguments(t.run, args);
  r.out = t.out();
  r.err = t.err();
  const std::string head = sign_on_text() + kNoConfig;
  EXPECT_EQ(r.err.substr(0, head.size()), head);
  r.err = r.err.substr(head.size());
  return r;
}

TEST(ReadFault, TheLinesBeforeTheFaultAreListedAndTheListingIsAbandoned) {
  ScratchDir dir;
  dir.write("big.c", twenty_byte_lines());
  dir.write("ok.c", "ok\n");
  // Faults at the end of line 5000 and ten bytes into line 5001: either way
  // line 5000 is the last one listed, and the piece of 5001 is no line.
  for (const long long offset : {100'000LL, 100'010LL}) {
    const Result r = run_with_fault(dir, offset, {"big.c", "ok.c"});
    EXPECT_EQ(r.status, 2) << offset;  // big.c's listing was abandoned
    EXPECT_EQ(r.err, printing("BIG.C") + "\n** Uh-Oh! Error on read, BIG.C - line 5000. Aborting.\n" +
                         "\n** Uh-Oh! There was 1 error during the listing.\n" + printing("OK.C") +
                         done("OK.C") + kFinished)
        << offset;
    EXPECT_NE(r.out.find(numbered(kDefault, 5000, 5000, "int v05000 = 12345;")), std::string::npos) << offset;
    EXPECT_EQ(r.out.find("5001/5001"), std::string::npos) << offset;
    EXPECT_EQ(r.out.find("v05001"), std::string::npos) << offset;
    EXPECT_NE(r.out.find(numbered(kDefault, 1, 1, "ok")), std::string::npos) << offset;
  }
}

TEST(ReadFault, AFaultInAnIncludeFileAbandonsTheWholeListing) {
  ScratchDir dir;
  dir.write("main.c", "#include \"big.h\"\nint after;\n");
  dir.write("big.h", twenty_byte_lines());
  const Result r = run_with_fault(dir, 40'000, {"main.c"});
  EXPECT_EQ(r.status, 2);
  // Line 1 of main.c, then lines 1 to 2000 of the header: listing line 2001.
  EXPECT_EQ(r.err, printing("MAIN.C") + "Including file BIG.H\n" +
                       "\n** Uh-Oh! Error on read, BIG.H - line 2001. Aborting.\n" +
                       "\n** Uh-Oh! There was 1 error during the listing.\n" + kFinished);
  EXPECT_EQ(r.out.find("int after;"), std::string::npos);
}

TEST(ReadFault, AFaultAtTheFirstReadIsAReadErrorNotAMissingFile) {
  ScratchDir dir;
  dir.write("big.c", twenty_byte_lines());
  const Result r = run_with_fault(dir, 0, {"big.c"});
  EXPECT_EQ(r.status, 2);  // the listing was abandoned
  EXPECT_EQ(r.err, printing("BIG.C") + "\n** Uh-Oh! Error on read, BIG.C - line 0. Aborting.\n" +
                       "\n** Uh-Oh! There was 1 error during the listing.\n" + kFinished);
  EXPECT_EQ(r.out.find("1/1"), std::string::npos);
}

// A file that opens and cannot be read at all, as /proc/self/mem (whose
// offset 0 is no mapped address), end to end: a read error, for the main
// file and for an include alike, which abandons every level.
class UnreadableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem";
  }
  ScratchDir dir_;
};

TEST_F(UnreadableFile, AsTheMainFile) {
  ASSERT_EQ(symlink("/proc/self/mem", "rd.c"), 0);
  dir_.write("ok.c", "ok\n");
  const ProcessResult r = run_tarvo({"rd.c", "ok.c"}, plain(dir_.path()));
  EXPECT_EQ(r.status, 2);  // the listing was abandoned
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("RD.C") +
                       "\n** Uh-Oh! Error on read, RD.C - line 0. Aborting.\n" +
                       "\n** Uh-Oh! There was 1 error during the listing.\n" + printing("OK.C") + done("OK.C") +
                       kFinished);
  EXPECT_NE(r.out.find(numbered(kDefault, 1, 1, "ok")), std::string::npos);
}

TEST_F(UnreadableFile, AsAnIncludeFile) {
  ASSERT_EQ(symlink("/proc/self/mem", "rd.h"), 0);
  dir_.write("main.c", "int a;\n#include \"rd.h\"\nint after;\n");
  const ProcessResult r = run_tarvo({"main.c"}, plain(dir_.path()));
  EXPECT_EQ(r.status, 2);  // the listing was abandoned
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("MAIN.C") + "Including file RD.H\n" +
                       "\n** Uh-Oh! Error on read, RD.H - line 2. Aborting.\n" +
                       "\n** Uh-Oh! There was 1 error during the listing.\n" + kFinished);
  EXPECT_NE(r.out.find(numbered(kDefault, 2, 2, "#include \"rd.h\"")), std::string::npos);
  EXPECT_EQ(r.out.find("int after;"), std::string::npos);
}

// Standard input that gives a line and a part of one, then fails (a
// connection reset by its peer): the complete line is listed, then the
// read error, named STDIN.
TEST(ReadFault, StandardInputThatFailsAfterALine) {
  int s[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
  // The peer closes with a byte it never read: the reader's next read
  // after the data fails with ECONNRESET.
  ASSERT_EQ(write(s[1], "x", 1), 1);
  const std::string sent = "int s;\npartial";
  ASSERT_EQ(write(s[0], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  close(s[0]);
  ScratchDir dir;
  ProcessOptions o = plain(dir.path());
  o.stdin_fd = s[1];
  const ProcessResult r = run_tarvo({"-"}, o);
  close(s[1]);
  EXPECT_EQ(r.status, 2);  // the listing was abandoned
  EXPECT_EQ(r.err, sign_on_text() + kNoConfig + printing("STDIN") +
                       "\n** Uh-Oh! Error on read, STDIN - line 1. Aborting.\n" +
                       "\n** Uh-Oh! There was 1 error during the listing.\n" + kFinished);
  EXPECT_NE(r.out.find(numbered(kDefault, 1, 1, "int s;")), std::string::npos);
  EXPECT_EQ(r.out.find("partial"), std::string::npos);
}

TEST(ReadFault, TheReaderTellsAFaultFromTheEnd) {
  ScratchDir dir;
  dir.write("t.c", "one\ntwo\nthree");
  char buf[16];
  std::size_t len = 0;
  {
    FaultAt fault(6);  // inside "two"
    TextFile f;
    ASSERT_TRUE(f.open("t.c"));
    ASSERT_TRUE(f.read_line(buf, 15, len));
    EXPECT_EQ(std::string(buf, len), "one");
    EXPECT_FALSE(f.read_line(buf, 15, len));
    EXPECT_TRUE(f.failed());
    f.close();
    EXPECT_FALSE(f.failed());
  }
  {
    FaultAt fault(0);  // the very first read fails: the file is open, and faulty
    TextFile f;
    ASSERT_TRUE(f.open("t.c"));
    EXPECT_FALSE(f.read_line(buf, 15, len));
    EXPECT_TRUE(f.failed());
  }
  TextFile f;  // no fault: the last line needs no line feed
  ASSERT_TRUE(f.open("t.c"));
  std::vector<std::string> lines;
  while (f.read_line(buf, 15, len)) lines.emplace_back(buf, len);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_FALSE(f.failed());
}

}  // namespace
