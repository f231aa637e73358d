// One listing of one file argument: the listing state reset, the file found
// and read line by line, each line through the fixed pipeline, and the end
// of the listing with its cross-reference.
#pragma once

#include <cstdint>
#include <string>

struct Run;
struct SourceLine;
class TextFile;

// Lists one copy of a file argument; gives the listing's error count (0
// clean, positive with errors, negative abandoned). arg may get ".c" appended.
int list_file(Run& run, std::string& arg, int listing_number);

// Resets the listing state for a fresh listing.
void begin_listing(Run& run, std::string& arg, int listing_number);

// Lists the main file of a listing with the include files it names, each
// in place, reading until its end or until the listing is abandoned. Every
// open file is a level of an explicit stack (ListingState::levels), so
// nesting costs heap, not stack; include files nest at most
// kMaxIncludeNesting deep.
void process_file(Run& run, const std::string& name);

// Opens a source or include file by search (INCLUDE, then the SEARCHPATH
// variable). On failure reports it, counts it, and gives false. host_path
// receives the path that was opened.
bool open_source(Run& run, TextFile& file, const std::string& name, std::string* host_path);

// The report of a file that opens nowhere: "Unable to open include file "
// (one error) or, for the main file, "Unable to open source file " (the
// listing abandoned), then the name and the listing line.
void report_open_failure(Run& run, const std::string& name);

// Closes the stream; a failed close is a warning.
void close_source(Run& run, TextFile& file);

// The line pipeline, for one line as read (its line feed already cut), in
// its fixed order: the lexical state and its warnings, directive pass 1, the
// identifier scan, keyword marking, tab expansion, rendering, directive pass
// 2. Gives true when pass 2 entered an include file (only inside
// process_file): the rest of the pass then waits in the line's level until
// the include ends.
bool process_line(Run& run, SourceLine& line, std::uint16_t file_line);

// The end of a listing: the last page end, the cross-reference, the message.
void end_listing(Run& run);

// Puts the date into date_text; a year before 1985 ends the run.
void get_run_date(Run& run);
