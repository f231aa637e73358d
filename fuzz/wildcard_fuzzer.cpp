// The wildcard matcher over arbitrary pattern and name pairs (the input up
// to its first line feed is the pattern, the rest the name), compared with
// a plain table of which prefixes match which, over the pattern's elements
// ('*', '?', bracket classes, characters) read apart; and the expansion of the
// pattern in a directory of known entries, compared with the entries that
// table accepts (files only), as the directory holds them, in ascending
// byte order.
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/wildcard.h"

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// One element of a pattern: a '*', or the set of characters it takes.
struct Element {
  bool star = false;
  std::bitset<256> takes;
};

// The pattern as its elements: '*'; '?' every character; a bracket class
// ('[', an optional '!', members up to the first ']' that is not the first
// member, ranges "a-z") the characters whose either case is a member, or
// all others after '!'; a '[' that no ']' closes, and any other character,
// itself in either case. has_class says whether a class was found.
std::vector<Element> elements(std::string_view p, bool& has_class) {
  const auto u = [](char c) { return static_cast<unsigned char>(c); };
  std::vector<Element> out;
  has_class = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    Element e;
    if (p[i] == '*') {
      e.star = true;
    } else if (p[i] == '?') {
      e.takes.set();
    } else {
      std::size_t close = std::string_view::npos;
      std::size_t first = i + 1;
      const bool negated = p[i] == '[' && first < p.size() && p[first] == '!';
      if (negated) ++first;
      if (p[i] == '[') close = p.find(']', first < p.size() && p[first] == ']' ? first + 1 : first);
      if (close == std::string_view::npos) {
        e.takes.set(u(lower(p[i])));
        e.takes.set(u(upper(p[i])));
      } else {
        has_class = true;
        std::bitset<256> members;
        for (std::size_t k = first; k < close;) {
          const bool range = k + 2 < close && p[k + 1] == '-';
          for (unsigned c = u(p[k]); c <= u(p[range ? k + 2 : k]); ++c) members.set(c);
          k += range ? 3 : 1;
        }
        for (unsigned c = 0; c < 256; ++c) {
          const char ch = static_cast<char>(c);
          if (members[c] || members[u(lower(ch))] || members[u(upper(ch))]) e.takes.set(c);
        }
        if (negated) e.takes.flip();
        i = close;
      }
    }
    out.push_back(e);
  }
  return out;
}

// match[i][j]: the first i elements of the pattern match the first j
// characters of the name.
bool reference_match(std::string_view p, std::string_view n, bool* has_class = nullptr) {
  bool classes = false;
  const std::vector<Element> el = elements(p, classes);
  if (has_class) *has_class = classes;
  std::vector<std::vector<char>> match(el.size() + 1, std::vector<char>(n.size() + 1, 0));
  match[0][0] = 1;
  for (std::size_t i = 1; i <= el.size(); ++i) {
    for (std::size_t j = 0; j <= n.size(); ++j) {
      if (el[i - 1].star)
        match[i][j] = match[i - 1][j] || (j > 0 && match[i][j - 1]);
      else if (j > 0 && el[i - 1].takes[static_cast<unsigned char>(n[j - 1])])
        match[i][j] = match[i - 1][j - 1];
    }
  }
  return match[el.size()][n.size()];
}

// The entries of the private directory, as the directory holds them.
std::vector<std::string> g_entries;
std::string g_dir;
// The one directory among the entries: it never matches.
const std::string g_subdirectory = "Sub";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz::make_private_directory("wildcard");
  const fuzz::WorkIn in_private(g_dir);
  for (const char* name : {"A.C", "b.c", "B.H", "readme", "Mixed.Case.TXT", "x?y", "star*", ".hidden", "a b",
                           "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "br[ck]et", "]x", "-.c"}) {
    fuzz::write_file(name, "");
    g_entries.push_back(name);
  }
  std::filesystem::create_directory(g_subdirectory);
  g_entries.push_back(g_subdirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;  // the reference table is quadratic
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = in.find('\n');
  const std::string_view pattern = in.substr(0, cut);
  const std::string_view name = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);
  fuzz::require(wildcard_match(pattern, name) == reference_match(pattern, name), "wildcard_match differs",
                in);

  // The expansion, in this directory only: no directory part and no NUL.
  std::string arg;
  for (const char c : pattern)
    if (c != '/' && c != '\\' && c != ':' && c != '\0') arg += c;
  if (arg.empty()) return 0;
  const fuzz::WorkIn in_private(g_dir);
  std::vector<std::string> want;
  bool has_class = false;
  reference_match(arg, "", &has_class);
  if (has_class || arg.find_first_of("*?") != std::string::npos) {
    for (const std::string& e : g_entries)
      if (e != g_subdirectory && reference_match(arg, e)) want.push_back(e);
    std::sort(want.begin(), want.end());
  }
  const bool found = !want.empty();
  if (!found) want.push_back(arg);
  std::vector<CommandArgument> got;
  fuzz::require(expand_wildcards({arg}, got), "expansion ran out of memory");
  std::vector<std::string> texts;
  for (const CommandArgument& a : got) {
    texts.push_back(a.text);
    fuzz::require(a.from_expansion == found, "a match not marked as found, or the pattern marked", arg);
  }
  fuzz::require(texts == want, "the expansion differs", arg);
  return 0;
}
