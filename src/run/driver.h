// The run driver: the argument walk, the copies, the tallies, the global
// cross-reference at the end, the final message and the exit status.
#pragma once

#include <string>
#include <vector>

#include "platform/wildcard.h"
#include "run/listing.h"

struct Run;

// What an argument is in the walk of the command line.
enum class ArgumentRole {
  kNone,           // "--", or an option that counts only as a whole argument
  kMaybeSwitches,  // typed before "--": switches when it begins with "-" (split_switches decides)
  kFile,           // a file name: a wildcard's match, "-", or anything behind "--"
};

// The role of the argument, with "--" seen so far in switches_ended (set
// when the argument is that "--"), and for a file (or a typed argument that
// may be one) how it names its file.
ArgumentRole argument_role(const CommandArgument& arg, bool& switches_ended, FileArgument& kind);

// Splits an argument that begins with '-' into its switches (each starts at
// a '-' of its own: "-H-G", "-CVF-I") and hands each to parse_switch. Gives
// true when the argument is a file name: it does not begin with '-',
// whatever else it holds.
bool split_switches(Run& run, const std::string& arg);

// Runs the program over the (already expanded) arguments, the program name
// excluded. Gives the exit status. Besides switches and file names, some
// typed arguments mean something only as whole arguments (see the table of
// the --help text in run/switches): "--" ends the switches (every later
// argument is a file name), "-" lists standard input, and before any "--"
// "--quiet" leaves only warnings and errors on the message stream,
// "--pdf" makes the run one PDF, "--profile=NAME" reads the profile NAME in
// place of the configuration search, and "--help" and "--version" answer
// and end the run. A name from the wildcard expansion is always a file
// name.
int run_command_line(Run& run, const std::vector<CommandArgument>& args);

// The same over typed arguments (none from a wildcard expansion).
int run_arguments(Run& run, const std::vector<std::string>& args);

// run_command_line, with an exhausted heap caught: the report of it (see
// report_out_of_memory) ends the run with status 3. Gives the exit status.
int run_guarded(Run& run, const std::vector<CommandArgument>& args);

// "Out of memory, listing line N." (class Uh-Oh), then the end of the run
// with status 3. Writing the message needs no heap.
void report_out_of_memory(Run& run);

// The program: wildcard expansion, then the run. Gives the exit status.
int run_main(int argc, char** argv);
