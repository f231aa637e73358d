// The run date: the local date of the system clock, or, when the variable
// SOURCE_DATE_EPOCH holds a whole number of seconds, the UTC date of that
// instant (reproducible listings, and testable ones).
#pragma once

struct RunDate {
  int year;   // e.g. 1988
  int month;  // 1..12
  int day;    // 1..31
};

// Reads the date now. SOURCE_DATE_EPOCH counts only when it is digits and
// nothing else and its instant has a calendar date; otherwise the clock
// decides. Never fails: an unreadable clock gives the epoch (1970-01-01).
RunDate read_run_date();
