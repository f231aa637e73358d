// The cross-reference filter file "xfilter.tr": which names may enter the
// cross-reference. Read once, when the first listing that cross-references
// begins; every name the store is about to record is asked about.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/alloc_fault.h"

// One name line of the filter file.
struct FilterEntry {
  int include = 1;  // 1: cross-referenced, 0: left out
  std::string name;  // exactly as written, held whole
  std::unique_ptr<FilterEntry> next;  // the entry of the line read before this one

  FilterEntry() = default;
  FilterEntry(const FilterEntry&) = delete;
  FilterEntry& operator=(const FilterEntry&) = delete;
  // Releases the chain behind it one entry at a time, so that a long list
  // does not recurse once per entry when it goes.
  ~FilterEntry();
};

// Hashes names as views, so that a lookup needs no copy of the name.
struct FilterNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

struct FilterState {
  std::unique_ptr<FilterEntry> filter_list;  // the last name line read: the head
  int filter_default = 1;  // the answer for names no entry names
  int filter_loaded = 0;   // 1 when the list is in force
  int filter_dropped = 0;  // 1 when the last load ran out of memory and dropped the list
  int filter_read = 0;     // 1 once a run has read (or tried to read) the file
  // The file found is no regular file (a device, a FIFO, a socket): it was
  // not read, and this is the path it was found under; "" otherwise.
  std::string unusable_path;
  // Index over filter_list: each name's answer is that of its first entry in
  // the list (its last line in the file). Gives the walk's answer at once.
  std::unordered_map<std::string, int, FilterNameHash, std::equal_to<>> index;
  // For tests: the entries that may be allocated before one fails as if the
  // heap were exhausted (no limit unless a test sets one). Loading keeps it.
  AllocationBudget alloc_budget;
};

// Reads xfilter.tr (as given, else along PATH) when it is a regular file.
// Gives filter_loaded: 1 when a filter file was read completely, 0 when none
// was found, the one found is no regular file, or memory ran out (every name
// is then accepted; unusable_path and filter_dropped tell the last two).
// Sets filter_read. Reports nothing.
int load_filter(FilterState& filter);

// 1 when the name (a function's name followed by "()", or a bare identifier)
// is to be cross-referenced, 0 when not.
int filter_accepts(const FilterState& filter, std::string_view name);
