#include "run/diagnostics.h"

#include <gtest/gtest.h>

#include "support/page_model.h"
#include "support/test_run.h"

namespace {

TEST(Report, ClassWordsAndMarks) {
  const struct {
    int cls;
    const char* prefix;
  } cases[] = {
      {1, "\n** Why? "},     {2, "\n** How? "},     {3, "\n** What? "},
      {4, "\n** Can't! "},   {5, "\n** Uh-Oh! "},   {6, "\n** Warning! "},
      {0, "\n** Duh... Internal error! "},          {7, "\n** Duh... Internal error! "},
      {-1, "\n** Duh... Internal error! "},
  };
  // Classes 1 to 6 have their own prefix; 0, 7 and -1 lie just outside and share the internal
  // error one.
  for (const auto& c : cases) {
    TestRun t;
    report(t.run, c.cls, "text");
    EXPECT_EQ(t.err(), std::string(c.prefix) + "text") << c.cls;
    // Reporting prints but leaves the count at 0; counting is left to count_error.
    EXPECT_EQ(t.run.st.diag.signed_count(), 0);
  }
}

TEST(Report, EveryMessageStartsOnANewLine) {
  TestRun t;
  report(t.run, kWhat, "Lots of path but no file to list! ");
  report(t.run, kCant, "Unable to open source file ");
  EXPECT_EQ(t.err(),
            "\n** What? Lots of path but no file to list! \n** Can't! Unable to open source file ");
}

TEST(FinishRun, FinalMessageAndStatus) {
  TestRun ok;
  finish_run(ok.run, 0);
  EXPECT_EQ(ok.err(), "\nTarvo finished.\n");
  EXPECT_TRUE(ok.run.ended);
  EXPECT_EQ(ok.run.exit_status, 0);

  TestRun bad;
  finish_run(bad.run, 1);
  EXPECT_EQ(bad.err(), "\nError: aborting Tarvo.\n");
  EXPECT_EQ(bad.run.exit_status, 1);
}

TEST(FinishRun, AFileArgumentNotListedMakesACompletedRunEndWithStatusTwo) {
  // {status asked, status given, final message}: only a completed run
  // changes; a fatal end keeps its own status.
  const struct {
    int asked, given;
    const char* message;
  } cases[] = {
      {0, 2, "\nTarvo finished.\n"},
      {1, 1, "\nError: aborting Tarvo.\n"},
      {3, 3, "\nError: aborting Tarvo.\n"},
  };
  for (const auto& c : cases) {
    TestRun t;
    t.run.arguments_not_listed = 1;
    finish_run(t.run, c.asked);
    EXPECT_EQ(t.run.exit_status, c.given) << c.asked;
    EXPECT_EQ(t.err(), c.message) << c.asked;
  }
}

TEST(SignOn, CentredNoticeOnTheMessageStream) {
  TestRun t;
  print_sign_on(t.run);
  EXPECT_EQ(t.err(), sign_on_text());
  EXPECT_EQ(t.out(), "");
}

TEST(SignOn, CentringDropsLeadingBlanksAndCountsLineFeeds) {
  TestRun t;
  // The three leading blanks go first: if kept, they would push "abc" past column 38.
  write_centred_80(t.run, "   abc\n");
  EXPECT_EQ(t.err(), std::string(38, ' ') + "abc\n");
  TestRun wide;
  // 85 characters exceed the 80 columns, so no blanks are added and nothing is cut.
  const std::string long_text(85, 'x');
  write_centred_80(wide.run, long_text.c_str());
  EXPECT_EQ(wide.err(), long_text);
}

TEST(ErrorCount, OrdinaryErrorsKeepTheSignAbandonMakesItNegative) {
  TestRun t;
  count_error(t.run, false);
  count_error(t.run, false);
  EXPECT_EQ(t.run.st.diag.signed_count(), 2);
  // The abandoning error is counted too: 2 becomes -3, and the next ordinary error moves further
  // from zero, to -4.
  count_error(t.run, true);
  EXPECT_EQ(t.run.st.diag.signed_count(), -3);
  count_error(t.run, false);
  EXPECT_EQ(t.run.st.diag.signed_count(), -4);
}

}  // namespace
