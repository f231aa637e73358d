// The PDF's document information, end to end, as pdfinfo reads it back: a
// title a person can read, a subject naming the switches and the dialect,
// dates from SOURCE_DATE_EPOCH (none when it names a date the PDF's form
// cannot hold).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/common.h"
#include "support/pdf_tools.h"
#include "support/test_run.h"

namespace {

using namespace cli;

struct Info {
  ProcessResult run;
  std::map<std::string, std::string> fields;  // pdfinfo's, by name
};

// The run with --pdf (and --quiet: the messages are the warnings alone),
// and the document information pdfinfo reads back
// (dates in ISO form).
Info info_of(const ScratchDir& dir, std::vector<std::string> args, ProcessOptions o) {
  args.insert(args.begin(), {"--quiet", "--pdf"});
  Info i;
  i.run = run_tarvo(args, o);
  const std::string path = save_pdf(dir.path(), "info.pdf", i.run.out);
  const ToolResult r = run_tool("pdfinfo -isodates '" + path + "'");
  std::size_t at = 0;
  while (at < r.out.size()) {
    const std::size_t eol = r.out.find('\n', at);
    const std::string line = r.out.substr(at, eol - at);
    at = eol == std::string::npos ? r.out.size() : eol + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    i.fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return i;
}

ProcessOptions with_files(const ScratchDir& dir, int files) {
  for (int k = 1; k <= files; ++k) dir.write("f" + std::to_string(k) + ".c", "int f" + std::to_string(k) + ";\n");
  return plain(dir.path());
}

TEST(PdfInfo, TheTitleNamesTheFirstFileAndHowManyMore) {
  struct Case {
    std::vector<std::string> args;
    const char* title;
  };
  const Case cases[] = {
      {{"f1.c"}, "F1.C"},
      {{"-2", "f1.c", "f2.c"}, "F1.C, F2.C"},
      {{"f1.c", "f2.c", "f3.c"}, "F1.C, F2.C, F3.C"},
      {{"f1.c", "f2.c", "f3.c", "f4.c"}, "F1.C and 3 more"},
      {{"f1.c", "f2.c", "f3.c", "f4.c", "f5.c", "f1.c"}, "F1.C and 4 more"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const Info i = info_of(dir, c.args, with_files(dir, 5));
    ASSERT_EQ(i.run.status, 0) << i.run.err;
    EXPECT_EQ(i.fields.at("Title"), c.title);
  }
}

TEST(PdfInfo, TheFirstListingsTitleNamesTheDocument) {
  ScratchDir dir;
  ProcessOptions o = with_files(dir, 2);
  dir.write("q.c", "/* .title |A queue of integers */\nint q;\n/* .title <\n   .title Another */\n");
  EXPECT_EQ(info_of(dir, {"q.c", "f1.c"}, o).fields.at("Title"), "A queue of integers");
  // A title in a later listing does not.
  EXPECT_EQ(info_of(dir, {"f1.c", "q.c", "f2.c"}, o).fields.at("Title"), "F1.C, Q.C, F2.C");
}

TEST(PdfInfo, TheSubjectNamesTheSwitchesAndTheDialect) {
  ScratchDir dir;
  ProcessOptions o = with_files(dir, 2);
  EXPECT_EQ(info_of(dir, {"-H", "-G", "f1.c", "-C", "f2.c"}, o).fields.at("Subject"),
            "Switches: -H -G -C. Dialect: MODERN.");
  EXPECT_EQ(info_of(dir, {"f1.c"}, o).fields.at("Subject"), "Switches: none. Dialect: MODERN.");
  // Behind "--" every argument is a file.
  dir.write("classic.cnf", "DIALECT = \"CLASSIC\";\n");
  o.env.push_back({"TRCONFIG", dir.path() + "/classic.cnf"});
  EXPECT_EQ(info_of(dir, {"-!I", "--", "f1.c"}, o).fields.at("Subject"), "Switches: -!I. Dialect: CLASSIC.");
}

TEST(PdfInfo, TheDatesAreSourceDateEpochsInstant) {
  struct Case {
    const char* epoch;
    const char* date;      // "" none
    const char* warning;   // "" none
  };
  const std::string out_of_range = "\n** Warning! SOURCE_DATE_EPOCH is out of range. Using the system clock.\n";
  const std::string malformed =
      "\n** Warning! SOURCE_DATE_EPOCH is not a whole number of seconds. Using the system clock.\n";
  const Case cases[] = {
      {"567993600", "1988-01-01T00:00:00Z", ""},
      {"567997261", "1988-01-01T01:01:01Z", ""},
      // 9999-12-31 23:59:59, the last instant the form holds.
      {"253402300799", "9999-12-31T23:59:59Z", ""},
      // The year 10000 and the last year an int holds: no date at all,
      // and the pages dated by the clock, as the warning says.
      {"253402300800", "", out_of_range.c_str()},
      {"67767976233316800", "", out_of_range.c_str()},
      {"68000000000000000", "", out_of_range.c_str()},
      // Set but not a number: no date either, never the clock's time.
      {"1e9", "", malformed.c_str()},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ProcessOptions o = with_files(dir, 1);
    o.env.push_back({"SOURCE_DATE_EPOCH", c.epoch});
    const Info i = info_of(dir, {"f1.c"}, o);
    ASSERT_EQ(i.run.status, 0) << c.epoch << i.run.err;
    EXPECT_EQ(run_tool("qpdf --check '" + dir.path() + "/info.pdf'").status, 0) << c.epoch;
    const auto created = i.fields.find("CreationDate"), modified = i.fields.find("ModDate");
    if (*c.date) {
      ASSERT_NE(created, i.fields.end()) << c.epoch;
      ASSERT_NE(modified, i.fields.end()) << c.epoch;
      EXPECT_EQ(created->second, c.date);
      EXPECT_EQ(modified->second, c.date);
    } else {
      EXPECT_EQ(created, i.fields.end()) << c.epoch;
      EXPECT_EQ(modified, i.fields.end()) << c.epoch;
      EXPECT_EQ(i.run.out.find("Date ("), std::string::npos) << c.epoch;
    }
    const std::string warnings = *c.warning ? std::string(c.warning) : "";
    EXPECT_EQ(i.run.err, kNoConfig + warnings) << c.epoch;
  }
}

TEST(PdfInfo, ATextListingOfAFarYearIsAsEver) {
  // The year 10000 has a date with two digits of year in a text header,
  // and no warning: the four digits are the PDF's alone.
  ScratchDir dir;
  ProcessOptions o = with_files(dir, 1);
  o.env.push_back({"SOURCE_DATE_EPOCH", "253402300800"});
  const ProcessResult r = run_tarvo({"--quiet", "f1.c"}, o);
  EXPECT_EQ(r.err, kNoConfig);
  EXPECT_NE(r.out.find(" on 01/01/00 "), std::string::npos) << r.out.substr(0, 200);
}

}  // namespace
