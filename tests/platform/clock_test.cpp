// The run date: the UTC date of SOURCE_DATE_EPOCH when it holds a whole
// number of seconds, else the local date of the system clock.

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/test_run.h"

namespace {

bool same(const RunDate& a, const RunDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

RunDate local_today() {
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  return RunDate{t->tm_year + 1900, t->tm_mon + 1, t->tm_mday};
}

struct EpochCase {
  const char* value;
  RunDate date;
};

class ClockEpoch : public ::testing::TestWithParam<EpochCase> {};

TEST_P(ClockEpoch, GivesTheUtcDateOfTheInstant) {
  ScopedEnv tz("TZ", "TST-14");  // fourteen hours ahead of UTC
  tzset();
  ScopedEnv epoch("SOURCE_DATE_EPOCH", GetParam().value);
  const RunDate d = read_run_date();
  EXPECT_EQ(d.year, GetParam().date.year) << GetParam().value;
  EXPECT_EQ(d.month, GetParam().date.month) << GetParam().value;
  EXPECT_EQ(d.day, GetParam().date.day) << GetParam().value;
}

// Every instant from 10:00 UTC on would be a day later in the zone set.
// 1988-02-29 is day 6633 after 1970-01-01 (18 years of 365 days, leap days
// in 1972, 76, 80 and 84, and 59 days into 1988): 6633 * 86400 = 573091200.
INSTANTIATE_TEST_SUITE_P(Instants, ClockEpoch,
                         ::testing::Values(EpochCase{"0", {1970, 1, 1}},
                                           EpochCase{"573091200", {1988, 2, 29}},
                                           EpochCase{"573177599", {1988, 2, 29}},
                                           EpochCase{"573177600", {1988, 3, 1}},
                                           EpochCase{"0000086399", {1970, 1, 1}},
                                           EpochCase{"946684800", {2000, 1, 1}}));

class ClockFallback : public ::testing::TestWithParam<const char*> {};

TEST_P(ClockFallback, NotAWholeNumberLeavesTheDateToTheClock) {
  ScopedEnv epoch("SOURCE_DATE_EPOCH", GetParam());
  // Read the clock around the call, so that a midnight in between cannot
  // fail the test.
  const RunDate before = local_today();
  const RunDate d = read_run_date();
  const RunDate after = local_today();
  EXPECT_TRUE(same(d, before) || same(d, after)) << (GetParam() ? GetParam() : "(unset)");
}

INSTANTIATE_TEST_SUITE_P(Values, ClockFallback,
                         ::testing::Values(nullptr, "", "yesterday", "573091200x", "-1", " 5",
                                           "+5", "1.5", "1e9", "99999999999999999999999999",
                                           "99999999999999999", "67768000000000000"));

struct VerdictCase {
  const char* value;  // nullptr: unset
  EpochUse use;
};

class ClockVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(ClockVerdict, SaysWhatBecameOfTheVariable) {
  ScopedEnv epoch("SOURCE_DATE_EPOCH", GetParam().value);
  EpochUse use = EpochUse::kUsed;
  read_run_date(&use);
  EXPECT_EQ(static_cast<int>(use), static_cast<int>(GetParam().use))
      << (GetParam().value ? GetParam().value : "(unset)");
}

// 67768000000000000 s is in a year past INT_MAX: gmtime can hold it (its
// tm_year is above INT_MAX - 1900), the year itself does not fit an int. 1e17 s is
// past what gmtime holds, and 2^63 past what time_t holds.
INSTANTIATE_TEST_SUITE_P(Values, ClockVerdict,
                         ::testing::Values(VerdictCase{nullptr, EpochUse::kUnset},
                                           VerdictCase{"", EpochUse::kUnset},
                                           VerdictCase{"0", EpochUse::kUsed},
                                           VerdictCase{"567993600", EpochUse::kUsed},
                                           VerdictCase{"abc", EpochUse::kMalformed},
                                           VerdictCase{"-1", EpochUse::kMalformed},
                                           VerdictCase{"1e9", EpochUse::kMalformed},
                                           VerdictCase{" 5", EpochUse::kMalformed},
                                           VerdictCase{"99999999999999999999x", EpochUse::kMalformed},
                                           VerdictCase{"67768000000000000", EpochUse::kOutOfRange},
                                           VerdictCase{"100000000000000000", EpochUse::kOutOfRange},
                                           VerdictCase{"9223372036854775808", EpochUse::kOutOfRange},
                                           VerdictCase{"99999999999999999999999999", EpochUse::kOutOfRange}));

// 1984-12-31 23:59:59 and 1985-01-01 00:00:00 UTC.
std::int64_t end_of_1984() { return 473385599; }
std::int64_t start_of_1985() { return 473385600; }

TEST(ClockNotSet, OnlyTheSystemClockBefore1985IsAFault) {
  ScopedEnv tz("TZ", "UTC0");
  tzset();
  struct Case {
    const char* epoch;  // nullptr: unset
    ClockReading clock;
    RunDate date;
    bool fault;
  };
  const Case cases[] = {
      {nullptr, end_of_1984, {1984, 12, 31}, true},
      {nullptr, start_of_1985, {1985, 1, 1}, false},
      // A malformed variable leaves the date to the clock, and its fault.
      {"abc", end_of_1984, {1984, 12, 31}, true},
      // A date the variable gives is the user's, whatever its year.
      {"0", end_of_1984, {1970, 1, 1}, false},
      {"473385599", start_of_1985, {1984, 12, 31}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epoch ? c.epoch : "(unset)");
    ScopedEnv epoch("SOURCE_DATE_EPOCH", c.epoch);
    EpochUse use = EpochUse::kUnset;
    const RunDate d = read_run_date(&use, c.clock);
    EXPECT_TRUE(same(d, c.date)) << d.year << "-" << d.month << "-" << d.day;
    EXPECT_EQ(clock_not_set(d, use), c.fault);
  }
}

}  // namespace

namespace {

TEST(ClockInstant, GivesTheTimeOfDayAndTheClocksOffset) {
  ScopedEnv tz("TZ", "TST-14");  // fourteen hours ahead of UTC
  tzset();
  {
    // 567993600 is 1988-01-01 00:00:00 UTC; 3661 s later is 01:01:01, in
    // UTC whatever the zone.
    ScopedEnv epoch("SOURCE_DATE_EPOCH", "567997261");
    const RunDate d = read_run_date();
    EXPECT_EQ(d.hour * 10000 + d.minute * 100 + d.second, 10101);
    EXPECT_EQ(d.utc_offset_seconds, 0);
  }
  ScopedEnv epoch("SOURCE_DATE_EPOCH", nullptr);
  EXPECT_EQ(read_run_date().utc_offset_seconds, 14 * 3600);
}

TEST(ClockInstant, AYearPastTheLatestAskedForIsOutOfRange) {
  struct Case {
    const char* value;
    int latest_year;
    EpochUse use;
    int year;  // when used
  };
  // 253402300800 s is 10000-01-01 00:00:00 UTC (2932897 days: 8030 years
  // of 365 days and 1947 leap days after 1970-01-01).
  const Case cases[] = {
      {"253402300799", 9999, EpochUse::kUsed, 9999},
      {"253402300800", 9999, EpochUse::kOutOfRange, 0},
      {"253402300800", 2147483647, EpochUse::kUsed, 10000},
      {"67767976233316800", 9999, EpochUse::kOutOfRange, 0},
  };
  for (const Case& c : cases) {
    ScopedEnv epoch("SOURCE_DATE_EPOCH", c.value);
    EpochUse use = EpochUse::kUnset;
    const RunDate d = read_run_date(&use, nullptr, c.latest_year);
    EXPECT_EQ(static_cast<int>(use), static_cast<int>(c.use)) << c.value << " " << c.latest_year;
    if (c.use == EpochUse::kUsed) {
      EXPECT_EQ(d.year, c.year) << c.value;
    }
  }
}

}  // namespace
