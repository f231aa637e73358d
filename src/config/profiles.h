// The configuration profiles that come with the program (a terminal, the
// printer families), read by name with --profile=NAME in place of the
// configuration search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The directory of the profiles for a program in program_dir: an
// installation's share/tarvo/profiles beside its bin/ (under any prefix),
// else a build tree's share/tarvo/profiles (which the build links to the
// repository's examples/profiles). "" when neither is a directory, or
// program_dir is "".
std::string profile_directory(const std::string& program_dir);

// The profiles of dir: the names of its regular files NAME.cnf, without
// ".cnf", in ascending byte order. None for "" or a directory that cannot
// be read.
std::vector<std::string> profile_names(const std::string& dir);

// The file that --profile=NAME names: NAME itself when it holds a '/' (a
// path, as given), else dir/NAME.cnf (or dir/NAME, when NAME ends in
// ".cnf"). Gives the file's path when it is a regular file (through links),
// "" otherwise.
std::string profile_path(std::string_view name, const std::string& dir);
