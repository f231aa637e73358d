#include "run/switches.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "config/profiles.h"
#include "platform/visible_text.h"
#include "run/context.h"
#include "run/diagnostics.h"

namespace {

int upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }

// Ends the run for a switch that is not understood, showing the switch's own
// characters from its letter up to the next '-'.
void unrecognized(Run& run, const char* text) {
  report(run, kWhat, "Unrecognized command line switch: -");
  std::fputs(visible_text(std::string_view(text, std::strcspn(text, "-"))).c_str(), run.err);
  finish_run(run, kExitFatal);
}

// The sub-letters of -C: V sets bit 1 (variables and constants), F bit 2
// (functions), G the global cross-reference; the first other character ends
// them. No bit set means both.
void parse_xref_letters(Run& run, const char* text) {
  int mode = 0;
  for (const char* p = text + 1;; ++p) {
    const int c = upper(*p);
    if (c == 'V')
      mode |= 1;
    else if (c == 'F')
      mode |= 2;
    else if (c == 'G')
      run.st.opt.xref_global = true;
    else
      break;
  }
  set_xref_mode(run, mode == 0 ? 3 : mode);
}

// -Pta: the time letter B (1) or A (2), then the action letter I (include)
// or F (function, codes 3 and 4).
void parse_page_letters(Run& run, const char* text) {
  int time = 0;
  switch (upper(text[1])) {
    case 'B': time = 1; break;
    case 'A': time = 2; break;
    default: unrecognized(run, text); return;
  }
  switch (upper(text[2])) {
    case 'I': set_page_flag(run, time); break;
    case 'F': set_page_flag(run, time + 2); break;
    default: unrecognized(run, text); return;
  }
}

}  // namespace

void parse_switch(Run& run, const char* text, int on) {
  const int letter = upper(text[0]);
  if (letter >= '1' && letter <= '9') {
    set_copies(run, letter - '0');
    return;
  }
  switch (letter) {
    case 'C':
      if (on)
        parse_xref_letters(run, text);
      else
        set_xref_mode(run, 0);
      return;
    case 'G': set_brace_graph(run, on); return;
    case 'H': set_highlight(run, on); return;
    case 'I': set_list_includes(run, on); return;
    case 'S': set_suppress_source(run, on); return;
    case 'P':
      if (on)
        parse_page_letters(run, text);
      else
        set_page_flag(run, 0);
      return;
    default: unrecognized(run, text); return;
  }
}

void print_usage(Run& run) {
  // The lines of the usage text, in order, each followed by a line feed.
  static constexpr const char* kLines[] = {
      ", for line printers.\n",
      "To execute:",
  };
  static constexpr const char* kSwitchLines[] = {
      "\n\t{...} means optional argument repeated 0 or more times.\n",
      "     ufn:\t.C extension assumed.",
      "switches:\t(case insensitive)",
      "\t-n\twhere n in [1..9]: Print n copies. Default: -1",
      "\t-Pta\twhere (t)ime in ['N','B','A'] and (a)ction in ['I','F']:",
      "\t\tForce a new page Never/Before/After an Include/Function.",
      "\t\tDefault: -!P (don't force pages)",
      "\t-Cnnn\twhere n in ['','F','V','G']: Cross-reference Functions and/or",
      "\t\tVariables/constants, Globally. -C and -CVF are equivalent.",
      "\t\tDefault: -!C (don't cross-reference)",
      "\t-I\tInitially list include files. Default: -I (list include files)",
      "\t-S\tInitially suppress listing of source. Default: -!S (list)",
      "\t-H\tHighlight C keywords. Default: -!H (don't highlight keywords)",
      "\t-G\tGraphically connect { } pairs. Default: -!G (don't connect)",
  };
  // The usage text follows whatever the listing wrote before it.
  run.output.listing.flush();
  std::FILE* out = run.out;
  std::fprintf(out, "\n%s C source lister version %s", kProgramName, kVersion);
  for (const char* line : kLines) {
    std::fputs(line, out);
    std::fputc('\n', out);
  }
  std::fprintf(out, "\t%s {-switch} ufn {{-switch} ufn} >dest\n", "TR");
  for (const char* line : kSwitchLines) {
    std::fputs(line, out);
    std::fputc('\n', out);
  }
  run.ended = true;
  run.exit_status = 0;
}

