#include "platform/clock.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// SOURCE_DATE_EPOCH as a whole number of seconds: digits only, nothing
// else, and small enough for time_t. False for anything else, which leaves
// the date to the clock.
bool epoch_from_env(std::time_t& out) {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (!text || !*text) return false;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::time_t>::max());
  std::uint64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    const unsigned digit = static_cast<unsigned>(*p - '0');
    if (value > (kMax - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = static_cast<std::time_t>(value);
  return true;
}

RunDate from_tm(const std::tm& t) { return RunDate{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday}; }

}  // namespace

RunDate read_run_date() {
  std::time_t instant = 0;
  // The program has one thread, so the static results of gmtime and
  // localtime are safe to read right away.
  if (epoch_from_env(instant)) {
    if (const std::tm* t = std::gmtime(&instant)) return from_tm(*t);
    // An instant past the years that tm can hold: the clock decides.
  }
  instant = std::time(nullptr);
  if (instant == static_cast<std::time_t>(-1)) instant = 0;
  if (const std::tm* t = std::localtime(&instant)) return from_tm(*t);
  return RunDate{1970, 1, 1};
}
