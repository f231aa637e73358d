#include "analysis/includes.h"

#include <string>

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string include_name(const char* text, int len) {
  int start = 0;
  while (start < len && !is_letter(text[start])) ++start;
  int end = start;
  while (end < len && text[end] != '"' && text[end] != '>' && !is_space(text[end])) ++end;
  std::string name(text + start, static_cast<std::size_t>(end - start));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

