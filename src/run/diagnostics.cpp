#include "run/diagnostics.h"

#include <cstdio>
#include <cstring>

#include "platform/ascii.h"
#include "platform/visible_text.h"
#include "run/context.h"

namespace {

// Class words, indexed by class; classes 1 to 3 ask ("?"), the others
// exclaim ("!"). Anything outside 1..6 is a fault of the program itself.
struct ClassWord {
  const char* word;
  char mark;
};
constexpr ClassWord kClassWords[] = {
    {"Duh... Internal error", '!'},  // 0 and every value out of range
    {"Why", '?'}, {"How", '?'}, {"What", '?'},
    {"Can't", '!'}, {"Uh-Oh", '!'}, {"Warning", '!'},
};

// The notice below the sign-on's first line. Entries that begin with two
// tabs are written as they stand; every other entry is centred in 80
// columns (an entry holding two line feeds is one centred text).
constexpr const char* kNotice[] = {
    "Free software notice\n\n",
    "Tarvo is free software: you may copy, share and change it\n",
    "under the terms of the MIT License that comes with it.\n",
    "It comes with no warranty of any kind.\n\n",
    "\t\tListing:    standard output, meant for a printer or a file\n",
    "\t\tMessages:   standard error, as this notice\n",
    "\t\tSettings:   TR.CNF, or the file that TRCONFIG names\n",
    "\t\tFilter:     xfilter.tr, the names to cross-reference\n",
    "\t\tHelp:       run the program without arguments\n\n",
    "Keywords print bold with -H,\n",
    "brace pairs are joined with -G,\n",
    "and -C adds a cross-reference.\n",
    "Directives in comments set titles,\n",
    "authors and page breaks as the listing runs.\n",
    "Report a fault with the smallest source file that shows it.\n",
    "Thank you for using Tarvo.\n",
};


}  // namespace

void report(Run& run, int message_class, const char* text) {
  const ClassWord& cw =
      (message_class >= 1 && message_class <= 6) ? kClassWords[message_class] : kClassWords[0];
  std::fprintf(run.err, "\n** %s%c %s", cw.word, cw.mark, text);
}

void finish_run(Run& run, int status) {
  // A quiet run that ends well says nothing at all.
  if (status != kExitDone)
    std::fprintf(run.err, "\nError: aborting %s.\n", kProgramName);
  else if (!run.quiet)
    std::fprintf(run.err, "\n%s finished.\n", kProgramName);
  // A run that went through every argument but could not list one of them
  // must not look like a success to make or a script; a fatal end keeps
  // its own status.
  if (status == kExitDone && run.arguments_not_listed != 0) status = kExitFileNotListed;
  run.ended = true;
  run.exit_status = status;
}

void report_progress(Run& run, const char* format, std::string_view name) {
  if (run.quiet) return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::fprintf(run.err, format, visible_text(name).c_str());
#pragma GCC diagnostic pop
}

void write_centred_80(Run& run, const char* text) {
  while (ascii::is_space(*text)) ++text;
  const int len = static_cast<int>(std::strlen(text));
  if (len < 80) std::fprintf(run.err, "%*s", (80 - len) / 2, "");
  std::fputs(text, run.err);
}

void print_sign_on(Run& run) {
  std::fputc('\n', run.err);
  char first[128];
  std::snprintf(first, sizeof first, "%s version %s (c) the Tarvo authors\n\n", kProgramName,
                kVersion);
  write_centred_80(run, first);
  for (const char* line : kNotice) {
    if (line[0] == '\t' && line[1] == '\t')
      std::fputs(line, run.err);
    else
      write_centred_80(run, line);
  }
}

void flush_messages(Run& run) {
  if (run.flushes) run.flushes->flushed();
  std::fflush(run.err);
}

void count_error(Run& run, bool abandon) {
  run.st.diag.count(abandon);
}
