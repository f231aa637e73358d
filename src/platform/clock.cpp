#include "platform/clock.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// SOURCE_DATE_EPOCH as a whole number of seconds: digits only, nothing
// else, and small enough for time_t. Anything else leaves the date to the
// clock, and the verdict says which way the text failed.
EpochUse epoch_from_env(std::time_t& out) {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (!text || !*text) return EpochUse::kUnset;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::time_t>::max());
  std::uint64_t value = 0;
  bool too_large = false;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return EpochUse::kMalformed;
    const unsigned digit = static_cast<unsigned>(*p - '0');
    // Past time_t the digits are still read, so that a malformed tail is
    // told apart from a number that is merely too large.
    if (too_large || value > (kMax - digit) / 10) {
      too_large = true;
      continue;
    }
    value = value * 10 + digit;
  }
  if (too_large) return EpochUse::kOutOfRange;
  out = static_cast<std::time_t>(value);
  return EpochUse::kUsed;
}

// The date and time of a broken-down time; false when its year does not
// fit an int (tm counts years from 1900, so the last 1900 years tm can
// hold overflow) or lies past latest_year.
bool from_tm(const std::tm& t, int latest_year, RunDate& out) {
  if (t.tm_year > INT_MAX - 1900 || t.tm_year + 1900 > latest_year) return false;
  out = RunDate{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0};
  return true;
}

}  // namespace

RunDate read_run_date(EpochUse* use, ClockReading clock, int latest_year) {
  std::time_t instant = 0;
  RunDate date{1970, 1, 1};
  EpochUse verdict = epoch_from_env(instant);
  // Listings made on several threads read the date each: the reentrant
  // forms, which fill a record of the caller's.
  std::tm broken{};
  if (verdict == EpochUse::kUsed) {
    const std::tm* t = gmtime_r(&instant, &broken);
    if (t && from_tm(*t, latest_year, date)) {
      if (use) *use = verdict;
      return date;
    }
    // An instant past the years that tm (or the date, or the caller) can
    // hold.
    verdict = EpochUse::kOutOfRange;
  }
  if (use) *use = verdict;
  instant = clock ? static_cast<std::time_t>(clock()) : std::time(nullptr);
  if (instant == static_cast<std::time_t>(-1)) instant = 0;
  const std::tm* t = localtime_r(&instant, &broken);
  if (!t || !from_tm(*t, INT_MAX, date)) {
    date = RunDate{1970, 1, 1};
  } else {
    date.utc_offset_seconds = t->tm_gmtoff;
  }
  return date;
}

bool clock_not_set(const RunDate& date, EpochUse use) { return use != EpochUse::kUsed && date.year < 1985; }
