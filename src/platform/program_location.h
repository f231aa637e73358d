// Where the running program's file lies, so that the files installed
// beside it (its profiles) are found under any installation prefix.
#pragma once

#include <string>

// The directory of the running program's file, symbolic links resolved (a
// program run as TR, a link to tarvo, lies where tarvo lies); "" when the
// system does not tell it.
std::string program_directory();
