#include "run/startup.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>

#include "config/filter.h"
#include "config/settings.h"
#include "run/context.h"
#include "run/diagnostics.h"
#include "run/switches.h"

namespace {

// The configuration's arithmetic wraps at 16 bits.
int wrap16(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

}  // namespace

int load_config(Run& run, const char* file_name, const ConfigKeyword* table, bool report_open_failure) {
  return load_config(run.set, run.st.config, run.err, file_name, table, report_open_failure);
}

void read_configuration(Run& run) {
  // TRCONFIG names the file when it is set; its value is used whole.
  const char* named = std::getenv("TRCONFIG");
  const std::string file_name = named ? named : "TR.CNF";
  int loaded = load_config(run, file_name.c_str(), config_keywords, false);
  // A user sets the configuration once, in the user's own file; it stands
  // in for a TR.CNF that is nowhere, never for one that holds an error.
  if (!loaded && !named && run.st.config.error == kConfigNoFile) {
    const std::string user = user_config_path();
    std::error_code ec;
    if (!user.empty() && std::filesystem::is_regular_file(user, ec))
      loaded = load_config(run, user.c_str(), config_keywords, false);
  }
  if (!loaded) report(run, kWarning, "Can't find configuration file. Using defaults.\n");
  // No rollback: what was read before an error stays, and is clamped.
  clamp_settings(run.set);
}

void prepare_run(Run& run) {
  set_option_defaults(run);
  read_configuration(run);
  // The page engine works with one column and five lines less than the
  // clamped values: held WIDTH 59..199, held LENGTH at least 15.
  run.set.WIDTH = wrap16(run.set.WIDTH - 1);
  run.set.LENGTH = wrap16(run.set.LENGTH - 5);
  // The filter file is read by the first listing that cross-references
  // (begin_listing): a run without -C never pays for a large one.
}
