/*
 * Checks that decimal::format writes an unsigned value's digits and returns their count, and that
 * decimal::length gives the same count from the value alone.
 */
#include "output/decimal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Decimal, DigitsAtEveryLengthAndEdge) {
  const struct {
    unsigned value;
    const char* text;
  } cases[] = {
      {0, "0"},           {7, "7"},           {10, "10"},          {99, "99"},
      {100, "100"},       {909, "909"},       {1000, "1000"},      {65535, "65535"},
      {100000, "100000"}, {1234567, "1234567"}, {4294967295u, "4294967295"},
  };
  for (const auto& c : cases) {
    char buf[16];
    // The fill exposes a terminating zero as well as a stray digit: 4294967295 takes buf[0] to
    // buf[9], so buf[10] must still be 'x'.
    std::memset(buf, 'x', sizeof buf);
    const int n = decimal::format(buf, c.value);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), c.text) << c.value;
    EXPECT_EQ(decimal::length(c.value), n) << c.value;
    // Nothing is written behind the digits.
    EXPECT_EQ(buf[n], 'x') << c.value;
  }
}

}  // namespace
