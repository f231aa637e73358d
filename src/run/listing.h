// One listing of one file argument: the listing state reset, the file found
// and read line by line, each line through the fixed pipeline, and the end
// of the listing with its cross-reference.
#pragma once

#include <cstdint>
#include <string>

struct FileLevel;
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

// The name a listing of the argument shows in its header: STDIN for
// standard input, else the argument's name part (after its last '\' or
// '/') with ".c" appended when typed without a point, in upper case; ""
// when the argument names no file (its name part is empty).
std::string listed_file_name(const std::string& arg, FileArgument kind);

// Lists one copy of a file argument; gives the listing's error count (0
// clean, positive with errors, negative abandoned). A typed arg may get
// ".c" appended.
int list_file(Run& run, std::string& arg, int listing_number, FileArgument kind = FileArgument::kTyped);

// Resets the listing state for a fresh listing: the displayed name is the
// argument's name part (after its last '\' or '/') in upper case, or
// STDIN. An argument whose name part is empty is reported and counted as
// one error ("Lots of path but no file to list!").
void begin_listing(Run& run, std::string& arg, int listing_number,
                   FileArgument kind = FileArgument::kTyped);

// Lists the main file of a listing (or, when standard_input, standard
// input) with the include files it names, each in place, reading until its
// end or until the listing is abandoned. Every open file is a level of an
// explicit stack (ListingState::levels), so nesting costs heap, not stack;
// include files nest at most kMaxIncludeNesting deep.
void process_file(Run& run, const std::string& name, bool standard_input = false);

// Opens a source or include file by search (INCLUDE, then the SEARCHPATH
// variable). On failure reports it, counts it, and gives false. host_path
// receives the path that was opened. The file the listing is written to
// is refused: "Input file is output file: NAME - line N.", counted as a
// file that does not open.
bool open_source(Run& run, TextFile& file, const std::string& name, std::string* host_path);

// Opens the file found at host_path for the name; on failure reports it as
// open_source does, and refuses the listing's own output file alike.
bool open_found(Run& run, TextFile& file, const std::string& name, const std::string& host_path);

// When the open file is the one the listing is written to (the same file
// on disk as standard output), closes it, reports "Input file is output
// file: NAME - line N." as a refusal, and gives true; false otherwise.
bool refuse_listing_output(Run& run, TextFile& file, const std::string& name);

// The report of a file that opens nowhere: "Unable to open include file "
// (one error) or, for the main file, "Unable to open source file " (the
// listing abandoned), then the name and the listing line.
void report_open_failure(Run& run, const std::string& name);

// A file that opened but is not listed: the text (class Can't), the name
// and the listing line. One error for an include file; the main file's
// listing is abandoned.
void report_refusal(Run& run, const char* text, const std::string& name);

// The end of a message about a file: "NAME - line N." with the listing
// line, and for an include that the modern dialect does not list, where
// its "#include" stands: "NAME - line N (INCLUDER, line M)." (the
// including file as shown, and the line in it).
void say_name_and_line(Run& run, const std::string& name);

// Reads the filter file, once a run: the first listing that
// cross-references calls it. A filter dropped for lack of memory is a
// warning ("Out of memory for the filter file. Cross-referencing every
// name.").
void ensure_filter(Run& run);

// Closes the stream; a failed close is a warning.
void close_source(Run& run, TextFile& file);

// The line pipeline, for one line as read (its line feed already cut), in
// its fixed order: the lexical state and its warnings, directive pass 1, the
// identifier scan, keyword marking, tab expansion, rendering, directive pass
// 2. Gives true when pass 2 entered an include file (only inside
// process_file): the rest of the pass then waits in the line's level until
// the include ends.
//
// The line is level.line, number level.file_line of its file; level is the
// innermost open level while a file is listed (a test may hand any level:
// its buffers and maps are all the pipeline uses of it).
bool process_line(Run& run, FileLevel& level);

// The end of a listing: the last page end, the cross-reference, the message.
void end_listing(Run& run);

// Prints the cross-reference of the store collected so far and releases the
// store (list_xref), unless a global cross-reference is still collecting
// (xref_global). A failed write says "Error on write, aborting." and
// abandons the listing (one error).
void list_cross_reference(Run& run);

// Puts the date into date_text; a year before 1985 from the system clock
// (not from SOURCE_DATE_EPOCH) ends the run.
void get_run_date(Run& run);
