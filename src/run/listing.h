// One listing of one file argument: the listing state reset, the file found
// and read line by line, each line through the fixed pipeline, and the end
// of the listing with its cross-reference.
#pragma once

#include <cstdint>
#include <string>

struct Run;
struct SourceLine;
class TextFile;

// How a file argument names its file.
enum class FileArgument {
  kTyped,          // as typed: ".c" is appended to a name part without a point
  kMatch,          // a name the wildcard expansion found on disk: used as it is
  kStandardInput,  // "-": standard input, listed under the name STDIN
};

// The name standard input is listed under.
inline constexpr const char* kStandardInputName = "STDIN";

// Lists one copy of a file argument; gives the listing's error_count (0
// clean, positive with errors, negative abandoned). A typed arg may get
// ".c" appended.
int list_file(Run& run, std::string& arg, int listing_number, FileArgument kind = FileArgument::kTyped);

// Resets the listing state for a fresh listing: the displayed name is the
// argument's name part (after its last '\' or '/') in upper case, or
// STDIN. An argument whose name part is empty is reported and counted as
// one error ("Lots of path but no file to list!").
void begin_listing(Run& run, std::string& arg, int listing_number,
                   FileArgument kind = FileArgument::kTyped);

// Lists one file, the main file or an include file (or, for the main file,
// standard input), reading until its end or until the listing is abandoned.
// A file that does not open is reported and counted (open_source).
void process_file(Run& run, const std::string& name, bool standard_input = false);

// Opens a source or include file by search (INCLUDE, then the SEARCHPATH
// variable). On failure reports it, counts it, and gives false. host_path
// receives the path that was opened.
bool open_source(Run& run, TextFile& file, const std::string& name, std::string* host_path);

// The report of a file that opens nowhere: "Unable to open include file "
// (one error) or, for the main file, "Unable to open source file " (the
// listing abandoned), then the name and the listing line.
void report_open_failure(Run& run, const std::string& name);

// Whether open_source would find a file for the name (it may still fail to
// open). Reports nothing.
bool source_exists(Run& run, const std::string& name);

// Modern dialect: when the include file that the name finds was listed in
// place before in this listing (and is not being read now), prints one line
// that says where (unless the source is not being printed) and gives true;
// the include is then done. False otherwise: the include goes ahead.
bool note_listed_include(Run& run, const std::string& name);

// Closes the stream; a failed close is a warning.
void close_source(Run& run, TextFile& file);

// The line pipeline, for one line as read (its line feed already cut).
void process_line(Run& run, SourceLine& line, std::uint16_t file_line);

// The end of a listing: the last page end, the cross-reference, the message.
void end_listing(Run& run);

// Puts the date into date_text; a year before 1985 ends the run.
void get_run_date(Run& run);
