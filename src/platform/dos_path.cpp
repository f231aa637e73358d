#include "platform/dos_path.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/ascii.h"

namespace fs = std::filesystem;

namespace {


bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii::to_lower(a[i]) != ascii::to_lower(b[i])) return false;
  return true;
}

std::string host_form(std::string_view name) {
  std::string s(name);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Calls on_entry with the name of every entry of dir (host form, "" for the
// current directory) but "." and "..". Gives false when the directory does
// not open or its reading fails part way. The directory is read with the
// system's own calls: the library's directory iterator allocates inside a
// function that may not throw, so an exhausted heap there ends the process
// instead of reaching the run driver.
template <class OnEntry>
bool for_each_entry(const std::string& dir, OnEntry on_entry) {
  struct Closer {
    DIR* d;
    ~Closer() { closedir(d); }
  };
  DIR* const d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  const Closer closer{d};
  for (;;) {
    errno = 0;
    const dirent* e = readdir(d);
    if (!e) return errno == 0;
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    on_entry(std::string_view(e->d_name));
  }
}

// What a path is on this host, following symbolic links.
enum class Kind { kNone, kDirectory, kOther };

Kind kind_of(const std::string& path) {
  std::error_code ec;
  const fs::file_status s = fs::status(path, ec);
  if (ec || !fs::exists(s)) return Kind::kNone;
  return fs::is_directory(s) ? Kind::kDirectory : Kind::kOther;
}

// True when dir holds an entry of exactly this name (a dangling link
// counts: it is an entry, it just does not open).
bool has_entry(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Picks the entry of dir (host form, "" for the current directory) that
// stands for component: the exact-case entry when there is one, else the
// first case-insensitive match in ascending byte order. The choice is made
// by name alone; whether the entry is of the wanted kind is the caller's
// test.
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii::to_lower(c);
  return out;
}

bool match_component(const std::string& dir, const std::string& component, std::string& chosen,
                     DirectoryCache* cache) {
  if (cache) {
    bool listed = false;
    if (cache->find(dir, component, chosen, listed)) return true;
    if (listed) return false;
    // A directory that cannot be listed is asked the slow way below.
  }
  const std::string prefix = dir.empty() ? std::string() : (dir.back() == '/' ? dir : dir + "/");
  if (has_entry(prefix + component)) {
    chosen = component;
    return true;
  }
  bool found = false;
  // A reading that fails part way keeps what it found, as before.
  for_each_entry(dir, [&](std::string_view entry_name) {
    if (!same_ignoring_case(entry_name, component)) return;
    if (!found || entry_name < chosen) chosen.assign(entry_name);
    found = true;
  });
  return found;
}

// Walks the components of a DOS-style path, matching each without regard
// to case. The last component must be a directory when want_directory is
// set and anything but one otherwise; every other component a directory.
bool resolve(std::string_view name, bool want_directory, std::string& host_path,
             DirectoryCache* cache) {
  const std::string path = host_form(name);
  if (path.empty()) return false;
  const Kind wanted_last = want_directory ? Kind::kDirectory : Kind::kOther;
  const Kind as_given = kind_of(path);
  if (as_given == wanted_last) {
    host_path = path;
    return true;
  }
  // A path that exists as given resolves to itself component by component
  // (every exact-case entry wins), so it is of the wrong kind for good.
  if (as_given != Kind::kNone) return false;

  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (parts.empty()) return false;
  std::string walked = path[0] == '/' ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string chosen;
    if (parts[i] == "." || parts[i] == "..") {
      chosen = parts[i];
    } else if (!match_component(walked, parts[i], chosen, cache)) {
      return false;
    }
    if (walked.empty() || walked == "/")
      walked += chosen;
    else
      walked += "/" + chosen;
    const Kind want = i + 1 == parts.size() ? wanted_last : Kind::kDirectory;
    if (kind_of(walked) != want) return false;
  }
  host_path = walked;
  return true;
}

}  // namespace

bool DirectoryCache::find(const std::string& dir, const std::string& component,
                          std::string& chosen, bool& listed) {
  const auto [it, fresh] = dirs_.try_emplace(dir);
  Listing& l = it->second;
  if (fresh) {
    // The one search of this directory: every entry, and for each lowered
    // name its first entry in ascending byte order. A listing that fails
    // part way is not kept (its directory is asked the slow way each time).
    l.listed = for_each_entry(dir, [&](std::string_view name) {
      std::string entry_name(name);
      const auto [low, added] = l.lowered.try_emplace(lowered(entry_name), entry_name);
      if (!added && entry_name < low->second) low->second = entry_name;
      l.names.insert(std::move(entry_name));
    });
    if (!l.listed) {
      l.names.clear();
      l.lowered.clear();
    }
  }
  listed = l.listed;
  if (!l.listed) return false;
  if (l.names.count(component) != 0) {
    chosen = component;
    return true;
  }
  const auto match = l.lowered.find(lowered(component));
  if (match == l.lowered.end()) return false;
  chosen = match->second;
  return true;
}

bool resolve_dos_path(std::string_view name, std::string& host_path, DirectoryCache* cache) {
  return resolve(name, false, host_path, cache);
}

bool resolve_dos_directory(std::string_view name, std::string& host_path) {
  if (name.empty()) {
    host_path = ".";
    return true;
  }
  return resolve(name, true, host_path, nullptr);
}

bool list_directory(const std::string& dir, std::vector<std::string>& names) {
  return for_each_entry(dir, [&](std::string_view name) { names.emplace_back(name); });
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}
