// Identifier scanning: every identifier outside comments and strings that is
// not a keyword is offered to the cross-reference store, and the lines on
// which a function definition begins and a function body ends are found.
#pragma once

#include <cstdint>
#include <string_view>

struct Run;

// Scans a copy of the current line (as read, not yet marked or expanded).
// May put terminators into the copy. file_line is the line's number in its file.
void scan_identifiers(Run& run, char* text, int len, std::uint16_t file_line);

// A definition of the named function begins.
void begin_function(Run& run, std::string_view name);
