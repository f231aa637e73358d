#include "platform/wildcard.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/ascii.h"
#include "platform/dos_path.h"

namespace fs = std::filesystem;

namespace {

// The bracket class that opens at pattern[open] (a '['): gives the place
// just behind its closing ']', or npos when none closes it (the '[' is then
// an ordinary character). A '!' first negates the class; a ']' first (after
// the '!') is a member, not the end, so a class always holds one member.
std::size_t class_end(std::string_view pattern, std::size_t open) {
  std::size_t q = open + 1;
  if (q < pattern.size() && pattern[q] == '!') ++q;
  if (q < pattern.size() && pattern[q] == ']') ++q;
  const std::size_t close = pattern.find(']', q);
  return close == std::string_view::npos ? close : close + 1;
}

// Whether the class pattern[open, end) (as class_end found it) takes c,
// without regard to ASCII case. Its members are characters and ranges
// "a-z" (a '-' first or last is a member itself); a range takes c when c in
// either case lies within it.
bool class_takes(std::string_view pattern, std::size_t open, std::size_t end, char c) {
  std::size_t q = open + 1;
  const bool negated = pattern[q] == '!';
  if (negated) ++q;
  const std::size_t last = end - 1;  // the closing ']'
  const auto lo_c = static_cast<unsigned char>(ascii::to_lower(c));
  const auto up_c = static_cast<unsigned char>(ascii::to_upper(c));
  bool taken = false;
  // The first member may be ']': the loop reads it before it looks for the end.
  do {
    auto from = static_cast<unsigned char>(pattern[q]);
    auto to = from;
    if (q + 2 < last && pattern[q + 1] == '-') {
      to = static_cast<unsigned char>(pattern[q + 2]);
      q += 3;
    } else {
      ++q;
    }
    if ((lo_c >= from && lo_c <= to) || (up_c >= from && up_c <= to)) taken = true;
  } while (q < last);
  return taken != negated;
}

// An argument is a pattern when it holds '*', '?' or a bracket class.
bool is_pattern(std::string_view arg) {
  if (arg.find_first_of("*?") != std::string_view::npos) return true;
  for (std::size_t open = arg.find('['); open != std::string_view::npos; open = arg.find('[', open + 1))
    if (class_end(arg, open) != std::string_view::npos) return true;
  return false;
}

// The element of the pattern at p (not a '*') against the character c:
// gives the element's length in the pattern when it takes c ('?' takes any
// character, a class its members, any other character itself in either
// case), 0 when it does not.
std::size_t element_takes(std::string_view pattern, std::size_t p, char c) {
  const char e = pattern[p];
  if (e == '?') return 1;
  if (e == '[') {
    const std::size_t end = class_end(pattern, p);
    if (end != std::string_view::npos) return class_takes(pattern, p, end, c) ? end - p : 0;
  }
  return ascii::to_lower(e) == ascii::to_lower(c) ? 1 : 0;
}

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
  // character. Every other element takes exactly one character, so this is
  // linear in practice and never worse than the product of the two lengths
  // (times a class's length).
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    std::size_t taken = 0;
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (taken = element_takes(pattern, p, name[n])) != 0) {
      p += taken;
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
