// The run driver: the argument walk, the copies, the tallies, the global
// cross-reference at the end, the final message and the exit status.
#pragma once

#include <string>
#include <vector>

struct Run;

// Splits an argument into its switches and hands each to parse_switch. Gives
// true when the argument is a file name (it holds no '-').
bool split_switches(Run& run, const std::string& arg);

// Runs the program over the (already expanded) arguments, the program name
// excluded. Gives the exit status.
int run_arguments(Run& run, const std::vector<std::string>& args);

// run_arguments, with an exhausted heap caught: the report of it (see
// report_out_of_memory) ends the run with status 3. Gives the exit status.
int run_guarded(Run& run, const std::vector<std::string>& args);

// "Out of memory, listing line N." (class Uh-Oh), then the end of the run
// with status 3. Writing the message needs no heap.
void report_out_of_memory(Run& run);

// The program: wildcard expansion, then the run. Gives the exit status.
int run_main(int argc, char** argv);
