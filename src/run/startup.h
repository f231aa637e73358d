// The start-up of a run: the option defaults, the configuration file and
// the filter file, before the first argument is looked at. Settings are
// written here and nowhere else; the run reads them as they are left.
#pragma once

#include <string>

struct Run;
struct ConfigKeyword;

// Reads the named file against the table into run.set with the run's
// configuration reader, messages to run.err (see load_config in
// config/settings.h). Gives 1 when the whole file was read without error.
int load_config(Run& run, const char* file_name, const ConfigKeyword* table, bool report_open_failure);

// Loads the profile that --profile named (run.profile), else TR.CNF or the
// file that TRCONFIG names (else the user's own file); warns on any failure
// to read it ("Can't find configuration file. Using defaults.") and clamps.
// A --profile that names no profile is reported ("Unknown profile NAME:
// the profiles in DIR are ...", or "Unable to open profile PATH." for a
// path) and ends the run with status 1.
void read_configuration(Run& run);

// The directory of the profiles beside the running program, "" when there
// is none (see profile_directory).
std::string installed_profile_directory();

// The start-up: option defaults, configuration, the reduction of WIDTH by
// one and LENGTH by five, then the filter file. The run may end here (an
// unknown profile: run.ended).
void prepare_run(Run& run);
