#include "analysis/includes.h"

#include <cstdio>
#include <string>

#include "platform/text_file.h"
#include "run/context.h"
#include "run/diagnostics.h"
#include "run/listing.h"
#include "xref/store.h"

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The include name: from the first letter of the text up to the first '"',
// '>' or space character. What stands before the first letter (the quote or
// angle bracket, a relative prefix such as ..\, a digit) is dropped; a
// directory part after it is kept.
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

}  // namespace

void switch_to_include(Run& run, const char* text, int len) {
  ListingState& st = run.st;
  const std::string name = include_name(text, len);
  // A text without a letter names nothing: nothing is opened or reported.
  if (name.empty() || !st.source_file || st.open_levels.empty()) return;
  // Modern dialect: a file is listed once per listing (include guards mean
  // nothing to a lister); a second include only says where it stands.
  if (run.set.dialect == Dialect::kModern && note_listed_include(run, name)) return;

  TextFile& includer = *st.source_file;
  const long resume_at = includer.tell();
  // Only one source file is open at a time: the includer is closed while its
  // include is read, and reopened after it. An include that names no file
  // that can be found is only reported, as process_file would report it, and
  // the includer stays open where it stands (a header's many missing system
  // includes cost no reopening).
  const bool found = source_exists(run, name);
  // Standard input cannot be opened again: it stays open, where it stands,
  // while its include is read.
  const bool keep_open = !includer.reopenable();
  if (found && !keep_open) close_source(run, includer);

  const std::string kept = st.file_name;
  const std::string kept_place = st.file_place;
  st.file_name = name;
  // An include is told apart by its name as written, directory part and all.
  st.file_place.clear();
  std::fprintf(run.err, "Including file %s\n", st.file_name.c_str());
  renew_xref_file_name(run);
  st.announce_file = 1;

  // What process_file would find first: a file that opens nowhere.
  if (found)
    process_file(run, st.file_name);
  else
    report_open_failure(run, st.file_name);

  st.file_name = kept;
  st.file_place = kept_place;
  renew_xref_file_name(run);
  st.announce_file = 1;

  if (!found || keep_open) {
    if (st.error_count >= 0) std::fprintf(run.err, " Resuming file %s\n", st.file_name.c_str());
    return;
  }
  // The including file is opened again from the very path it was read
  // from: a search under its displayed name could find another file, or
  // none, when it was named with a directory part.
  if (!includer.open(st.open_levels.back()->host_path)) {
    report(run, kCant, "Unable to open include file ");
    count_error(run, false);
    std::fprintf(run.err, "%s - line %u.\n", st.file_name.c_str(),
                 static_cast<unsigned>(st.listing_line));
    if (st.error_count > 0) st.error_count = -st.error_count;
    report(run, kUhOh, "Unable to reopen file upon conclusion of include.\n");
    return;
  }
  // A failed seek leaves the reading wherever the stream stands.
  includer.seek(resume_at);
  if (st.error_count >= 0) std::fprintf(run.err, " Resuming file %s\n", st.file_name.c_str());
}
