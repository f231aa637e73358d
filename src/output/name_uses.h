// The uses of cross-referenced names in one source line, as the listing
// found them for a device that links names to their entries (see
// ListingDevice::wants_names): where each stands in the line's text, and
// which entry it names. Tab expansion moves them with the text; the
// renderer announces each as the text of its row goes out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/device.h"

// Invariants: uses stand in increasing order of `at` and never overlap (an
// identifier is a maximal run of letters, digits and '_', and the scan
// reports each once, in order); each use's name is text[name_at..+len);
// they are the uses of the line line (the listing's count of lines read),
// and of no other. The buffers keep their room from line to line: a line
// costs no allocation once the longest line so far has been seen.
struct NameUses {
  struct Use {
    int at;   // the place in the line's text (moved by tab expansion)
    int len;  // the length of the name, in bytes, which tabs never change
    std::uint32_t name_at;
    bool function;
  };
  std::vector<Use> uses;
  // The names, one after the other: the line's own text may carry keyword
  // marks on their letters by the time it is printed.
  std::string text;
  std::uint64_t line = 0;
  std::uint32_t xref = 0;  // the cross-reference that lists them (XrefName::xref)

  // No uses, of no line yet (a listing's lines are counted from 1).
  void begin_listing() {
    uses.clear();
    text.clear();
    line = 0;
  }
  // A use of name at place at of the line of that count, after every use
  // added for it before (the uses of an earlier line go first). A line with
  // no use costs nothing: nothing is emptied for it.
  void add(std::uint64_t of_line, int at, std::string_view name, bool function) {
    if (line != of_line) {
      uses.clear();
      text.clear();
      line = of_line;
    }
    uses.push_back(Use{at, static_cast<int>(name.size()), static_cast<std::uint32_t>(text.size()), function});
    text.append(name);
  }
  // Whether the uses are those of the line of that count.
  bool of(std::uint64_t of_line) const { return line == of_line && !uses.empty(); }
  XrefName name(const Use& u) const {
    return XrefName{std::string_view(text).substr(u.name_at, static_cast<std::size_t>(u.len)), u.function, xref};
  }
};
