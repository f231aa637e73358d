#include "output/header.h"

#include <cstring>

#include "output/text_width.h"
#include "platform/ascii.h"
#include "platform/program.h"
#include "platform/visible_text.h"

namespace {


std::string_view skip_leading_space(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && ascii::is_space(text[i])) ++i;
  return text.substr(i);
}

// Writes into result the text, its leading space skipped, behind the blanks
// that centre it (centre) or align it right in width columns; a text of
// width or more gets none; columns are counted under the encoding. result's
// storage is reused.
void justify_into(std::string& result, std::string_view text, int width, bool centre,
                  int encoding = kEncodingBytes) {
  text = skip_leading_space(text);
  const int len = text_columns(text, encoding);
  result.assign(len < width ? static_cast<std::size_t>(centre ? (width - len) / 2 : width - len) : 0,
                ' ');
  result.append(text);
}

std::string justified(std::string_view text, int width, bool centre, int encoding) {
  std::string result;
  justify_into(result, text, width, centre, encoding);
  return result;
}

// A directive text with its leading and trailing space trimmed, cut at "*/".
std::string_view trimmed(std::string_view text) {
  std::string_view copy = skip_leading_space(text);
  const std::size_t end_of_comment = copy.find("*/");
  if (end_of_comment != std::string_view::npos) copy = copy.substr(0, end_of_comment);
  while (!copy.empty() && ascii::is_space(copy.back())) copy.remove_suffix(1);
  return copy;
}

// The start of text that fits width columns (none for a negative width),
// under UTF-8 never ending inside a character.
std::string_view cut_to(std::string_view text, int width, int encoding) {
  if (width < 0) width = 0;
  return text.substr(0, fitting_prefix(text, width, encoding));
}

// A directive text as push_text reads it: trimmed, cut at "*/" and to
// width columns.
std::string_view trimmed_text(std::string_view text, int width, int encoding = kEncodingBytes) {
  return cut_to(trimmed(text), width, encoding);
}

// The text with each tab replaced by the blanks up to the next stop, the
// stops every tab_stops columns from its first character (columns counted
// under the encoding), into out.
void expand_heading_tabs(std::string_view text, int tab_stops, int encoding, std::string& out) {
  out.clear();
  int column = 0;
  std::size_t from = 0;
  for (std::size_t tab = text.find('\t'); tab != std::string_view::npos; tab = text.find('\t', from)) {
    const std::string_view run = text.substr(from, tab - from);
    out.append(run);
    column += text_columns(run, encoding);
    const int blanks = tab_stops - column % tab_stops;
    out.append(static_cast<std::size_t>(blanks), ' ');
    column += blanks;
    from = tab + 1;
  }
  out.append(text.substr(from));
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

// The header line's middle: " %12s %-12s", the include marker and the
// include file's name; the program and source fields share the rest.
constexpr int kMiddleColumns = 26;

}  // namespace

std::string center_text(std::string_view text, int width, int encoding) {
  return justified(text, width, true, encoding);
}

std::string right_justify(std::string_view text, int width, int encoding) {
  return justified(text, width, false, encoding);
}

void compose_header(PageHeadings& head, const Settings& set) {
  const int n = (set.WIDTH - set.MARGIN - kMiddleColumns) / 2;

  const std::string source = right_justify(" Source file " + visible_text(head.file_name), n, set.ENCODING);

  // The program field: the longest of three texts that fits in n columns;
  // the date alone is kept even when it does not fit.
  std::string program = std::string(kProgramName) + " version " + kVersion + " on " + head.date_text;
  if (static_cast<int>(program.size()) > n) {
    program = std::string(kProgramName) + " on " + head.date_text;
    if (static_cast<int>(program.size()) > n) program = head.date_text;
  }
  head.program_text = program;
  head.source_name = visible_text(head.file_name);
  if (static_cast<int>(program.size()) < n) program.append(n - program.size(), ' ');

  head.header_format.clear();
  append_literal(head.header_format, program);
  head.header_format += " %12s %-12s";
  append_literal(head.header_format, source);
}

