// The cross-reference store: symbols by name and kind in character-code
// order, their references in recording order, the same-line and global
// duplicate rules, modes and filter, and running out of memory.
#include "xref/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/xref_entries.h"
#include "support/test_run.h"

namespace {

using Strings = std::vector<std::string>;

class XrefStoreTest : public ::testing::Test {
 protected:
  XrefStoreTest() {
    st().opt.xref_mode = 3;
    t_.run.output.page.page_number = 1;
    enter_file("A.C");
    at(1);
  }

  ::Run& run() { return t_.run; }
  ListingState& st() { return t_.run.st; }
  XrefStore& store() { return t_.run.st.xref; }

  // The store takes the name of the file now being read.
  void enter_file(const std::string& name) {
    t_.run.output.head.file_name = name;
    renew_xref_file_name(run());
  }
  // A new listing of a file: line numbers start again.
  void new_listing(const std::string& name) {
    st().listing_line = 0;
    st().lines_read = 0;
    enter_file(name);
  }
  // The scan is on listing line n (which is also its file line here).
  void at(unsigned n) {
    st().listing_line = static_cast<LineCount>(n);
    st().lines_read = n;
  }
  void offer(const std::string& name, int kind, int brace = 0) {
    record_reference(run(), name, kind, st().listing_line, brace);
  }
  void offer_at(unsigned line, const std::string& name, int kind, int brace = 0) {
    at(line);
    offer(name, kind, brace);
  }

  // The list from its head as "name/kind", after checking that it is a
  // well-formed doubly linked list of xref_count symbols.
  std::vector<std::string> order() {
    std::vector<std::string> names;
    std::uint32_t prev = kXrefNone;
    for (std::uint32_t s = store().xref_head; s != kXrefNone; s = xref_symbol(store(), s).next) {
      const XrefSymbol& sym = xref_symbol(store(), s);
      EXPECT_EQ(sym.prev, prev) << "at " << xref_name(sym);
      names.push_back(std::string(xref_name(sym)) + "/" + std::to_string(sym.kind));
      prev = s;
    }
    EXPECT_EQ(names.size(), store().xref_count);
    return names;
  }

  // The symbol of a name and kind, without creating one.
  std::uint32_t lookup(const std::string& name, int kind) {
    for (std::uint32_t s = store().xref_head; s != kXrefNone; s = xref_symbol(store(), s).next) {
      const XrefSymbol& sym = xref_symbol(store(), s);
      if (xref_name(sym) == name && sym.kind == kind) return s;
    }
    return kXrefNone;
  }

  // The references of a symbol as "listing/FILE:file_line pPAGE function"
  // ("-" outside function bodies); empty when there is no such symbol.
  std::vector<std::string> refs(const std::string& name, int kind) {
    std::vector<std::string> out;
    const std::uint32_t s = lookup(name, kind);
    if (s == kXrefNone) return out;
    for (std::uint32_t r = xref_symbol(store(), s).refs; r != kXrefNone;
         r = xref_reference(store(), r).next) {
      const XrefReference& ref = xref_reference(store(), r);
      const char* function = xref_reference_function(store(), ref);
      out.push_back(std::to_string(ref.listing_line) + "/" + xref_reference_file(store(), ref) + ":" +
                    std::to_string(ref.file_line) + " p" + std::to_string(ref.page) + " " +
                    (function ? function : "-"));
    }
    return out;
  }

  TestRun t_;
};

// --- names, kinds and order ---

struct TwinCase {
  std::vector<std::string> neighbours;  // names created before the pair
  bool function_first;
};

class XrefStoreTwins : public XrefStoreTest, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(XrefStoreTwins, SameNameAsFunctionAndVariableGivesTwoSymbolsFoundByKind) {
  const TwinCase& c = GetParam();
  for (const std::string& n : c.neighbours) offer(n, 0);
  const int first = c.function_first ? 1 : 0;
  offer("count", first);
  at(2);
  offer("count", 1 - first);

