// Directives that authors write inside the source: '.' words inside comments
// (".title", ".page", ".nolist" ...) and the preprocessor lines "#include"
// and "#define". Every line is searched twice: pass 1 before the line is
// analysed further and printed, pass 2 after it has been printed.
#pragma once

#include <string_view>

struct Run;
struct SourceLine;
class LineLexMap;

// The number classification gives a directive word.
enum DirectiveCode : int {
  kDirectiveUnknown = -1,  // a '.' word that matches no name
  kDirectiveNone = 0,      // not a directive (".c", ".h", ".lib", other '#' words, one character)
  kDirectivePage = 1,
  kDirectiveTitle = 2,
  kDirectiveSubtitle = 3,
  kDirectiveNolist = 4,
  kDirectiveList = 5,
  kDirectiveInclude = 6,
  kDirectiveNoinclude = 7,
  kDirectiveHashInclude = 8,
  kDirectiveHashDefine = 9,
  kDirectiveFunctions = 10,
  kDirectiveNofunctions = 11,
  kDirectiveAuthor = 12,
  kDirectiveLzero = 13,
  kDirectiveNolzero = 14,
};

// Finds every directive start of the line and acts on each for the given
// pass (1 or 2), in the order they stand; the line is not changed. line_map, when
// given, is the lexical map of this line, used while it fits the line-start
// snapshots in force (else the pass builds its own). Gives whether the line
// holds a directive that acts in pass 2 (".nolist" or "#include"): when
// pass 1 finds none, pass 2 of the same line has nothing to do.
bool directive_pass(Run& run, const SourceLine& line, int pass,
                    const LineLexMap* line_map = nullptr);

// Gives the code of a lower-cased word (its '.' or '#' included): the first
// name of the table that begins with the word.
int classify_directive(std::string_view word);
