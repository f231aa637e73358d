// The run date: the local date of the system clock, or, when the variable
// SOURCE_DATE_EPOCH holds a whole number of seconds, the UTC date of that
// instant (reproducible listings, and testable ones).
#pragma once

#include <climits>
#include <cstdint>

struct RunDate {
  int year;   // e.g. 1988
  int month;  // 1..12
  int day;    // 1..31
  // The time of day, and how far the clock's local time is ahead of UTC
  // (0 for SOURCE_DATE_EPOCH's instant, which is in UTC).
  int hour = 0, minute = 0, second = 0;
  long utc_offset_seconds = 0;
};

// What became of SOURCE_DATE_EPOCH when the date was read.
enum class EpochUse {
  kUnset,       // not set, or set to the empty text: the clock decides
  kUsed,        // the date is the instant's
  kMalformed,   // not digits and nothing else (a sign, a blank, a point): the clock decides
  kOutOfRange,  // digits, but no instant with a calendar date a year can hold: the clock decides
};

// The system clock's reading, seconds since 1970 (-1 when it cannot be
// read); a test hands in a clock of its own.
using ClockReading = std::int64_t (*)();

// Reads the date now. SOURCE_DATE_EPOCH counts only when it is digits and
// nothing else and its instant has a calendar date whose year fits an int
// and is at most latest_year (a PDF's dates have four digits); otherwise
// the clock decides (clock, or the system clock when null), and use (when
// given) says why. Never fails: an unreadable clock gives the epoch
// (1970-01-01).
RunDate read_run_date(EpochUse* use = nullptr, ClockReading clock = nullptr, int latest_year = INT_MAX);

// Whether the date is that of a system clock that was never set: a year
// before 1985 that the clock gave. A date that SOURCE_DATE_EPOCH gave (use
// kUsed) is a date the user chose, and is used as given, whatever its year.
bool clock_not_set(const RunDate& date, EpochUse use);
