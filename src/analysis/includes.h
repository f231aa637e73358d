// Listing an "#include" file in place, behind the line that names it.
#pragma once

struct Run;

// text: the rest of the "#include" line behind the directive word. Lists the
// named file through the per-file routine, then reopens the including file
// and positions it after the "#include" line.
void switch_to_include(Run& run, const char* text, int len);
