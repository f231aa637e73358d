#include "config/profiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".cnf";

bool is_a_directory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool is_a_regular_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

std::string profile_directory(const std::string& program_dir) {
  if (program_dir.empty()) return "";
  const fs::path bin(program_dir);
  // Installed: <prefix>/bin/tarvo and <prefix>/share/tarvo/profiles. Built:
  // <build>/tarvo and <build>/share/tarvo/profiles.
  for (const fs::path& candidate : {bin.parent_path() / "share/tarvo/profiles", bin / "share/tarvo/profiles"})
    if (is_a_directory(candidate)) return candidate.string();
  return "";
}

std::vector<std::string> profile_names(const std::string& dir) {
  std::vector<std::string> names;
  if (dir.empty()) return names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() <= kSuffix.size() || !file.ends_with(kSuffix) || !is_a_regular_file(it->path())) continue;
    names.push_back(file.substr(0, file.size() - kSuffix.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string profile_path(std::string_view name, const std::string& dir) {
  fs::path path;
  if (name.find('/') != std::string_view::npos) {
    path = fs::path(std::string(name));
  } else {
    if (dir.empty() || name.empty()) return "";
    path = fs::path(dir) / (name.ends_with(kSuffix) ? std::string(name) : std::string(name) + ".cnf");
  }
  return is_a_regular_file(path) ? path.string() : "";
}
