// The ids of an HTML listing and where a reference "page P, line L" leads:
// to the line, through wraps of the 16-bit line count, within a listing or
// across a global cross-reference; to the page when the line was not
// printed; nowhere when neither exists.
#include "output/html/html_targets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Lines {
  HtmlTargets t;
  std::vector<std::string> ids;
  // Prints the numbers on the open page, then ends it as page (unless 0).
  void print(std::initializer_list<unsigned> numbers, std::int32_t page = 0, int owner = 0) {
    for (const unsigned n : numbers) {
      std::string id;
      t.line_printed(static_cast<std::uint16_t>(n), id);
      ids.push_back(id);
    }
    if (page) t.page_ended(page, owner ? owner : t.listing());
  }
  std::string target(std::int32_t page, unsigned line) const {
    std::string out;
    return t.reference_target(page, static_cast<std::uint16_t>(line), out) ? out : "(none)";
  }
};

TEST(HtmlTargets, ALineIsNamedByItsListingAndNumberAndFoundOnItsPage) {
  Lines l;
  l.t.listing_begins();
  l.print({1, 2, 3, 4, 5}, 1);
  l.print({6, 7, 9}, 2);  // line 8 was not printed
  EXPECT_EQ(l.ids, (std::vector<std::string>{"l1.1", "l1.2", "l1.3", "l1.4", "l1.5", "l1.6", "l1.7", "l1.9"}));
  EXPECT_EQ(l.target(1, 3), "l1.3");
  EXPECT_EQ(l.target(2, 9), "l1.9");
  // A line that was not printed leads to the page it names.
  EXPECT_EQ(l.target(2, 8), "p1.2");
  EXPECT_EQ(l.target(3, 1), "(none)");
}

TEST(HtmlTargets, AfterTheLineCountWrapsIdsCountTheWraps) {
  Lines l;
  l.t.listing_begins();
  l.print({65534, 65535, 0, 1}, 9);
  l.print({2}, 10);
  EXPECT_EQ(l.ids, (std::vector<std::string>{"l1.65534", "l1.65535", "l1.0.2", "l1.1.2", "l1.2.2"}));
  EXPECT_EQ(l.target(9, 65535), "l1.65535");
  EXPECT_EQ(l.target(9, 0), "l1.0.2");
  EXPECT_EQ(l.target(10, 2), "l1.2.2");
}

TEST(HtmlTargets, EachListingHasItsOwnLinesAndAGlobalCrossReferenceFindsThemAll) {
  Lines l;
  // Pages restart with each listing under -C: listing 2's page 1 is its own.
  l.t.listing_begins();
  l.print({1, 2, 3, 4, 5}, 1);
  l.t.listing_begins();
  l.print({1, 2, 3, 4, 5}, 1);
  EXPECT_EQ(l.target(1, 5), "l2.5");
  // Under -CG pages run on, and the cross-reference after the last listing
  // names the pages of every one.
  Lines g;
  g.t.listing_begins();
  g.print({1, 2}, 1);
  g.print({3, 4}, 2);
  g.t.listing_begins();
  g.print({1, 2}, 3);
  EXPECT_EQ(g.target(2, 4), "l1.4");
  EXPECT_EQ(g.target(3, 1), "l2.1");
  EXPECT_EQ(g.target(2, 9), "p1.2");
}

TEST(HtmlTargets, APageThatAnAbandonedListingLeftOpenServesBoth) {
  Lines l;
  l.t.listing_begins();
  l.print({1, 2, 3});
  // The listing was abandoned on its open page; the next one goes on there,
  // and the page ends in it, as the first listing's page.
  l.t.listing_begins();
  l.print({1, 2}, 4, 1);
  EXPECT_EQ(l.target(4, 2), "l2.2");
  EXPECT_EQ(l.target(4, 3), "l1.3");
  EXPECT_EQ(l.target(4, 7), "p1.4");
}

TEST(HtmlTargets, AnEntryIsNamedByItsSectionCrossReferenceAndName) {
  std::string out;
  append_entry_id(out, XrefName{"queue_init", true, 3});
  out += ' ';
  append_entry_id(out, XrefName{"_count2", false, 1});
  EXPECT_EQ(out, "f3.queue_init v1._count2");
}

}  // namespace
