/*
 * Two forward scans bound the header name, which is then copied and upper-cased.
 */
#include "analysis/includes.h"

#include <string>

#include "platform/ascii.h"

namespace {



}  // namespace

std::string include_name(const char* text, int len) {
  int start = 0;
  while (start < len && !ascii::is_letter(text[start])) ++start;
  int end = start;
  while (end < len && text[end] != '"' && text[end] != '>' && !ascii::is_space(text[end])) ++end;
  // For <stdio.h>, start is 1 and end 8: seven characters.
  std::string name(text + start, static_cast<std::size_t>(end - start));
  for (char& c : name) c = ascii::to_upper(c);
  return name;
}

