// The name an "#include" line gives, as each dialect reads it.

#include "analysis/includes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WrittenInclude, TheNameBetweenItsDelimitersAsWritten) {
  struct Case {
    std::string text;
    std::string name;
    IncludeForm form;
  };
  const std::vector<Case> cases = {
      {" \"internal.h\"", "internal.h", IncludeForm::kQuoted},
      {"\t<linux/types.h> /* x */", "linux/types.h", IncludeForm::kAngled},
      {"\"../lib/Mixed Case.h\"", "../lib/Mixed Case.h", IncludeForm::kQuoted},
      {"<a\"b.h>", "a\"b.h", IncludeForm::kAngled},
      {" TRACE_INCLUDE(TRACE_INCLUDE_FILE)", "", IncludeForm::kNone},
      {" \"\"", "", IncludeForm::kNone},
      {" <unclosed.h", "", IncludeForm::kNone},
      {"", "", IncludeForm::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const WrittenInclude w = written_include(c.text.data(), static_cast<int>(c.text.size()));
    EXPECT_EQ(w.name, c.name);
    EXPECT_EQ(w.form, c.form);
  }
}

}  // namespace
