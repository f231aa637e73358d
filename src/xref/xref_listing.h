// The cross-reference listing: the functions, then the variables and
// constants, each symbol with one line per reference, on pages of their own
// under a cross-reference title and a subtitle naming the symbol; then the
// store is released.
#pragma once

#include <string>

struct Run;

// Prints the cross-reference and releases the store. Does nothing when the
// store is empty or while xref_global is set. The magnitude of xref_mode
// picks the sections (1 variables, 2 functions, anything else both); a
// negative mode adds the exhaustion warning to each. A failed write of a
// name field abandons the listing and leaves the store as it is.
void list_xref(Run& run);

// Prints the two centred lines that say the store ran out of memory.
void warn_xref_incomplete(Run& run);
