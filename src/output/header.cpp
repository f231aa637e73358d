#include "output/header.h"

#include <cstring>

#include "run/context.h"
#include "platform/visible_text.h"
#include "run/diagnostics.h"

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skip_leading_space(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  return text.substr(i);
}

std::string justified(std::string_view text, int width, bool centre) {
  text = skip_leading_space(text);
  const int len = static_cast<int>(text.size());
  std::string result;
  if (len < width) result.assign(centre ? (width - len) / 2 : width - len, ' ');
  result.append(text);
  return result;
}

// The header line is printed as a format with two text conversions; a '%'
// that a text brings into it is doubled so that it prints once.
void append_literal(std::string& format, std::string_view text) {
  for (char c : text) {
    if (c == '%') format.push_back('%');
    format.push_back(c);
  }
}

const std::string kEmpty;

}  // namespace

std::string center_text(std::string_view text, int width) { return justified(text, width, true); }

std::string right_justify(std::string_view text, int width) {
  return justified(text, width, false);
}

void compose_header(Run& run) {
  ListingState& st = run.st;
  const int n = (run.set.WIDTH - run.set.MARGIN - 26) / 2;

  const std::string source = right_justify(" Source file " + visible_text(st.file_name), n);

  // The program field: the longest of three texts that fits in n columns;
  // the date alone is kept even when it does not fit.
  std::string program = std::string(kProgramName) + " version " + kVersion + " on " + st.date_text;
  if (static_cast<int>(program.size()) > n) {
    program = std::string(kProgramName) + " on " + st.date_text;
    if (static_cast<int>(program.size()) > n) program = st.date_text;
  }
  if (static_cast<int>(program.size()) < n) program.append(n - program.size(), ' ');

  st.header_format.clear();
  append_literal(st.header_format, program);
  st.header_format += " %12s %-12s";
  append_literal(st.header_format, source);
}

void push_text(TextStack& stack, std::string_view text, int width) {
  std::string_view copy = skip_leading_space(text);
  const std::size_t end_of_comment = copy.find("*/");
  if (end_of_comment != std::string_view::npos) copy = copy.substr(0, end_of_comment);
  while (!copy.empty() && is_space(copy.back())) copy.remove_suffix(1);
  if (width < 0) width = 0;
  if (copy.size() > static_cast<std::size_t>(width)) copy = copy.substr(0, width);

  if (copy.empty()) {
    stack.emplace_back();
    return;
  }
  switch (copy[0]) {
    case '<':
      if (!stack.empty()) stack.pop_back();
      return;
    case '0': stack.emplace_back(); return;
    case '>': stack.push_back(right_justify(copy.substr(1), width)); return;
    case '|': stack.push_back(center_text(copy.substr(1), width)); return;
    default: stack.emplace_back(copy); return;
  }
}

const std::string& stack_top(const TextStack& stack) { return stack.empty() ? kEmpty : stack.back(); }
