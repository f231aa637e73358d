// The cross-reference listing: the functions, then the variables and
// constants, each symbol with one line per reference, on pages of their own
// under a cross-reference title and a subtitle naming the symbol; then the
// store is released.
#pragma once

#include <cstdio>

struct ListingOutput;
struct XrefStore;

// Prints the cross-reference of the store onto the listing and releases the
// store; nothing for an empty store. The magnitude of xref_mode picks the
// sections (1 variables, 2 functions, anything else both); a negative mode
// adds the exhaustion warning to each. The progress lines go to messages
// (none when it is null).
// Gives false when the write of a name field failed: the listing is then to
// be abandoned (the caller says so), and the store is left as it is.
bool list_xref(ListingOutput& out, XrefStore& store, int xref_mode, std::FILE* messages);

// Prints the two centred lines that say the store ran out of memory.
void warn_xref_incomplete(ListingOutput& out);
