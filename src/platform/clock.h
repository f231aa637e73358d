// The run date: the local date of the system clock, or, when the variable
// SOURCE_DATE_EPOCH holds a whole number of seconds, the UTC date of that
// instant (reproducible listings, and testable ones).
#pragma once

#include <climits>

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

// Reads the date now. SOURCE_DATE_EPOCH counts only when it is digits and
// nothing else and its instant has a calendar date whose year fits an int
// and is at most latest_year (a PDF's dates have four digits); otherwise the
// clock decides, and use (when given) says why. Never fails: an unreadable
// clock gives the epoch (1970-01-01).
RunDate read_run_date(EpochUse* use = nullptr, int latest_year = INT_MAX);
