#include "run/startup.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>

#include "config/filter.h"
#include "config/profiles.h"
#include "config/settings.h"
#include "platform/program_location.h"
#include "platform/visible_text.h"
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

namespace {

// A --profile=NAME that names no profile ends the run, before anything is
// listed: a path that is no file, or a name that is none of the installed
// profiles, which the message lists.
void refuse_profile(Run& run, const std::string& name, const std::string& dir) {
  std::string text;
  if (name.find('/') != std::string::npos) {
    text = "Unable to open profile " + visible_text(name) + ".";
    report(run, kCant, text.c_str());
    finish_run(run, kExitFatal);
    return;
  }
  text = "Unknown profile " + visible_text(name) + ": ";
  const std::vector<std::string> names = profile_names(dir);
  if (dir.empty()) {
    text += "no profiles are installed beside the program (share/tarvo/profiles).";
  } else if (names.empty()) {
    text += visible_text(dir) + " holds no profiles.";
  } else {
    text += "the profiles in " + visible_text(dir) + " are ";
    for (std::size_t i = 0; i < names.size(); ++i)
      text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + visible_text(names[i]);
    text += ".";
  }
  report(run, kWhat, text.c_str());
  finish_run(run, kExitFatal);
}

}  // namespace

std::string installed_profile_directory() { return profile_directory(program_directory()); }

namespace {

// The configuration the search finds: TR.CNF, or the file that TRCONFIG
// names, else the user's own file. Gives 1 when one was read whole.
int load_found_configuration(Run& run) {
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
  return loaded;
}

}  // namespace

void read_configuration(Run& run) {
  int loaded = 0;
  if (run.profile) {
    // A profile named on the command line stands in for the whole search.
    const std::string dir = installed_profile_directory();
    const std::string path = profile_path(*run.profile, dir);
    if (path.empty()) {
      refuse_profile(run, *run.profile, dir);
      return;
    }
    loaded = load_config(run, path.c_str(), config_keywords, false);
  } else {
    loaded = load_found_configuration(run);
  }
  if (!loaded) report(run, kWarning, "Can't find configuration file. Using defaults.\n");
  // No rollback: what was read before an error stays, and is clamped.
  clamp_settings(run.set);
}

void prepare_run(Run& run) {
  set_option_defaults(run);
  read_configuration(run);
  if (run.ended) return;
  // The page engine works with one column and five lines less than the
  // clamped values: held WIDTH 59..199, held LENGTH at least 15.
  run.set.WIDTH = wrap16(run.set.WIDTH - 1);
  run.set.LENGTH = wrap16(run.set.LENGTH - 5);
  // The filter file is read by the first listing that cross-references
  // (begin_listing): a run without -C never pays for a large one.
}
