// The command-line switches and the usage text.
#pragma once

#include <string>

struct Run;

// Interprets one switch: text starts at the switch letter and runs to the end
// of the argument; on is 0 for a negated switch ("-!"). An unrecognized
// switch reports and ends the run (run.ended).
void parse_switch(Run& run, const char* text, int on);

// Writes the usage text to the listing stream and ends the run with status 0.
void print_usage(Run& run);

// The arguments that mean something only as whole arguments (before any
// "--"; "-" behind it too), in the order --help shows them. consumed: the
// run reads it before it walks the arguments, and the walk passes over it.
// A name ending in '=' takes a value (shown as value_name) in the same
// argument. The help lines follow the name, one per row.
struct WholeArgumentOption {
  const char* name;
  const char* value_name;  // "" for an option without a value
  bool consumed;
  const char* help[2];  // the second row may be nullptr
};
extern const WholeArgumentOption kWholeArgumentOptions[];
extern const int kWholeArgumentOptionCount;

// Whether the argument is a whole-argument option that the walk of the
// arguments passes over (see consumed above).
bool is_consumed_option(const std::string& arg);

// Writes the usage text, then the whole command line: the whole-argument
// options, the exit statuses and where the profiles are (profile_dir, ""
// when none were found). Ends the run with status 0.
void print_help(Run& run, const std::string& profile_dir);

// The option setters.
void set_option_defaults(Run& run);
void set_copies(Run& run, int n);
void set_suppress_source(Run& run, int on);
void set_list_includes(Run& run, int on);
void set_highlight(Run& run, int on);
void set_brace_graph(Run& run, int on);
void set_xref_mode(Run& run, int mode);
// 1..4 turn one page flag on; any other code turns all four off.
void set_page_flag(Run& run, int code);
