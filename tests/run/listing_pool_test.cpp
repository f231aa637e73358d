// Listings made ahead on worker threads, in-process: the run with four
// threads writes what the run with one writes, into the same memory
// streams, while the workers and the writer meet in the one process (the
// ThreadSanitizer build runs these).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/context.h"
#include "run/driver.h"
#include "support/test_run.h"

namespace {

std::string repeated(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

struct Listed {
  std::string out, err;
  int status = 0;
};

Listed list_with(int jobs, const std::vector<std::string>& args) {
  TestRun t;
  t.run.jobs = jobs;
  Listed r;
  r.status = run_arguments(t.run, args);
  r.out = t.out();
  r.err = t.err();
  return r;
}

class ListingPoolTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ListingPoolTest, FourThreadsListAsOne) {
  ScratchDir dir;
  // The date of the headers (and of a PDF document, to the second) fixed.
  ScopedEnv epoch("SOURCE_DATE_EPOCH", "567993600");
  dir.write("h.h", "struct pair { int first, second; };\nint shared(int);\n");
  dir.write("a.c", "#include \"h.h\"\nint shared(int n)\n{\n  if (n) {\n    return n;\n  }\n  return 0;\n}\n");
  dir.write("b.c", "#include \"h.h\"\n/* .nolzero */\nint b(void) { return shared(1); }\n}\n");
  // Longer than the pieces a recording goes out in: listed while it is made.
  dir.write("big.c", repeated("int line_of_big(void) { struct pair p; return shared(p.first); }\n", 30000));
  dir.write("deep.c", "int d(void)\n{{{{{{{{{{{{\n}}}}}}}}}}}}\n");
  const Listed one = list_with(1, GetParam());
  const Listed four = list_with(4, GetParam());
  EXPECT_EQ(four.status, one.status);
  EXPECT_TRUE(four.out == one.out) << "the listings differ: " << four.out.size() << " and " << one.out.size()
                                   << " bytes";
  EXPECT_EQ(four.err, one.err);
  EXPECT_GT(one.out.size(), 1000u);
}

INSTANTIATE_TEST_SUITE_P(Runs, ListingPoolTest,
                         ::testing::Values(std::vector<std::string>{"-H", "-G", "a.c", "big.c", "deep.c", "b.c", "a.c"},
                                           std::vector<std::string>{"-CG", "-G", "a.c", "big.c", "b.c", "-2", "a.c"},
                                           std::vector<std::string>{"--pdf", "-CG", "a.c", "big.c", "b.c"},
                                           std::vector<std::string>{"-C", "a.c", "missing.c", "b.c", "-3", "b.c"}));

}  // namespace
