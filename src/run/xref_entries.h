// The cross-reference store as the listing uses it: the store's routines
// given the listing's counts at the current line, and the report when its
// memory runs out ("Cross-reference storage space exhausted", one error,
// and the mode made negative so that nothing more is recorded until a
// later -C switch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xref/store.h"

struct Run;

// How the current line's references are recorded (mode, filter, counts).
XrefLine xref_line(const Run& run);

// When the store ran out of memory since the last look: the report (only
// while xref_mode is above 0), and the flag cleared.
void report_xref_exhaustion(Run& run);

// The store's routines of the same names on run.st.xref, each followed by
// report_xref_exhaustion.
bool xref_alloc(Run& run, std::size_t size);
void reset_xref_store(Run& run);
void release_xref_store(Run& run);
// With run.output.head.file_name and run.st.file_place.
void renew_xref_file_name(Run& run);
void renew_xref_function_name(Run& run, std::string_view name);
bool record_reference(Run& run, std::string_view name, int kind, std::uint16_t file_line,
                      int brace_depth_at_name);
std::uint32_t find_or_add_symbol(Run& run, std::string_view name, int kind);
std::uint32_t add_reference(Run& run, std::uint32_t symbol, std::uint16_t file_line);

// When the store holds a cross-reference that will never be listed (its
// listing was abandoned, or writing it failed) and the device links names
// to entries: tells the device, name by name, that those entries do not
// come (ListingDevice::entry_dropped). The store is left as it is.
void drop_unlisted_entries(Run& run);
