// Identifier scanning: every identifier outside comments and strings that is
// not a keyword is offered to the cross-reference store, and the lines on
// which a function definition begins and a function body ends are found.
#pragma once

#include <cstdint>
#include <string_view>

struct Run;
class LineLexMap;

// Scans the current line as read (not yet marked or expanded); the text is
// only read. file_line is the line's number in its file. map, when given,
// is the line's lexical map built from the line-start snapshots in force;
// without it the scan asks the lexer itself.
void scan_identifiers(Run& run, const char* text, int len, std::uint16_t file_line,
                      const LineLexMap* map = nullptr);

// A definition of the named function begins.
void begin_function(Run& run, std::string_view name);
