// The run context: the one ListingState, the one Settings, the two streams
// every routine writes to, and the output side of the listing (its device,
// the page engine's state and the page headings). The program uses standard output and standard error; a test builds
// its own Run over memory streams (listing_to).
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "config/settings.h"
#include "platform/clock.h"
#include "platform/file_identity.h"
#include "output/listing_output.h"
#include "run/state.h"

// Told each time a listing hands its messages on (flush_messages): a
// listing made ahead of its turn notes the place, so that the messages go
// out there when the listing's turn comes.
class MessageFlushes {
 public:
  virtual ~MessageFlushes() = default;
  virtual void flushed() = 0;
};

// A field that a listing reads but does not set for itself (the settings,
// the output's identity, --quiet, the clock) is handed to every listing made
// ahead of its turn on another thread: see ListingPool::Impl::make.
struct Run {
  ListingState st;
  // Loaded at start-up (prepare_run); read-only afterwards.
  Settings set = default_settings();
  std::FILE* out = stdout;  // the listing's stream (and the usage text)
  std::FILE* err = stderr;  // every message
  // The file the listing goes to, when it is a regular file: no source or
  // include file may be that file (a listing appended to its own source
  // would grow without end).
  std::optional<FileId> listing_identity;

  // The printer device over `out`, the writer every listing write goes
  // through (to the printer device unless another one is put in its place),
  // the page engine's state and the headings.
  ListingOutput output{stdout, set};

  // At most this many threads list at once (--jobs, TARVO_JOBS); 1 lists
  // on this thread alone, starting none. The program sets it to the
  // processors it may use; a Run made by a test lists on one.
  int jobs = 1;
  // See MessageFlushes; null for the run's own message stream.
  MessageFlushes* flushes = nullptr;

  // Set by finish_run (and print_usage): the run is over and every caller
  // returns at once; exit_status is what the process ends with.
  bool ended = false;
  int exit_status = 0;
  // --profile=NAME: the profile read in place of the configuration search
  // (an installed profile's name, or a path when it holds a '/').
  std::optional<std::string> profile;
  // The system clock the run date is read from (null: the system's own);
  // a test sets a clock of its own.
  ClockReading clock = nullptr;
  // --quiet: standard error holds only warnings and errors (with their
  // tallies); no sign-on, progress lines, BEL or final "finished" line.
  bool quiet = false;
  // File arguments of which nothing could be listed or whose listing was
  // abandoned (not found, not readable, a read error, the output itself):
  // a run that otherwise completes ends with status 2 (see finish_run).
  int arguments_not_listed = 0;

  // Sends the listing (from now on) to another stream.
  void listing_to(std::FILE* stream) {
    out = stream;
    output.text_device.rebind(stream);
  }
};
