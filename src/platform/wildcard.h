// Expansion of wildcard arguments, which the shell left unexpanded. An
// argument holding '*', '?' or a bracket class is a pattern: its directory
// part is everything up to and including the last '\', '/' or ':'; the
// directory's entries are matched without regard to case ('*' any run of
// characters, '?' exactly one, a class as POSIX glob reads it one of its
// members: "[ch]", "[a-z]", "[!x]" any but x, "[]a]" ']' or 'a'; a '['
// that no ']' closes is itself; "." and ".." never match, nor does a
// directory); each match is the
// directory part as typed plus the entry's name as the directory holds it,
// so that names differing only in case stay two files; the matches are
// sorted ascending by bytes. A pattern that matches nothing stays as typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// An argument as the run driver receives it. A name that the expansion
// found on disk is a file name whatever it holds (a '-' in it makes no
// switch) and is opened as it is (no ".c" is appended).
struct CommandArgument {
  std::string text;
  bool from_expansion = false;
};

// True when name matches pattern (no directory part), case-insensitively.
bool wildcard_match(std::string_view pattern, std::string_view name);

// Expands every pattern of args in place of the pattern. Gives false when
// memory ran out (the caller ends the run with status 3).
bool expand_wildcards(const std::vector<std::string>& args, std::vector<CommandArgument>& out);
