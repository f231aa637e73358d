// Directives that authors write inside the source: '.' words inside comments
// (".title", ".page", ".nolist" ...) and the preprocessor lines "#include"
// and "#define". Every line is searched twice: pass 1 before the line is
// analysed further and printed, pass 2 after it has been printed.
#pragma once

#include <string_view>

struct Run;
struct SourceLine;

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

// Finds every directive start of the line (on a copy of it) and acts on each
// for the given pass (1 or 2), in the order they stand.
void directive_pass(Run& run, const SourceLine& line, int pass);

// Gives the code of a lower-cased word (its '.' or '#' included): the first
// name of the table that begins with the word.
int classify_directive(std::string_view word);
