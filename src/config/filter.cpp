#include "config/filter.h"

#include <cstring>
#include <new>
#include <utility>

#include "config/search.h"
#include "platform/ascii.h"
#include "platform/text_file.h"

namespace {

// Lines are read in pieces of at most 79 characters (an 80-byte line
// buffer); a longer line goes on as further pieces, each a line of its own.
constexpr std::size_t kFilterPiece = 79;


// Drops every entry and the index: no filter is in force afterwards.
void drop_filter(FilterState& f) {
  f.filter_list.reset();
  f.index.clear();
  f.filter_loaded = 0;
}

// Puts a name line at the head of the list and makes the index give its
// answer: the head is the first entry a walk would meet. False when the
// heap (or the test's allocation limit) gives out.
bool add_entry(FilterState& f, std::string_view name, int include) {
  if (!f.alloc_budget.take()) return false;
  try {
    auto entry = std::make_unique<FilterEntry>();
    entry->include = include;
    entry->name.assign(name);
    f.index.insert_or_assign(entry->name, include);
    entry->next = std::move(f.filter_list);
    f.filter_list = std::move(entry);
  } catch (const std::bad_alloc&) {
    // The library's allocators signal exhaustion only this way; it is turned
    // into the loader's status at once.
    return false;
  }
  return true;
}

// Interprets one piece of the file: comments, "*" and "!*" lines, and name
// lines. False when an entry could not be allocated.
bool read_filter_line(FilterState& f, const char* line, std::size_t len) {
  std::size_t i = 0;
  while (i < len && ascii::is_space(line[i])) ++i;
  if (i == len || line[i] == '#') return true;
  int sense = 1;
  if (line[i] == '!') {
    // After the '!' a '#' is no comment but the start of a name.
    sense = 0;
    ++i;
    while (i < len && ascii::is_space(line[i])) ++i;
  }
  if (i < len && line[i] == '*') {
    f.filter_default = sense;
    return true;
  }
  const std::size_t start = i;
  while (i < len && !ascii::is_space(line[i])) ++i;
  return add_entry(f, std::string_view(line + start, i - start), sense);
}

}  // namespace

FilterEntry::~FilterEntry() {
  // Detach each successor before it goes, so no destructor meets a chain.
  std::unique_ptr<FilterEntry> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

int load_filter(FilterState& f) {
  drop_filter(f);
  f.filter_default = 1;
  f.filter_loaded = 1;
  f.filter_dropped = 0;
  f.filter_read = 1;

  // Only a regular file ends: a device may give names for ever
  // (/dev/urandom) or never a line end (/dev/zero), and a FIFO blocks the
  // open until someone writes to it.
  TextFile file;
  if (!search_open_regular(file, "xfilter.tr", "PATH", f.unusable_path)) {
    f.filter_loaded = 0;
    return 0;
  }
  char line[kFilterPiece + 1];
  std::size_t len = 0;
  while (file.read_line(line, kFilterPiece, len)) {
    // The line is text: a NUL byte ends it.
    if (const void* nul = std::memchr(line, '\0', len))
      len = static_cast<std::size_t>(static_cast<const char*>(nul) - line);
    if (!read_filter_line(f, line, len)) {
      // Out of memory: the filter is dropped as a whole and every name is
      // accepted; the rest of the file is not read.
      drop_filter(f);
      f.filter_dropped = 1;
      break;
    }
  }
  file.close();
  return f.filter_loaded;
}

int filter_accepts(const FilterState& f, std::string_view name) {
  if (!f.filter_loaded) return 1;
  // The index holds, for each name, the include of its first entry in the
  // list, which is what a walk from the head would answer.
  const auto it = f.index.find(name);
  return it != f.index.end() ? it->second : f.filter_default;
}
