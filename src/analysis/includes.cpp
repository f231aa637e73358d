#include "analysis/includes.h"

#include <cstring>
#include <string>

#include "platform/ascii.h"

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

WrittenInclude written_include(const char* text, int len) {
  int i = 0;
  while (i < len && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == len || (text[i] != '"' && text[i] != '<')) return {};
  const char close = text[i] == '"' ? '"' : '>';
  const int start = i + 1;
  const void* end = std::memchr(text + start, close, static_cast<std::size_t>(len - start));
  if (!end) return {};
  const int stop = static_cast<int>(static_cast<const char*>(end) - text);
  if (stop == start) return {};
  return {std::string(text + start, static_cast<std::size_t>(stop - start)),
          close == '"' ? IncludeForm::kQuoted : IncludeForm::kAngled};
}
