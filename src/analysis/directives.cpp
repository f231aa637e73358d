#include "analysis/directives.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "analysis/byte_search.h"
#include "analysis/lexer.h"
#include "platform/ascii.h"

namespace {

// The directive names in the order they are tried: a word selects the first
// name that begins with it, so the order decides the abbreviations (.n is
// .nolist, not .noinclude; .l is .list, not .lzero or .lib). .c, .h and .lib
// are here only so that file names written in comments (util.c) are not
// taken for unknown directives.
struct DirectiveName {
  std::string_view name;
  int code;
};
constexpr DirectiveName kDirectiveNames[] = {
    {".page", kDirectivePage},
    {".title", kDirectiveTitle},
    {".subtitle", kDirectiveSubtitle},
    {".nolist", kDirectiveNolist},
    {".list", kDirectiveList},
    {".include", kDirectiveInclude},
    {".noinclude", kDirectiveNoinclude},
    {".functions", kDirectiveFunctions},
    {".nofunctions", kDirectiveNofunctions},
    {".author", kDirectiveAuthor},
    {".lzero", kDirectiveLzero},
    {".nolzero", kDirectiveNolzero},
    {".c", kDirectiveNone},
    {".h", kDirectiveNone},
    {".lib", kDirectiveNone},
    {"#include", kDirectiveHashInclude},
    {"#define", kDirectiveHashDefine},
};

// Where the '#' names begin; every name after it is one, none before it.
constexpr std::size_t kFirstHashName = [] {
  std::size_t k = 0;
  while (k < std::size(kDirectiveNames) && kDirectiveNames[k].name[0] != '#') ++k;
  return k;
}();
static_assert([] {
  for (std::size_t k = kFirstHashName; k < std::size(kDirectiveNames); ++k)
    if (kDirectiveNames[k].name[0] != '#') return false;
  return true;
}(), "the '#' names close the table");


constexpr std::size_t kLongestName = kLongestDirective;
static_assert([] {
  std::size_t n = 0;
  for (const DirectiveName& d : kDirectiveNames) n = d.name.size() > n ? d.name.size() : n;
  return n == kLongestDirective;
}(), "kLongestDirective is the longest name");


// The code of the word at text[position] (a '#' or '.' and the letters right
// behind it, lowered), and in end where the word ends. The word is lowered
// on the side, into word when it fits (the longest name and one more
// character); a longer word is the beginning of no name.
// Inlined where it is used: the directive scan calls it for every
// candidate of a line that may hold a directive.
[[gnu::always_inline]] inline int classify_at(const char* text, int len, int position, int& end,
                                              char (&word)[kLongestName + 1]) {
  end = position + 1;
  while (end < len && ascii::is_letter(text[end])) ++end;
  const std::size_t n = static_cast<std::size_t>(end - position);
  if (n > kLongestName) return text[position] == '#' ? kDirectiveNone : kDirectiveUnknown;
  word[0] = text[position];
  for (std::size_t k = 1; k < n; ++k) word[k] = ascii::to_lower(text[position + k]);
  return classify_directive(std::string_view(word, n));
}

}  // namespace

