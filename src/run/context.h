// The run context: the one ListingState, the one Settings, and the two
// streams every routine writes to. The program uses standard output and
// standard error; a test builds its own Run over memory streams.
#pragma once

#include <cstdio>

#include "config/settings.h"
#include "platform/file_identity.h"
#include "run/state.h"

struct Run {
  ListingState st;
  Settings set = default_settings();
  std::FILE* out = stdout;  // the listing (and the usage text)
  std::FILE* err = stderr;  // every message
  // The file the listing goes to, when it is a regular file: no source or
  // include file may be that file (a listing appended to its own source
  // would grow without end).
  FileIdentity listing_identity;

  // Set by finish_run (and print_usage): the run is over and every caller
  // returns at once; exit_status is what the process ends with.
  bool ended = false;
  int exit_status = 0;
};
