// Expansion of wildcard arguments, which the shell left unexpanded. An
// argument holding '*' or '?' is a pattern: its directory part is everything
// up to and including the last '\', '/' or ':'; the directory's entries are
// matched without regard to case ('*' any run of characters, '?' exactly
// one; "." and ".." never match); each match is the directory part as typed
// plus the entry's name in lower case; the matches are sorted ascending by
// bytes. A pattern that matches nothing stays as typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when name matches pattern (no directory part), case-insensitively.
bool wildcard_match(std::string_view pattern, std::string_view name);

// Expands every pattern of args in place of the pattern. Gives false when
// memory ran out (the caller ends the run with status 3).
bool expand_wildcards(const std::vector<std::string>& args, std::vector<std::string>& out);
