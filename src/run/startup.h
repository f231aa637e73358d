// The start-up of a run: the option defaults, the configuration file and
// the filter file, before the first argument is looked at. Settings are
// written here and nowhere else; the run reads them as they are left.
#pragma once

struct Run;
struct ConfigKeyword;

// Reads the named file against the table into run.set with the run's
// configuration reader, messages to run.err (see load_config in
// config/settings.h). Gives 1 when the whole file was read without error.
int load_config(Run& run, const char* file_name, const ConfigKeyword* table, bool report_open_failure);

// Chooses TR.CNF or the file that TRCONFIG names, loads it, warns on any
// failure ("Can't find configuration file. Using defaults.") and clamps.
void read_configuration(Run& run);

// The start-up: option defaults, configuration, the reduction of WIDTH by
// one and LENGTH by five, then the filter file.
void prepare_run(Run& run);
