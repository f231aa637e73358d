#include "platform/wildcard.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/ascii.h"
#include "platform/dos_path.h"

namespace fs = std::filesystem;

namespace {


bool is_pattern(std::string_view arg) { return arg.find_first_of("*?") != std::string_view::npos; }

// Appends the expansion of one pattern to out: the sorted matches, or the
// pattern itself when nothing matches. May throw bad_alloc.
void expand_one(const std::string& arg, std::vector<CommandArgument>& out) {
  const std::size_t cut = arg.find_last_of("\\/:");
  const std::size_t name_start = cut == std::string::npos ? 0 : cut + 1;
  const std::string_view dir_part(arg.data(), name_start);
  const std::string_view name_pattern(arg.data() + name_start, arg.size() - name_start);

  std::vector<std::string> matches;
  std::string dir;
  if (resolve_dos_directory(dir_part, dir)) {
    // The entries as the system gives them: an exhausted heap while they
    // are read reaches the caller (see list_directory). A reading that
    // fails part way keeps what it found.
    std::vector<std::string> entries;
    list_directory(dir, entries);
    std::string path;
    for (const std::string& entry : entries) {
      if (!wildcard_match(name_pattern, entry)) continue;
      // Only files are listed: a directory (or a link to one) is no match.
      path = dir;
      if (!path.empty() && path.back() != '/') path.push_back('/');
      path += entry;
      std::error_code kind_ec;
      if (fs::is_directory(path, kind_ec)) continue;
      matches.push_back(std::string(dir_part) + entry);
    }
  }
  if (matches.empty()) {
    out.push_back(CommandArgument{arg, false});
    return;
  }
  // The directory search gives no useful order; std::string compares
  // bytes as unsigned, which is the ascending order of character codes.
  std::sort(matches.begin(), matches.end());
  for (std::string& m : matches) out.push_back(CommandArgument{std::move(m), true});
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // Greedy matching with one point of return: the last '*' seen and the
  // name position it stands at. On a mismatch the '*' swallows one more
  // character. This is linear in practice and never worse than the product
  // of the two lengths.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || ascii::to_lower(pattern[p]) == ascii::to_lower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool expand_wildcards(const std::vector<std::string>& args, std::vector<CommandArgument>& out) {
  // The containers report exhaustion by throwing; here it becomes the false
  // that ends the run.
  try {
    out.clear();
    out.reserve(args.size());
    for (const std::string& arg : args) {
      if (is_pattern(arg))
        expand_one(arg, out);
      else
        out.push_back(CommandArgument{arg, false});
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
