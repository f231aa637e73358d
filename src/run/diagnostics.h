// Messages and the end of a run. Every message goes to the message stream;
// the exit status is decided here, by finish_run.
#pragma once

#include <string_view>

#include "platform/program.h"

struct Run;

// Message classes: 1 "Why", 2 "How", 3 "What" (ending in '?'), 4 "Can't",
// 5 "Uh-Oh", 6 "Warning" (ending in '!'); any other value is an internal error.
// No message of the program is of class 2; report still knows its word.
enum ReportClass : int {
  kWhy = 1,
  kWhat = 3,
  kCant = 4,
  kUhOh = 5,
  kWarning = 6,
};

// Writes a line end, "** ", the class word, "?" or "!", a blank, then the
// text verbatim. Never counts an error; the caller does.
void report(Run& run, int message_class, const char* text);

// Writes "\nError: aborting Tarvo.\n" (status not 0) or "\nTarvo
// finished.\n", and ends the run: run.ended is set and every caller
// returns. The exit status is decided here, and only here: the status
// given, except that a run completed (status 0) in which a file argument
// could not be listed (run.arguments_not_listed) ends with status 2; its
// final message is still "Tarvo finished.".
void finish_run(Run& run, int status);

// The exit statuses, as finish_run (and the out-of-memory report) give them.
enum ExitStatus : int {
  kExitDone = 0,           // usage text, version, or a completed run
  kExitFatal = 1,          // the run could not go on, or its listing not be written
  kExitFileNotListed = 2,  // completed, but a file argument was not listed
  kExitOutOfMemory = 3,
};

// A progress line: format (a printf format with one %s) with the name, its
// control bytes made visible, on the message stream; nothing at all under
// --quiet (run.quiet).
void report_progress(Run& run, const char* format, std::string_view name);

// The sign-on notice on the message stream.
void print_sign_on(Run& run);

// The text with its leading space characters dropped, behind the blanks
// that centre it in 80 columns.
void write_centred_80(Run& run, const char* text);

// Hands the messages collected so far on (the message stream is flushed).
void flush_messages(Run& run);

// Counts one error of the listing; abandon ends the listing.
void count_error(Run& run, bool abandon);
