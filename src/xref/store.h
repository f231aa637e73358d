// The cross-reference store: one symbol per distinct name and kind, kept in
// ascending order of character codes, each with the chain of its references.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Run;

struct XrefSymbol;
struct XrefReference;

struct XrefStore {
  XrefSymbol* xref_head = nullptr;
  std::int32_t xref_count = 0;
  int in_function = 0;
  const std::string* xref_file_name = nullptr;      // the shared copy in force, or none
  const std::string* xref_function_name = nullptr;  // "name()" of the enclosing function, or none
};

// in_function 0, no symbols. Releases nothing.
void reset_xref_store(Run& run);
// Takes a new shared copy of file_name for the references that follow.
void renew_xref_file_name(Run& run);
// Offers an identifier: kind 1 function, 0 variable or constant.
void record_reference(Run& run, const std::string& name, int kind, std::uint16_t file_line,
                      int brace_depth_at_name);
