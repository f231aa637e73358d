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
