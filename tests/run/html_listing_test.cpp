// The HTML document's options from the run: its title names the files the
// command line lists as their listings name them, the first three and how
// many more; the page is sized for the configured page.
#include "run/html_listing.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "support/test_run.h"

namespace {

std::vector<CommandArgument> typed(std::initializer_list<const char*> args) {
  std::vector<CommandArgument> out;
  for (const char* a : args) out.push_back(CommandArgument{a, false});
  return out;
}

TEST(HtmlOptions, TheTitleNamesTheFilesListed) {
  ScopedEnv paper("PAPERSIZE", "a4");
  const Settings set = default_settings();
  struct Case {
    std::vector<CommandArgument> args;
    const char* title;
  };
  const Case cases[] = {
      {typed({"--html", "-H", "main"}), "MAIN.C"},
      // A path holding a '-' is a file; behind "--" anything is; "-" is
      // standard input; a file named twice in a row (copies) once.
      {typed({"--html", "lib/my-prog.c", "-C", "--", "-x", "-"}), "MY-PROG.C, -X.C, STDIN"},
      {typed({"--profile=terminal", "a.c", "a.c", "b.h", "c", "d.c", "e.c"}), "A.C, B.H, C.C and 2 more"},
      {typed({"--html", "-H"}), "Listing"},
  };
  for (const Case& c : cases) {
    std::string unknown;
    EXPECT_EQ(html_options(set, c.args, &unknown).title, c.title);
  }
  std::vector<CommandArgument> found = typed({"--html"});
  found.push_back(CommandArgument{"dir/-odd", true});
  std::string unknown;
  EXPECT_EQ(html_options(set, found, &unknown).title, "-ODD");
}

}  // namespace
