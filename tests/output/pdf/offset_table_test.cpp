#include "output/pdf/offset_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Fills a table with entries whose values follow from their index, sets
// some of them again long after their block was made (as an object
// reserved early and written late is), and reads them back in order.
std::vector<std::uint64_t> fill_and_read(OffsetTable& t, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) {
    EXPECT_EQ(t.add(), i);
    if (i % 3 != 0) t.set(i, 1000 + 7ull * i);
  }
  for (std::uint32_t i = 0; i < n; i += 3) t.set(i, (1ull << 40) + i);  // beyond 32 bits
  std::vector<std::uint64_t> got;
  EXPECT_TRUE(t.for_each([&](std::uint64_t v) { got.push_back(v); }));
  return got;
}

void expect_values(const std::vector<std::uint64_t>& got, std::uint32_t n) {
  ASSERT_EQ(got.size(), n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint64_t want = i % 3 == 0 ? (1ull << 40) + i : 1000 + 7ull * i;
    ASSERT_EQ(got[i], want) << "entry " << i;
  }
}

TEST(OffsetTable, OlderBlocksWaitInAFileAndComeBackInOrder) {
  // Three and a half blocks with one kept in memory: the first three go to
  // the file, and every one of them is mended there afterwards.
  OffsetTable t(1);
  const std::uint32_t n = OffsetTable::kBlockEntries * 3 + OffsetTable::kBlockEntries / 2;
  expect_values(fill_and_read(t, n), n);
  EXPECT_TRUE(t.spilled());
  EXPECT_FALSE(t.failed());
}

TEST(OffsetTable, ASmallTableStaysInMemory) {
  OffsetTable t(4);
  const std::uint32_t n = OffsetTable::kBlockEntries * 2 + 5;
  expect_values(fill_and_read(t, n), n);
  EXPECT_FALSE(t.spilled());
}

TEST(OffsetTable, WithoutAPlaceForTheFileEveryBlockStays) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", "/nonexistent/tarvo-no-such-directory", 1);
  OffsetTable t(1);
  const std::uint32_t n = OffsetTable::kBlockEntries * 3;
  expect_values(fill_and_read(t, n), n);
  EXPECT_FALSE(t.spilled());
  EXPECT_FALSE(t.failed());
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST(OffsetTable, AnEmptyTableVisitsNothing) {
  OffsetTable t;
  int visits = 0;
  EXPECT_TRUE(t.for_each([&](std::uint64_t) { ++visits; }));
  EXPECT_EQ(visits, 0);
  EXPECT_EQ(t.size(), 0u);
}

}  // namespace