  const std::uint32_t earlier = lookup("count", first);
  const std::uint32_t later = lookup("count", 1 - first);
  ASSERT_NE(earlier, kXrefNone);
  ASSERT_NE(later, kXrefNone);
  // The later symbol stands directly after the earlier one.
  EXPECT_EQ(xref_symbol(store(), earlier).next, later);
  EXPECT_EQ(xref_symbol(store(), later).prev, earlier);

  // Each is found again by its kind, however many names stand around them.
  const std::uint32_t count = store().xref_count;
  EXPECT_EQ(find_or_add_symbol(run(), "count", first), earlier);
  EXPECT_EQ(find_or_add_symbol(run(), "count", 1 - first), later);
  EXPECT_EQ(store().xref_count, count);
  EXPECT_EQ(refs("count", first), Strings{"1/A.C:1 p1 -"});
  EXPECT_EQ(refs("count", 1 - first), Strings{"2/A.C:2 p1 -"});
  order();
}

INSTANTIATE_TEST_SUITE_P(
    Neighbours, XrefStoreTwins,
    ::testing::Values(TwinCase{{}, true}, TwinCase{{}, false}, TwinCase{{"a"}, true},
                      TwinCase{{"zz"}, false}, TwinCase{{"a", "b", "cz", "d", "e"}, true},
                      TwinCase{{"co", "coun", "countz", "counu", "a", "z", "d"}, false},
                      TwinCase{[] {
                                 std::vector<std::string> v;
                                 for (int i = 0; i < 100; ++i) v.push_back("n" + std::to_string(i));
                                 return v;
                               }(),
                               true}));

TEST_F(XrefStoreTest, OrderIsByCharacterCodesCaseSensitive) {
  for (const char* n : {"alpha", "_x", "Zeta", "beta", "Alpha", "_", "a1", "ab", "a", "B9", "B_"})
    offer(n, 0);
  // Capitals before '_' before small letters; digits before '_' and
  // letters; a prefix before the longer name. A lone '_' is never stored.
  EXPECT_EQ(order(), (Strings{"Alpha/0", "B9/0", "B_/0", "Zeta/0", "_x/0", "a/0", "a1/0", "ab/0",
                              "alpha/0", "beta/0"}));
}

TEST_F(XrefStoreTest, ListOrderMatchesSortedNamesForManyRandomNames) {
  std::mt19937 rng(12345);
  const std::string alphabet = "ABCXYZ_abcxyz019";
  std::vector<std::pair<std::string, int>> made;  // creation order
  std::set<std::pair<std::string, int>> seen;
  for (int i = 0; i < 5000; ++i) {
    std::string name(1, "AZ_az"[rng() % 5]);
    const int len = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < len; ++k) name += alphabet[rng() % alphabet.size()];
    const int kind = static_cast<int>(rng() % 2);
    offer_at(static_cast<unsigned>(i + 1), name, kind);
    if (seen.insert({name, kind}).second) made.push_back({name, kind});
  }
  // Sorted by name; two symbols of one name in the order they were made.
  std::stable_sort(made.begin(), made.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Strings expected;
  for (const auto& [n, k] : made) expected.push_back(n + "/" + std::to_string(k));
  EXPECT_EQ(order(), expected);
}

TEST_F(XrefStoreTest, ArrayOfNamesWalksTheListInOrder) {
  // Names of both kinds, some sharing their first 16 bytes, added in two
  // rounds with the list read in between.
  const std::string common = "a_long_common_prefix_";
  const std::vector<std::pair<std::string, int>> first = {
      {"zeta", 0}, {common + "b", 1}, {"Alpha", 0}, {common + "a", 1}, {"mid", 0}};
  const std::vector<std::pair<std::string, int>> second = {
      {common, 0}, {"mid", 1}, {"_", 0}, {"beta", 0}, {common + "a", 0}, {"a", 1}};
  unsigned line = 1;
  for (const auto& [n, kind] : first) offer_at(line++, n, kind);
  order();
  for (const auto& [n, kind] : second) offer_at(line++, n, kind);
  Strings walked;
  for (std::uint32_t i = 0; i < xref_name_count(store()); ++i) {
    const XrefSymbol& sym = xref_symbol(store(), xref_name_symbol(store(), i));
    walked.push_back(std::string(xref_name(sym)) + "/" + std::to_string(sym.kind));
    if (sym.twin != kXrefNone) {
      const XrefSymbol& twin = xref_symbol(store(), sym.twin);
      walked.push_back(std::string(xref_name(twin)) + "/" + std::to_string(twin.kind));
    }
  }
  EXPECT_EQ(walked, order());
  EXPECT_EQ(walked, (Strings{"Alpha/0", "a/1", common + "/0", common + "a/1", common + "a/0", common + "b/1",
                             "beta/0", "mid/0", "mid/1", "zeta/0"}));
}

TEST_F(XrefStoreTest, IdentifiersOfAnyLengthAreHeldWhole) {
  const std::string longer(190, 'q');
  const std::string shorter(189, 'q');
  offer(longer, 0);
  offer(shorter, 0);
  EXPECT_EQ(order(), (Strings{shorter + "/0", longer + "/0"}));
}

// --- references ---

TEST_F(XrefStoreTest, ThreeUsesOnOneLineGiveOneReference) {
  offer("count", 0);
  offer("count", 0);
  offer("count", 0);
  EXPECT_EQ(refs("count", 0), Strings{"1/A.C:1 p1 -"});
}

TEST_F(XrefStoreTest, UsesOnThreeLinesGiveThreeReferencesInLineOrder) {
  offer_at(4, "count", 0);
  t_.run.output.page.page_number = 2;
  offer_at(7, "count", 0);
  offer_at(9, "count", 0);
  EXPECT_EQ(refs("count", 0), (Strings{"4/A.C:4 p1 -", "7/A.C:7 p2 -", "9/A.C:9 p2 -"}));
}

TEST_F(XrefStoreTest, ReferenceCarriesTheFunctionOnlyInsideABody) {
  renew_xref_function_name(run(), "main");
  offer_at(1, "x", 0, 0);  // the function is not open yet
  store().in_function = 1;
  offer_at(2, "x", 0, 0);  // brace depth 0: outside the body
  offer_at(3, "x", 0, 1);
  renew_xref_function_name(run(), "other");
  offer_at(4, "x", 0, 2);
  store().in_function = 0;
  offer_at(5, "x", 0, 1);  // inside braces, but no function open
  EXPECT_EQ(refs("x", 0), (Strings{"1/A.C:1 p1 -", "2/A.C:2 p1 -", "3/A.C:3 p1 main()",
                                  "4/A.C:4 p1 other()", "5/A.C:5 p1 -"}));
}

TEST_F(XrefStoreTest, FunctionNamedWhileNothingIsCrossReferencedTagsLaterReferences) {
  st().opt.xref_mode = 0;
  renew_xref_function_name(run(), "late");
  EXPECT_STREQ(xref_function_text(store(), store().xref_function_name), "late()");
  st().opt.xref_mode = 3;
  store().in_function = 1;
  offer_at(2, "x", 0, 1);
  offer_at(3, "y", 0, 1);
  EXPECT_EQ(refs("x", 0), Strings{"2/A.C:2 p1 late()"});
  EXPECT_EQ(refs("y", 0), Strings{"3/A.C:3 p1 late()"});
  EXPECT_EQ(t_.err(), "");
}

TEST_F(XrefStoreTest, InterleavedReferencesKeepTheirOrderAndTakeTheirLinesPages) {
  // "a" on every line, "b" on every second, "c" on every third: chains of
  // different lengths grow side by side. Lines 1 to 11 are printed on page
  // 100 + n; line 12 is not printed and keeps the page it was scanned on.
  Strings a, b, c;
  for (unsigned n = 1; n <= 12; ++n) {
    at(n);
    const std::string page = n <= 11 ? std::to_string(100 + n) : "1";
    const std::string seen = std::to_string(n) + "/A.C:" + std::to_string(n) + " p" + page + " -";
    offer("a", 0);
    a.push_back(seen);
    if (n % 2 == 0) {
      offer("b", 0);
      b.push_back(seen);
    }
    if (n % 3 == 0) {
      offer("c", 0);
      c.push_back(seen);
    }
    if (n <= 11) xref_settle_line_page(store(), n, static_cast<std::int32_t>(100 + n));
  }
  xref_settle_line_page(store(), 99, 7);  // no reference stands on that line
  EXPECT_EQ(refs("a", 0), a);
  EXPECT_EQ(refs("b", 0), b);
  EXPECT_EQ(refs("c", 0), c);
}

TEST_F(XrefStoreTest, FileNameOfAnIncludeIsHeldWholeAndTheIncluderComesBack) {
  offer_at(1, "x", 0);
  enter_file("A_VERY_LONG_HEADER_NAME.H");
  offer_at(2, "x", 0);
  enter_file("A.C");
  offer_at(3, "x", 0);
  EXPECT_EQ(refs("x", 0), (Strings{"1/A.C:1 p1 -", "2/A_VERY_LONG_HEADER_NAME.H:2 p1 -",
                                  "3/A.C:3 p1 -"}));
}

TEST_F(XrefStoreTest, SameListingLineAfterTheCountWrapsIsAnotherLine) {
  offer_at(5, "x", 0);
  st().listing_line = 5;  // 65541 lines into the listing, the 16-bit count shows 5 again
  st().lines_read = 65541;
  offer("x", 0);
  EXPECT_EQ(refs("x", 0), (Strings{"5/A.C:5 p1 -", "5/A.C:5 p1 -"}));
}

// --- modes and filter ---

struct ModeCase {
  int mode;
  Strings stored;
};

class XrefStoreModes : public XrefStoreTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(XrefStoreModes, StoreOnlyTheKindsOfTheMode) {
  st().opt.xref_mode = GetParam().mode;
  offer("f", 1);
  offer("v", 0);
  EXPECT_EQ(order(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Modes, XrefStoreModes,
                         ::testing::Values(ModeCase{0, {}}, ModeCase{1, {"v/0"}},
                                           ModeCase{2, {"f/1"}}, ModeCase{3, {"f/1", "v/0"}},
                                           ModeCase{-3, {}}, ModeCase{-1, {}}));

TEST_F(XrefStoreTest, FilterNamesFunctionsWithParenthesesAndVariablesBare) {
  const std::string long_function(150, 'L');
  FilterState& f = st().filter;
  f.filter_loaded = 1;
  f.filter_default = 1;
  f.index.emplace("f()", 0);
  f.index.emplace("g", 0);
  f.index.emplace(long_function + "()", 0);
  offer("f", 1);
  offer("f", 0);
  offer("g", 1);
  offer("g", 0);
  offer(long_function, 1);
  offer(long_function, 0);
  EXPECT_EQ(order(), (Strings{long_function + "/0", "f/0", "g/1"}));

  // With the default "out", only what the filter names comes in.
  f.filter_default = 0;
  f.index.clear();
  f.index.emplace("h()", 1);
  offer_at(2, "h", 1);
  offer_at(2, "h", 0);
  EXPECT_EQ(refs("h", 1), Strings{"2/A.C:2 p1 -"});
  EXPECT_EQ(lookup("h", 0), kXrefNone);
}

// --- the global duplicate rule ---

TEST_F(XrefStoreTest, GlobalReferenceOfTwoCopiesOfAFileIsRecordedOnce) {
  st().opt.xref_global = 1;
  for (int copy = 0; copy < 2; ++copy) {
    if (copy) new_listing("A.C");
    offer_at(1, "x", 0);
    offer("y", 0);
    offer_at(2, "x", 0);
    offer_at(3, "y", 0);
    offer("x", 0);
  }
  EXPECT_EQ(refs("x", 0), (Strings{"1/A.C:1 p1 -", "2/A.C:2 p1 -", "3/A.C:3 p1 -"}));
  EXPECT_EQ(refs("y", 0), (Strings{"1/A.C:1 p1 -", "3/A.C:3 p1 -"}));

  // A new place of the same file, and the same places of another file, count.
  new_listing("A.C");
  offer_at(4, "x", 0);
  new_listing("B.C");
  offer_at(1, "x", 0);
  offer_at(3, "y", 0);
  EXPECT_EQ(refs("x", 0),
            (Strings{"1/A.C:1 p1 -", "2/A.C:2 p1 -", "3/A.C:3 p1 -", "4/A.C:4 p1 -", "1/B.C:1 p1 -"}));
  EXPECT_EQ(refs("y", 0), (Strings{"1/A.C:1 p1 -", "3/A.C:3 p1 -", "3/B.C:3 p1 -"}));
}

TEST_F(XrefStoreTest, GlobalReferenceOfTwoFilesOnTheSameLineNumberIsKept) {
  st().opt.xref_global = 1;
  offer_at(1, "x", 0);
  new_listing("B.C");
  offer_at(1, "x", 0);  // listing line 1 again, but of another listing
  EXPECT_EQ(refs("x", 0), (Strings{"1/A.C:1 p1 -", "1/B.C:1 p1 -"}));
}

TEST_F(XrefStoreTest, HeaderIncludedTwiceInAGlobalReferenceAppearsOnce) {
  st().opt.xref_global = 1;
  enter_file("H.H");
  offer_at(1, "t", 0);  // the header's line 1, listing line 1
  st().lines_read = 2;  // its line 2: t and u
  st().listing_line = 2;
  record_reference(run(), "t", 0, 2, 0);
  record_reference(run(), "u", 0, 2, 0);
  enter_file("A.C");
  new_listing("B.C");
  enter_file("H.H");
  for (unsigned line : {1u, 2u}) {
    st().listing_line = static_cast<LineCount>(10 + line);
    st().lines_read = 10 + line;
    record_reference(run(), "u", 0, static_cast<std::uint16_t>(line), 0);
    record_reference(run(), "t", 0, static_cast<std::uint16_t>(line), 0);
  }
  EXPECT_EQ(refs("t", 0), (Strings{"1/H.H:1 p1 -", "2/H.H:2 p1 -"}));
  EXPECT_EQ(refs("u", 0), (Strings{"2/H.H:2 p1 -", "11/H.H:1 p1 -"}));
}

TEST_F(XrefStoreTest, PerListingCrossReferenceOfEachCopyBuildsItsOwnStore) {
  offer_at(1, "x", 0);
  reset_xref_store(run());
  new_listing("A.C");
  offer_at(1, "x", 0);
  EXPECT_EQ(refs("x", 0), Strings{"1/A.C:1 p1 -"});
  // Without the global rule a place may repeat (in per-listing use only a
  // self-including file does this).
  new_listing("A.C");
  offer_at(1, "x", 0);
  EXPECT_EQ(refs("x", 0), (Strings{"1/A.C:1 p1 -", "1/A.C:1 p1 -"}));
}

TEST_F(XrefStoreTest, ResetEmptiesTheStoreAndKeepsTheTextsInForce) {
  renew_xref_function_name(run(), "f");
  store().in_function = 1;
  offer("x", 0, 1);
  reset_xref_store(run());
  EXPECT_EQ(store().xref_head, kXrefNone);
  EXPECT_EQ(store().xref_count, 0u);
  EXPECT_EQ(store().in_function, 0);
  EXPECT_STREQ(xref_file_text(store(), store().xref_file_name), "A.C");
  EXPECT_STREQ(xref_function_text(store(), store().xref_function_name), "f()");
  store().in_function = 1;
  offer_at(2, "x", 0, 1);
  EXPECT_EQ(refs("x", 0), Strings{"2/A.C:2 p1 f()"});
}

// Whether the name's entry will be listed, as a record answers it: the
// symbol of its kind holds a reference.
TEST_F(XrefStoreTest, ARecordSaysWhetherTheNamesEntryWillBeListed) {
  EXPECT_TRUE(record_reference(run(), "x", 0, 1, 0));
  // Again on the line: no new reference, but the entry stands.
  EXPECT_TRUE(record_reference(run(), "x", 0, 1, 0));
  EXPECT_FALSE(record_reference(run(), "_", 0, 1, 0));
  st().opt.xref_mode = 2;  // functions only
  EXPECT_FALSE(record_reference(run(), "y", 0, 1, 0));
  EXPECT_TRUE(record_reference(run(), "f", 1, 1, 0));
  st().opt.xref_mode = 3;
  at(2);
  // The symbol and its name copy, then its first reference fails: a symbol
  // with no reference has no entry, and nothing is recorded after it.
  store().alloc_budget.limit(2);
  EXPECT_FALSE(record_reference(run(), "z", 0, 2, 0));
  EXPECT_EQ(order(), (Strings{"f/1", "x/0", "z/0"}));
  EXPECT_FALSE(record_reference(run(), "x", 0, 2, 0));
}

// --- running out of memory ---

TEST_F(XrefStoreTest, ExhaustionIsReportedOnceAtItsListingLineAndStopsTheStore) {
  // Every line makes a new symbol (its block and name copy) and a reference:
  // three blocks a line, so the symbol block of line 1200 is the first to fail.
  store().alloc_budget.limit(1199 * 3);
  for (unsigned line = 1; line <= 1200; ++line) offer_at(line, "v" + std::to_string(line), 0);
  EXPECT_EQ(t_.err(),
            "\n** Uh-Oh! Cross-reference storage space exhausted, listing line 1200.\n"
            "Cross-reference will be incomplete.\n");
  EXPECT_EQ(st().diag.signed_count(), 1);
  EXPECT_EQ(st().opt.xref_mode, -3);
  EXPECT_EQ(store().xref_count, 1199u);
  EXPECT_EQ(lookup("v1200", 0), kXrefNone);

  // Nothing more comes in, and nothing more is said, while the mode is negative.
  store().alloc_budget.limit(-1);
  offer_at(1201, "v1", 0);
  offer("w", 1);
  EXPECT_EQ(store().xref_count, 1199u);
  EXPECT_EQ(refs("v1", 0), Strings{"1/A.C:1 p1 -"});
  EXPECT_EQ(st().diag.signed_count(), 1);

  // A later -C starts collecting again.
  st().opt.xref_mode = 3;
  offer_at(1202, "v1", 0);
  EXPECT_EQ(refs("v1", 0), (Strings{"1/A.C:1 p1 -", "1202/A.C:1202 p1 -"}));
}

TEST_F(XrefStoreTest, SymbolWhoseNameCopyFailsIsNotLinked) {
  store().alloc_budget.limit(1);  // the block, then the name copy fails
  offer("x", 0);
  EXPECT_EQ(store().xref_head, kXrefNone);
  EXPECT_EQ(store().xref_count, 0u);
  EXPECT_EQ(st().diag.signed_count(), 1);
}

TEST_F(XrefStoreTest, SymbolWhoseFirstReferenceFailsStaysWithoutReferences) {
  store().alloc_budget.limit(2);
  offer("x", 0);
  EXPECT_EQ(order(), Strings{"x/0"});
  EXPECT_EQ(refs("x", 0), Strings{});
  EXPECT_EQ(st().opt.xref_mode, -3);
}

TEST_F(XrefStoreTest, FailedCopiesOfNamesLeaveNoneAndSayNothingWhileTheModeIsZero) {
  st().opt.xref_mode = 0;
  store().alloc_budget.limit(0);
  enter_file("B.C");
  renew_xref_function_name(run(), "g");
  EXPECT_EQ(store().xref_file_name, kXrefNone);
  EXPECT_EQ(store().xref_function_name, kXrefNone);
  EXPECT_EQ(t_.err(), "");
  EXPECT_EQ(st().diag.signed_count(), 0);
  EXPECT_EQ(st().opt.xref_mode, 0);
  // A text already held needs no new copy.
  enter_file("A.C");
  EXPECT_STREQ(xref_file_text(store(), store().xref_file_name), "A.C");
}

TEST_F(XrefStoreTest, ReleaseEmptiesTheStoreForReuse) {
  offer("x", 0);
  offer("f", 1);
  release_xref_store(run());
  EXPECT_EQ(order(), Strings{});
  offer_at(2, "y", 0);
  EXPECT_EQ(order(), Strings{"y/0"});
  EXPECT_EQ(refs("y", 0), Strings{"2/A.C:2 p1 -"});
}

}  // namespace
