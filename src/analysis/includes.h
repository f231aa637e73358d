// The file an "#include" line names.
#pragma once

#include <string>

// text: the rest of the "#include" line behind the directive word. Gives
// the name upper-cased: from the first letter of the text up to the first
// '"', '>' or space character. What stands before the first letter (the
// quote or angle bracket, a relative prefix such as ..\, a digit) is
// dropped; a directory part after it is kept. A text without a letter
// names nothing: the name is empty.
std::string include_name(const char* text, int len);

// How a modern "#include" writes its name: between quotes, which C looks
// for beside the including file first, or between angle brackets.
enum class IncludeForm { kNone, kQuoted, kAngled };

struct WrittenInclude {
  std::string name;  // as written: case, directory part and "../" kept
  IncludeForm form = IncludeForm::kNone;
};

// The modern dialect's reading of the same text: blanks, then a name
// between '"' and '"' or between '<' and '>', as written. A text that
// holds no such name (a name given by a macro, an unclosed or an empty
// one) names nothing: form kNone.
WrittenInclude written_include(const char* text, int len);
