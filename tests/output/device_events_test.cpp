// The structure of a listing as a device sees it: which file is listed,
// where an include is entered and left, where each numbered line and each
// cross-reference section begins, and which text is a reference, in the
// order of the listing's pages.
#include "output/device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/driver.h"
#include "support/test_run.h"

namespace {

// Notes the structure events and page ends; the text it drops.
struct StructureLog final : ListingDevice {
  std::vector<std::string> events;
  void text(const char*, std::size_t) override {}
  void sequence(Sequence) override {}
  void overstrike(char) override {}
  void line_end() override {}
  void page_end(std::int32_t n) override { events.push_back("page end " + std::to_string(n)); }
  void listing_begins(std::string_view name) override { events.push_back("listing " + std::string(name)); }
  void include_begins(std::string_view name) override { events.push_back("include " + std::string(name)); }
  void include_ends() override { events.push_back("include ends"); }
  void source_line(std::uint16_t n) override { events.push_back("line " + std::to_string(n)); }
  void xref_begins(std::string_view heading) override { events.push_back("xref " + std::string(heading)); }
  void reference(std::int32_t page, std::uint16_t line) override {
    events.push_back("ref " + std::to_string(page) + "/" + std::to_string(line));
  }
  bool flush() override { return true; }
  bool failed() const override { return false; }
};

TEST(DeviceEvents, StructureArrivesInTheOrderOfTheListing) {
  ScratchDir dir;
  ScopedEnv date("SOURCE_DATE_EPOCH", "567993600");
  ScopedEnv include("INCLUDE", nullptr);
  ScopedEnv einclude("EINCLUDE", nullptr);
  ScopedEnv config("TRCONFIG", "none.cnf");
  dir.write("main.c", "#include \"inc.h\"\nint f(void) { return v; }\n");
  dir.write("inc.h", "int v;\n");
  TestRun t;
  StructureLog log;
  t.run.output.listing.use(log);
  EXPECT_EQ(run_arguments(t.run, {"-C", "main.c"}), 0);
  // Listing lines: 1 the include line, 2 the include's line, 3 f. The
  // source ends page 1; each cross-reference section has a page of its own,
  // its references on the page and line where the name was read.
  const std::vector<std::string> expected = {
      "listing MAIN.C", "line 1",        "include INC.H", "line 2",     "include ends",
      "line 3",         "page end 1",    "xref Functions", "ref 1/3",   "page end 2",
      "xref Variables and Constants",    "ref 1/2",        "ref 1/3",   "page end 3",
  };
  EXPECT_EQ(log.events, expected);
}

}  // namespace
