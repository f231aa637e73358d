// The command-line switches and the usage text.
#pragma once

struct Run;

// Interprets one switch: text starts at the switch letter and runs to the end
// of the argument; on is 0 for a negated switch ("-!"). An unrecognized
// switch reports and ends the run (run.ended).
void parse_switch(Run& run, const char* text, int on);

// Writes the usage text to the listing stream and ends the run with status 0.
void print_usage(Run& run);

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