namespace {

// The last columns of text that take at most `columns` columns, never
// beginning inside a UTF-8 character.
std::string_view tail_within(std::string_view text, int columns, int encoding) {
  std::size_t start = 0;
  while (start < text.size() && text_columns(text.substr(start), encoding) > columns) {
    ++start;
    if (encoding == kEncodingUtf8)
      while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
  }
  return text.substr(start);
}

// text whole, or (when it takes more than `columns`) its end behind "...".
std::string shortened_from_start(std::string_view text, int columns, int encoding) {
  if (text_columns(text, encoding) <= columns) return std::string(text);
  const int keep = columns > 3 ? columns - 3 : 0;
  return "..." + std::string(tail_within(text, keep, encoding));
}

}  // namespace

std::string fitted_header_line(const PageHeadings& head, const Settings& set, std::string_view include_name) {
  const int width = set.WIDTH - set.MARGIN;
  const int encoding = set.ENCODING;
  const std::string include_label = "Include file ";
  const std::string source_label = "Source file ";
  const std::string include = include_name.empty() ? std::string() : visible_text(include_name);
  std::string program = head.program_text;
  const auto columns = [&](std::string_view t) { return text_columns(t, encoding); };
  // The columns left for a name when the rest of the line takes `used`.
  const auto left = [&](int used) { return width - used; };
  const int labels = columns(source_label) + (include.empty() ? 1 : columns(include_label) + 2);
  std::string middle_name = include;
  std::string source_name = head.source_name;
  if (!include.empty() && columns(program) + labels + columns(middle_name) + columns(source_name) > width)
    middle_name = shortened_from_start(include, left(columns(program) + labels + columns(source_name)), encoding);
  if (columns(program) + labels + columns(middle_name) + columns(source_name) > width) program = head.date_text;
  if (columns(program) + labels + columns(middle_name) + columns(source_name) > width)
    source_name = shortened_from_start(head.source_name, left(columns(program) + labels + columns(middle_name)), encoding);

  std::string line = program;
  line += ' ';
  if (!include.empty()) line += include_label + middle_name + ' ';
  const std::string source = source_label + source_name;
  const int pad = width - columns(line) - columns(source);
  if (pad > 0) line.append(static_cast<std::size_t>(pad), ' ');
  return line + source;
}

void push_text(TextStack& stack, std::string_view text, int width, int encoding, int tab_stops) {
  if (width < 0) width = 0;
  std::string_view copy = trimmed(text);
  // A heading's tabs take the columns the reader sees, before the text is
  // cut to its width and centred.
  std::string expanded;
  if (tab_stops > 0 && copy.find('\t') != std::string_view::npos) {
    expand_heading_tabs(copy, tab_stops, encoding, expanded);
    copy = expanded;
  }
  copy = cut_to(copy, width, encoding);

  if (copy.empty()) {
    stack.emplace_back();
    return;
  }
  switch (copy[0]) {
    case '<':
      if (!stack.empty()) stack.pop_back();
      return;
    case '0': stack.emplace_back(); return;
    case '>': stack.push_back(right_justify(copy.substr(1), width, encoding)); return;
    case '|': stack.push_back(center_text(copy.substr(1), width, encoding)); return;
    default: stack.emplace_back(copy); return;
  }
}

void replace_top_text(TextStack& stack, std::string_view text, int width) {
  if (width < 0) width = 0;
  const std::string_view copy = trimmed_text(text, width);
  const char kind = copy.empty() ? '0' : copy[0];
  if (kind == '<') {
    // A pop behind the pop.
    if (!stack.empty()) stack.pop_back();
    if (!stack.empty()) stack.pop_back();
    return;
  }
  if (stack.empty()) stack.emplace_back();
  // The top's storage takes the new text: a cross-reference listing puts a
  // subtitle in place for every symbol, and a new string each time would
  // cost an allocation each.
  std::string& top = stack.back();
  switch (kind) {
    case '0': top.clear(); return;
    case '>': justify_into(top, copy.substr(1), width, false); return;
    case '|': justify_into(top, copy.substr(1), width, true); return;
    default: top.assign(copy); return;
  }
}

const std::string& stack_top(const TextStack& stack) { return stack.empty() ? kEmpty : stack.back(); }
