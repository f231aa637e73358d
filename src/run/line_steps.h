// The steps of the line pipeline as the listing applies them: each calls an
// analysis step with the parts of the listing state it needs and applies
// what the step found (depths, warnings, directive actions, function
// starts and ends, cross-reference entries, marks). process_line calls them
// in their fixed order; tests call them one by one.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/directives.h"
#include "analysis/keywords.h"
#include "analysis/lexer.h"

struct Run;
struct SourceLine;

// The line-start depths in force (a quote count of 0).
LexCounters line_start(const Run& run);

// Takes the line-start snapshots, scans the whole line into brace_depth and
// comment_depth, then warns about and repairs an extra */, an extra } and an
// open quote, in that order. When map is given, the same scan builds it:
// the map of the line from the snapshots just taken, for the later steps.
void update_lexical_state(Run& run, const SourceLine& line, LineLexMap* map = nullptr);

// Finds every directive start of the line and acts on each for the given
// pass (1 or 2), in the order they stand; the line is not changed. line_map,
// when given, is the lexical map of this line, used while it fits the
// line-start snapshots in force (else the pass builds its own). Pass 2 acts
// on ".nolist" only: an "#include" is listed by the listing driver, which
// walks pass 2 of a line itself. Gives whether the line holds a directive
// that acts in pass 2 (".nolist" or "#include"): when pass 1 finds none,
// pass 2 of the same line has nothing to do. scratch holds the map the pass
// builds when line_map does not serve; the listing hands it the line's file
// level's, so that a line's scan never shares one with another level's.
bool directive_pass(Run& run, const SourceLine& line, int pass, const LineLexMap* line_map, LineLexMap& scratch);

// Acts on one directive of the line for pass 2, but for "#include" (see
// directive_pass).
void act_in_pass_two(Run& run, const DirectiveAt& d);

// Marks the keywords of the line: in place, or (marks given) in marks with
// the line left as it is. line_map, when given and the map of this line
// from the line-start snapshots in force, is used; else one is built.
void mark_keywords(Run& run, SourceLine& line, const LineLexMap* line_map = nullptr,
                   KeywordMarks* marks = nullptr);

// Scans the current line as read (not yet marked or expanded) for
// identifiers: function starts (the header's function name, the page end
// before a function), declarations, the end of a body (the page end after
// a function) and the cross-reference entries. file_line is the line's
// number in its file; map, when given, is the line's lexical map from the
// line-start snapshots in force. Nothing while memory for the
// cross-reference has run out (until a later -C switch). When the listing
// links names (run.output.link_names), run.output.names (emptied for the
// line by the caller) takes the uses of the names whose entries the
// cross-reference will list, placed in text.
void scan_identifiers(Run& run, const char* text, int len, std::uint16_t file_line,
                      const LineLexMap* map = nullptr);

// A definition of the named function begins.
void begin_function(Run& run, std::string_view name);