// The whole-argument options. A new one is one more row here: --help shows
// it, and the argument walk passes over it when it is consumed. Each help
// row stands at column 24 and ends by column 80.
const WholeArgumentOption kWholeArgumentOptions[] = {
    {"--pdf", "", true, {"Write the run as one PDF document on standard output.", nullptr}},
    {"--html", "", true, {"Write the run as one HTML document on standard output.", nullptr}},
    {"--2up", "", true, {"With --pdf, two listing pages on each sheet of paper.", nullptr}},
    {"--quiet", "", true, {"Only warnings and errors on standard error.", nullptr}},
    {"--profile=", "NAME", true,
     {"Read the profile NAME (a file when NAME holds a /)", "in place of TR.CNF, TRCONFIG and the user's file."}},
    {"--jobs=", "N", true,
     {"List on N threads (default: every processor the run", "may use, or TARVO_JOBS); the listing is the same."}},
    {"--", "", false, {"Every later argument is a file name.", nullptr}},
    {"-", "", false, {"List standard input as STDIN (also behind --).", nullptr}},
    {"--help", "", true, {"Print this text.", nullptr}},
    {"--version", "", true, {"Print the version.", nullptr}},
};
const int kWholeArgumentOptionCount = static_cast<int>(std::size(kWholeArgumentOptions));

bool is_consumed_option(const std::string& arg) {
  for (const WholeArgumentOption& o : kWholeArgumentOptions) {
    if (!o.consumed) continue;
    if (o.value_name[0] != '\0' ? arg.starts_with(o.name) : arg == o.name) return true;
  }
  return false;
}

void print_help(Run& run, const std::string& profile_dir) {
  print_usage(run);
  std::FILE* out = run.out;
  std::fputs("\nWhole arguments (before any --):\n", out);
  for (const WholeArgumentOption& o : kWholeArgumentOptions) {
    // The help stands at column 24: two tabs behind a short name, one
    // behind a longer one.
    const std::size_t shown = std::strlen(o.name) + std::strlen(o.value_name);
    std::fprintf(out, "\t%s%s%s%s\n", o.name, o.value_name, shown < 8 ? "\t\t" : "\t", o.help[0]);
    if (o.help[1]) std::fprintf(out, "\t\t\t%s\n", o.help[1]);
  }
  std::fputs("An argument is a group of switches only when it begins with -;\n"
             "every other argument is a file name, whatever it holds.\n"
             "\nExit status:\n"
             "\t0\tEvery file argument was listed (also with errors in a listing).\n"
             "\t2\tA file argument could not be listed; the run went on.\n"
             "\t1\tThe run could not go on, or its listing could not be written.\n"
             "\t3\tMemory ran out.\n",
             out);
  if (profile_dir.empty()) {
    std::fputs("\nProfiles (--profile=NAME): none beside the program (share/tarvo/profiles).\n", out);
    return;
  }
  // The directory stands on a line of its own: a path may be of any length,
  // and every other row of the text fits 80 columns.
  std::fprintf(out, "\nProfiles (--profile=NAME), in\n  %s\n\t", visible_text(profile_dir).c_str());
  const std::vector<std::string> names = profile_names(profile_dir);
  for (std::size_t i = 0; i < names.size(); ++i)
    std::fprintf(out, "%s%s", i == 0 ? "" : " ", visible_text(names[i]).c_str());
  std::fputs(names.empty() ? "(none)\n" : "\n", out);
}

void set_option_defaults(Run& run) {
  RunOptions& o = run.st.opt;
  o.copies = 1;
  set_page_flag(run, 0);
  o.opt_highlight = false;
  o.opt_brace_graph = false;
  o.xref_mode = 0;
  o.opt_suppress_source = false;
  o.opt_list_includes = true;
  o.xref_global = false;
}

void set_copies(Run& run, int n) { run.st.opt.copies = n; }
void set_suppress_source(Run& run, int on) { run.st.opt.opt_suppress_source = on; }
void set_list_includes(Run& run, int on) { run.st.opt.opt_list_includes = on; }
void set_highlight(Run& run, int on) { run.st.opt.opt_highlight = on; }
void set_brace_graph(Run& run, int on) { run.st.opt.opt_brace_graph = on; }
void set_xref_mode(Run& run, int mode) { run.st.opt.xref_mode = mode; }

void set_page_flag(Run& run, int code) {
  RunOptions& o = run.st.opt;
  switch (code) {
    case 1: o.page_before_include = true; break;
    case 2: o.page_after_include = true; break;
    case 3: o.page_before_function = true; break;
    case 4: o.page_after_function = true; break;
    default:
      o.page_before_include = o.page_after_include = false;
      o.page_before_function = o.page_after_function = false;
      break;
  }
}
