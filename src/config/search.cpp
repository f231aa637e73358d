#include "config/search.h"

#include <cstdlib>

#include "platform/ascii.h"
#include "platform/dos_path.h"
#include "platform/file_identity.h"
#include "platform/text_file.h"

namespace {

bool try_open(TextFile& file, const std::string& name, std::string* host_path,
              DirectoryCache* cache) {
  std::string path;
  if (!resolve_dos_path(name, path, cache)) return false;
  if (!file.open(path)) return false;
  if (host_path) *host_path = path;
  return true;
}

// Tries each candidate of the search in order, the name as given first when
// asked, until try_candidate says yes.
template <class Try>
bool search_candidates(std::string_view name, std::string_view variable, bool name_itself,
                       Try try_candidate) {
  const std::string as_given(name);
  if (name_itself && try_candidate(as_given)) return true;
  // The variable's name in upper case: a SEARCHPATH written in lower case
  // still finds its variable.
  std::string var(variable);
  for (char& c : var)
    c = ascii::to_upper(c);
  const char* value = std::getenv(var.c_str());
  if (!value) return false;

  // The list is split on a copy, so the environment stays as it was for the
  // next search. Entries are separated by ';' (the DOS way) or ':' (this
  // host's way, as in PATH); empty entries are skipped. Only a '\' at the
  // end of an entry counts as its separator, and a candidate is held whole
  // however long it grows.
  const std::string list(value);
  std::string candidate;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t semi = list.find_first_of(";:", start);
    if (semi == std::string::npos) semi = list.size();
    if (semi > start) {
      candidate.assign(list, start, semi - start);
      if (candidate.back() != '\\') candidate.push_back('\\');
      candidate += as_given;
      if (try_candidate(candidate)) return true;
    }
    start = semi + 1;
  }
  return false;
}

}  // namespace

bool search_open(TextFile& file, std::string_view name, std::string_view variable,
                 std::string* host_path, DirectoryCache* cache) {
  return search_candidates(name, variable, true, [&](const std::string& candidate) {
    return try_open(file, candidate, host_path, cache);
  });
}

bool search_along(TextFile& file, std::string_view name, std::string_view variable,
                  std::string* host_path, DirectoryCache* cache) {
  return search_candidates(name, variable, false, [&](const std::string& candidate) {
    return try_open(file, candidate, host_path, cache);
  });
}

bool search_open_regular(TextFile& file, std::string_view name, std::string_view variable,
                         std::string& irregular) {
  irregular.clear();
  search_candidates(name, variable, true, [&](const std::string& candidate) {
    std::string path;
    if (!resolve_dos_path(candidate, path)) return false;
    if (!is_regular_path(path)) {
      irregular = path;
      return true;
    }
    return file.open(path);
  });
  return file.is_open();
}

bool search_finds(std::string_view name, std::string_view variable, bool name_itself,
                  DirectoryCache* cache, std::string* host_path) {
  std::string path;
  const bool found = search_candidates(name, variable, name_itself, [&](const std::string& candidate) {
    return resolve_dos_path(candidate, path, cache);
  });
  if (found && host_path) *host_path = path;
  return found;
}