int classify_directive(std::string_view word) {
  if (word.size() <= 1) return kDirectiveNone;  // a lone '#' or '.'
  // A name can hold the word only when it is as long and agrees in its first
  // two characters: that test passes over most names without a comparison.
  // The '#' names close the table, so a '#' word starts the walk there.
  for (std::size_t k = word[0] == '#' ? kFirstHashName : 0; k < std::size(kDirectiveNames); ++k) {
    const DirectiveName& d = kDirectiveNames[k];
    if (d.name.size() >= word.size() && d.name[0] == word[0] && d.name[1] == word[1] &&
        d.name.starts_with(word))
      return d.code;
  }
  return word[0] == '#' ? kDirectiveNone : kDirectiveUnknown;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Modern dialect: a '.' at text[i] begins a directive word only at the start
// of a word (first in the line or in its comment, or after a blank), and
// the word must end at a blank, the end of the comment or the end of the
// line; any other '.' is prose ("i.e.", "nvg.unit.no", "1..N").
bool stands_alone(const char* text, int len, int i, int end) {
  const bool starts =
      i == 0 || is_blank(text[i - 1]) ||
      (i >= 2 && text[i - 2] == '/' && (text[i - 1] == '*' || text[i - 1] == '/'));
  if (!starts) return false;
  return end == len || is_blank(text[end]) || (text[end] == '*' && end + 1 < len && text[end + 1] == '/');
}

// Modern dialect: "#", blanks, then "include" or "define" (in any case) is
// that directive as if written without the blanks. Gives its code and in
// end where its word ends, or kDirectiveNone.
int spaced_hash_directive(const char* text, int len, int i, int& end) {
  int j = i + 1;
  while (j < len && is_blank(text[j])) ++j;
  int k = j;
  while (k < len && ascii::is_letter(text[k])) ++k;
  char word[8];
  const int n = k - j;
  if (n != 6 && n != 7) return kDirectiveNone;
  for (int m = 0; m < n; ++m) word[m] = ascii::to_lower(text[j + m]);
  const std::string_view w(word, static_cast<std::size_t>(n));
  end = k;
  if (w == "include") return kDirectiveHashInclude;
  if (w == "define") return kDirectiveHashDefine;
  return kDirectiveNone;
}

// hash_directive_at, inlined into the directive scan, which asks it for
// every '#' of a line that may hold a directive.
[[gnu::always_inline]] inline int hash_directive(const char* text, int len, int i, Dialect dialect, int& end) {
  end = i + 1;
  if (i + 1 >= len) return kDirectiveNone;
  const char next = text[i + 1];
  if (dialect == Dialect::kModern && is_blank(next)) {
    const int code = spaced_hash_directive(text, len, i, end);
    if (code == kDirectiveNone) end = i + 1;
    return code;
  }
  // Only the words of "#include" and "#define" begin a directive: every
  // other '#' word (#if, #endif, #x) is turned down by its first letter.
  const char first = ascii::to_lower(next);
  if (first != 'i' && first != 'd') return kDirectiveNone;
  char word[kLongestName + 1];
  const int code = classify_at(text, len, i, end, word);
  if (code == kDirectiveNone) end = i + 1;
  return code;
}

}  // namespace

int hash_directive_at(const char* text, int len, int i, Dialect dialect, int& end) {
  return hash_directive(text, len, i, dialect, end);
}

bool begins_with_hash(const char* text, int len) {
  int i = 0;
  while (i < len && ascii::is_space(text[i])) ++i;
  return i < len && text[i] == '#';
}

void DirectiveScan::begin(const char* text, int len, const LineLexMap* line_map, LineLexMap* scratch,
                          Dialect dialect, int from, bool continued) {
  dialect_ = dialect;
  continued_ = continued;
  text_ = text;
  len_ = len;
  next_ = from;
  line_map_ = line_map;
  scratch_ = scratch;
  map_ = nullptr;
}

bool DirectiveScan::next(const LexCounters& start, DirectiveAt& d) {
  for (int i = find_any_of(text_, next_, len_, kCandidates); i < len_;
       i = find_any_of(text_, i + 1, len_, kCandidates)) {
    next_ = i + 1;
    if (!map_ || !map_->built_from(start, len_)) {
      if (line_map_ && line_map_->built_from(start, len_)) {
        map_ = line_map_;
      } else {
        scratch_->build(start, text_, len_, dialect_);
        map_ = scratch_;
      }
    }
    if (!is_directive_start(text_[i], map_->at(i))) continue;
    if (continued_ && text_[i] == '#') continue;
    int end = 0;
    d.lowered_len = 0;
    if (text_[i] == '#') {
      // The same reading as the marking and the identifier scan give it.
      const int code = hash_directive(text_, len_, i, dialect_, end);
      if (code == kDirectiveNone) continue;
      d.code = code;
    } else {
      char word[kLongestName + 1];
      const int code = classify_at(text_, len_, i, end, word);
      if (code == kDirectiveNone) continue;
      // Modern dialect: prose is no directive, and an unknown word no mistake.
      if (dialect_ == Dialect::kModern && (code == kDirectiveUnknown || !stands_alone(text_, len_, i, end))) continue;
      const std::size_t n = static_cast<std::size_t>(end - i);
      d.code = code;
      d.lowered_len = n <= kLongestName ? n : 0;
      std::memcpy(d.lowered, word, d.lowered_len);
    }
    d.position = i;
    d.end = end;
    return true;
  }
  next_ = len_;
  return false;
}

std::string DirectiveAt::word_of(const char* text) const {
  if (lowered_len != 0 || code != kDirectiveUnknown) return std::string(word());
  // A word longer than any name: lowered here, whole.
  std::string whole(text + position, static_cast<std::size_t>(end - position));
  for (char& c : whole) c = ascii::to_lower(c);
  return whole;
}
